/*
 * Tests the transmit and receive PGN list widgets by driving them with real mouse, keyboard and
 * wheel events. It covers how the lists are first filled, their headers and widths, orange rows on
 * the receive list, sorting by header clicks, and the signals a tick sends to the parent, which
 * may undo it. It also covers the receive-all notice, whose last show time is kept in the settings
 * store. The fixture sizes, populates and shows both lists before each test, so view geometry such
 * as visualRect is valid. The notice subclass ties the local clock to the UI thread's fake clock,
 * so the seven-day rule can be stepped through with Advance.
 */
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include "platform/local_clock.h"
#include "protocol/n2k_tables.h"
#include "tests/ui/support/ui_fixture.h"
#include "ui/common/settings_keys.h"
#include "ui/views/pgnlists/orange_pgns.h"
#include "ui/views/pgnlists/receive_all_notice.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <vector>

namespace {

class PGNListCtrlTest : public ui_test::UiFixture {
protected:
    PGNListCtrlTest()
    {
        // The static_cast gives the braced list a single element type, so both lists go through
        // the same base-class setup.
        for (CPGNListCtrl* list : {static_cast<CPGNListCtrl*>(&tx), static_cast<CPGNListCtrl*>(&rx)}) {
            list->resize(420, 300);
            list->Populate();
            list->show();
        }
    }

    // Reads PGNs in current view row order, so sorting after header clicks can be checked with
    // std::is_sorted.
    static std::vector<uint32_t> Order(const CPGNListCtrl& list)
    {
        std::vector<uint32_t> pgns;
        for (int row = 0; row < list.RowCount(); ++row)
            pgns.push_back(list.ItemPGN(row));
        return pgns;
    }

    // Looks up the row by PGN first, because sorting and added rows move PGNs away from fixed row
    // numbers.
    static QString Cell(CPGNListCtrl& list, uint32_t pgn, int column)
    {
        return list.Model().index(list.FindItemByPGN(pgn), column).data().toString();
    }

    // Clicks the check box of the PGN's row as a user does.
    static void ClickCheckBox(CPGNListCtrl& list, uint32_t pgn)
    {
        // Scrolls the row into view before measuring it, since visualRect and a click on the
        // viewport only hit rows that are on screen.
        const QModelIndex cell = list.Model().index(list.FindItemByPGN(pgn), CPGNListModel::kCheckColumn);
        list.scrollTo(cell);
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = list.visualRect(cell);
        // The flag tells the style that the cell draws a check indicator, so subElementRect gives
        // the box's rectangle and the click lands on the box rather than on the cell's text.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
    }

    CTxPGNListCtrl tx;
    CRxPGNListCtrl rx;
};

}  // namespace

TEST_F(PGNListCtrlTest, FreshListsShowEveryTablePGNInAscendingOrderUnderTheirHeaders)
{
    for (CPGNListCtrl* list : {static_cast<CPGNListCtrl*>(&tx), static_cast<CPGNListCtrl*>(&rx)}) {
        SCOPED_TRACE(list->GetListKind());
        // In Fatal mode the tester aborts on the first broken model rule, and it keeps watching
        // the model for the rest of the loop body.
        QAbstractItemModelTester tester(&list->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(list->RowCount(), static_cast<int>(kPGNDefCount));
        const std::vector<uint32_t> order = Order(*list);
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        const QStringList headers = {"EN.", "PGN", "NAME"};
        // These widths add up to 418 pixels, inside the 420-pixel widget the fixture sets up.
        const int widths[] = {38, 90, 290};
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(list->Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
            EXPECT_EQ(list->columnWidth(c), widths[c]);
        }
        EXPECT_EQ(Cell(*list, 127250, 2), QString::fromLatin1(FindPGNDef(127250)->name));
        // The check column carries only a check state, so its display text is empty.
        EXPECT_EQ(Cell(*list, 127250, 0), QString());
        EXPECT_EQ(list->Model().index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(list->Model().index(list->FindItemByPGN(127250), 1).data(CPGNListModel::kPGNRole).toUInt(), 127250u);
    }
    EXPECT_EQ(tx.GetListKind(), kTransmitList);
    EXPECT_EQ(rx.GetListKind(), kReceiveList);
    // Receive rows for the two proprietary ranges show the whole range, while transmit rows for
    // the same PGNs show the single number.
    EXPECT_EQ(Cell(rx, 65280, 1), "65280-65535");
    EXPECT_EQ(Cell(rx, 130816, 1), "130816-131071");
    EXPECT_EQ(Cell(tx, 65280, 1), "65280");
    EXPECT_EQ(Cell(tx, 130816, 1), "130816");
    EXPECT_EQ(tx.FindItemByPGN(12345), -1);
}

TEST_F(PGNListCtrlTest, TheReceiveListDrawsTheSevenPoolPGNsInOrange)
{
    for (int row = 0; row < rx.RowCount(); ++row) {
        const uint32_t pgn = rx.ItemPGN(row);
        SCOPED_TRACE(pgn);
        const QVariant rxColour = rx.Model().index(row, 1).data(Qt::ForegroundRole);
        const QVariant txColour = tx.Model().index(tx.FindItemByPGN(pgn), 1).data(Qt::ForegroundRole);
        // Only orange PGNs have a foreground role on the receive list; every other row leaves it
        // unset and keeps the default colour.
        EXPECT_EQ(rxColour.isValid(), IsOrangePGN(pgn));
        if (IsOrangePGN(pgn)) {
            EXPECT_EQ(rxColour.value<QColor>(), QColor(170, 85, 0));
        }
        EXPECT_FALSE(txColour.isValid());
    }
}

TEST_F(PGNListCtrlTest, HeaderClicksSortAndAddedRowsAreSortedIn)
{
    QAbstractItemModelTester tester(&tx.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QHeaderView* header = tx.horizontalHeader();
    auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(1);
    std::vector<uint32_t> order = Order(tx);
    // With 12345 being the smallest PGN in the list, a descending order puts the added row last,
    // which shows it was sorted in rather than merely appended.
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend())) << "the first click sorts descending";
    tx.AddRow({12345, "12345", "", true});
    EXPECT_EQ(tx.ItemPGN(tx.RowCount() - 1), 12345u);
    clickHeader(1);
    order = Order(tx);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.front(), 12345u);

    tx.SetCheck(tx.FindItemByPGN(127250), true);
    // Both 12345 (added ticked) and 127250 are ticked, so the first click on the check column puts
    // them on top with the lower PGN first.
    clickHeader(0);
    EXPECT_EQ(tx.ItemPGN(0), 12345u) << "ticked rows first";
    EXPECT_EQ(tx.ItemPGN(1), 127250u);
    clickHeader(0);
    EXPECT_EQ(tx.ItemPGN(tx.RowCount() - 1), 127250u);
    // A header click must not move focus away from the list; an offscreen platform may leave no
    // focus widget at all, which is also accepted.
    EXPECT_TRUE(tx.hasFocus() || !QApplication::focusWidget());
}

TEST_F(PGNListCtrlTest, ATickReachesTheParentAtOnceAndTheParentMayTakeItBack)
{
    struct Heard {
        bool enable;
        uint32_t pgn;
        bool checkedWhenHeard;
    };
    std::vector<Heard> heard;
    bool refuse = false;
    auto handler = [&](bool enable) {
        // The inner lambda captures enable by value, because the outer call returns before any
        // signal fires; everything else is captured by reference.
        return [&, enable](CPGNListCtrl* list, int row) {
            heard.push_back({enable, list->ItemPGN(row), list->IsChecked(row)});
            if (refuse)
                list->Undo(row);
        };
    };
    // A direct connection runs the handler inside the click, so the assertions right after the
    // click see what it recorded and any Undo it made.
    QObject::connect(&rx, &CPGNListCtrl::EnablePGN, &rx, handler(true), Qt::DirectConnection);
    QObject::connect(&rx, &CPGNListCtrl::DisablePGN, &rx, handler(false), Qt::DirectConnection);

    ClickCheckBox(rx, 127250);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].enable);
    EXPECT_EQ(heard[0].pgn, 127250u);
    EXPECT_TRUE(heard[0].checkedWhenHeard) << "the box is toggled before the parent hears of it";
    EXPECT_TRUE(rx.IsChecked(rx.FindItemByPGN(127250)));

    ClickCheckBox(rx, 127250);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[1].enable);
    EXPECT_FALSE(rx.IsChecked(rx.FindItemByPGN(127250)));

    refuse = true;
    ClickCheckBox(rx, 59904);
    // Undo restores the box without emitting DisablePGN, so the count stays at three and the row
    // ends unticked.
    ASSERT_EQ(heard.size(), 3u) << "taking a change back tells the parent nothing";
    EXPECT_TRUE(heard[2].enable);
    EXPECT_FALSE(rx.IsChecked(rx.FindItemByPGN(59904)));

    // The keyboard goes the same way.
    rx.setFocus();
    // Space toggles the current index, so the current index is set on the check column of the row.
    rx.setCurrentIndex(rx.Model().index(rx.FindItemByPGN(129025), CPGNListModel::kCheckColumn));
    QTest::keyClick(&rx, Qt::Key_Space);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[3].pgn, 129025u);

    // A click on the name changes nothing.
    const QModelIndex name = rx.Model().index(rx.FindItemByPGN(127251), CPGNListModel::kNameColumn);
    QTest::mouseClick(rx.viewport(), Qt::LeftButton, {}, rx.visualRect(name).center());
    EXPECT_EQ(heard.size(), 4u);
}

namespace {

class ReceiveAllNoticeTest : public PGNListCtrlTest {
protected:
    // Fixed epoch seconds at the fake clock's zero; uiThread.Now() is in milliseconds and is added
    // on top in whole seconds.
    static constexpr int64_t kStart = 1'800'000'000;
    static constexpr uint64_t kDayMs = 86'400'000;

    ReceiveAllNoticeTest()
    {
        // The notice reads local time through this hook, so uiThread.Advance moves the clock it
        // compares against the stored show time.
        platform::SetLocalNowForTesting([this] {
            platform::LocalTime t;
            t.epochSeconds = kStart + static_cast<int64_t>(uiThread.Now() / 1000);
            return t;
        });
    }

    int64_t Now() const { return kStart + static_cast<int64_t>(uiThread.Now() / 1000); }
    // Returns nullopt both when nothing is stored and when DecodeShowTime rejects the bytes.
    std::optional<int64_t> StoredShowTime() const
    {
        auto bytes = ui::settings::ReadBinary(ui::settings::kShowTime);
        return bytes ? DecodeShowTime(*bytes) : std::nullopt;
    }
    void Accept()
    {
        ASSERT_NE(rx.AcceptButton(), nullptr);
        QTest::mouseClick(rx.AcceptButton(), Qt::LeftButton);
        // Flushes deferred deletions so anything the click scheduled with deleteLater is gone
        // before the next check, which lets AcceptButton return nullptr.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

TEST_F(ReceiveAllNoticeTest, ShowsAtMostOnceInSevenDaysOnTheClock)
{
    struct Step {
        const char* what;
        uint64_t advanceMs;
        bool shows;
    };
    // Times are cumulative: the notice shows at 0, stays hidden at 6 d 23 h, and shows again at
    // exactly 7 d, so seven full days is enough. The same holds after the second show, at 7 d
    // minus 1 s and then at 7 d.
    const Step steps[] = {
        {"never shown before", 0, true},
        {"six days and 23 hours later", 6 * kDayMs + 23 * 3'600'000, false},
        {"seven days after it showed", 3'600'000, true},
        {"at once again", 0, false},
        {"one second short of seven days", 7 * kDayMs - 1000, false},
        {"seven days", 1000, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        uiThread.Advance(s.advanceMs);
        const std::optional<int64_t> before = StoredShowTime();
        rx.ShowReceiveAllNotice();
        EXPECT_EQ(rx.IsNoticeShown(), s.shows);
        // The stored time is rewritten to now only when the notice shows; otherwise it keeps its
        // previous value.
        EXPECT_EQ(StoredShowTime(), s.shows ? std::optional<int64_t>(Now()) : before);
        if (rx.IsNoticeShown())
            Accept();
        EXPECT_FALSE(rx.IsNoticeShown());
    }
}

TEST_F(ReceiveAllNoticeTest, AFutureOrShortShowTime)
{
    // A show time one hour ahead of now keeps the notice hidden.
    ui::settings::WriteBinary(ui::settings::kShowTime, EncodeShowTime(Now() + 3600));
    rx.ShowReceiveAllNotice();
    EXPECT_FALSE(rx.IsNoticeShown());
    // Three bytes cannot be decoded, so they count as no stored time: the notice shows and
    // overwrites them with now.
    const std::vector<uint8_t> shortValue = {1, 2, 3};
    ui::settings::WriteBinary(ui::settings::kShowTime, shortValue);
    rx.ShowReceiveAllNotice();
    EXPECT_TRUE(rx.IsNoticeShown());
    EXPECT_EQ(StoredShowTime(), Now());
}

TEST_F(ReceiveAllNoticeTest, TheNoticeCoversTheListWhichNeitherScrollsNorChangesUntilAccepted)
{
    rx.setEnabled(false);
    rx.ShowReceiveAllNotice();
    ASSERT_TRUE(rx.IsNoticeShown());
    EXPECT_TRUE(rx.isEnabled()) << "the notice enables the list";
    QPushButton* accept = rx.AcceptButton();
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->text(), "Accept");
    QWidget* panel = accept->parentWidget();
    EXPECT_EQ(panel->geometry(), rx.contentsRect());
    // The button is 90 by 30, centred horizontally and 75 pixels above the panel's bottom; for
    // example, a 400-pixel-wide panel puts its left edge at 155.
    EXPECT_EQ(accept->geometry(), QRect(panel->width() / 2 - 45, panel->height() - 75, 90, 30));

    // A second receive-all report changes nothing.
    uiThread.Advance(8 * kDayMs);
    const std::optional<int64_t> stored = StoredShowTime();
    rx.ShowReceiveAllNotice();
    EXPECT_EQ(rx.AcceptButton(), accept);
    EXPECT_EQ(StoredShowTime(), stored);

    // The notice's colours.
    const QImage image = panel->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0xBE, 0xBE, 0xBE));

    QScrollBar* bar = rx.verticalScrollBar();
    // The list must be able to scroll at all, or the unchanged value below would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    const int before = bar->value();
    for (QWidget* target : {static_cast<QWidget*>(rx.viewport()), panel}) {
        // An angle delta of (0, -120) is one wheel notch downward, which would raise the scroll
        // bar's value if the list accepted it.
        QWheelEvent wheel(QPointF(50, 50), rx.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
    QTest::keyClick(&rx, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), before);

    Accept();
    EXPECT_FALSE(rx.IsNoticeShown());
    EXPECT_EQ(rx.AcceptButton(), nullptr);
    QWheelEvent wheel(QPointF(50, 50), rx.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(rx.viewport(), &wheel);
    EXPECT_GT(bar->value(), before) << "the list scrolls again";
}
