// The focus is always seen: every stop the keys reach is a control that shows it has the focus. An
// empty list or one without a keyboard row draws a frame, the keyboard's row is framed so that it
// stands out from the highlight, a list's keyboard row is in view when the keys bring the focus,
// and neither the Hardware Config page nor a list under the "Attention" notice is a stop.
#include "tests/ui/frame/keyboard_fixture.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/datalist/data_list_model.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/focus_frame.h"
#include "ui/views/hwconfig/hardware_config_view.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using ui::Column;
using ui::ViewKind;

using ui_test::Describe;

class FocusShown : public ui_test::KeyboardFixture {
protected:
    // The window's lists and trees, each with the view that holds it.
    std::vector<std::pair<QAbstractItemView*, CConnView*>> Lists()
    {
        std::vector<std::pair<QAbstractItemView*, CConnView*>> lists;
        for (CConnView* view : Frame().Views())
            for (QAbstractItemView* list : view->findChildren<QAbstractItemView*>())
                if (qobject_cast<QHeaderView*>(list) == nullptr && list->window() == &Main())
                    lists.emplace_back(list, view);
        return lists;
    }
    void BringForward(CConnView* view) { Frame().Pane(ui::ColumnOf(view->Kind())).setCurrentWidget(view); }

    // The sides of the list's rows' area along which a line stands out from the list's background
    // (3:1 or more) within two pixels of the edge, at the middle of each side.
    static int FramedSides(QAbstractItemView& list)
    {
        const QImage image = list.viewport()->grab().toImage();
        const QColor base = list.palette().color(QPalette::Base);
        const int w = image.width();
        const int h = image.height();
        const auto standsOut = [&](int x, int y) { return ui::ContrastRatio(image.pixelColor(x, y), base) >= 3.0; };
        int sides = 0;
        for (const auto& [dx, dy, x0, y0] : {std::array{1, 0, 0, h / 2}, std::array{-1, 0, w - 1, h / 2},
                                             std::array{0, 1, w / 2, 0}, std::array{0, -1, w / 2, h - 1}}) {
            bool found = false;
            for (int step = 0; step < 3 && !found; ++step)
                found = standsOut(x0 + dx * step, y0 + dy * step);
            sides += found ? 1 : 0;
        }
        return sides;
    }
    // The contrast between the keyboard row's frame, along the left edge of its cell, and the
    // cell's background just inside it.
    static double KeyboardRowFrameContrast(QAbstractItemView& list)
    {
        const QRect cell = list.visualRect(list.currentIndex());
        const QImage image = list.viewport()->grab().toImage();
        const int y = cell.top() + cell.height() / 2;
        return ui::ContrastRatio(image.pixelColor(cell.left(), y), image.pixelColor(cell.left() + 1, y));
    }
    static bool IsRowInView(QAbstractItemView& list, const QModelIndex& index)
    {
        const QRect row = list.visualRect(index);
        return index.isValid() && row.top() >= 0 && row.bottom() < list.viewport()->height();
    }
};

// At a fresh start the first list that Tab or F6 reaches is empty, and shows that it has the focus.
TEST_F(FocusShown, TheFirstListTheKeysReachAtAFreshStartShowsTheFocus)
{
    QWidget* start = Focus();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_F6}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "F6");
        if (start != nullptr)
            start->setFocus(Qt::OtherFocusReason);
        QAbstractItemView* list = nullptr;
        for (int press = 0; press < 8 && list == nullptr; ++press) {
            Press(key);
            list = qobject_cast<QAbstractItemView*>(Focus());
        }
        ASSERT_NE(list, nullptr) << "the keys reach no list";
        ASSERT_EQ(list->model()->rowCount(), 0) << Describe(list);
        EXPECT_EQ(FramedSides(*list), 4) << Describe(list) << " shows no frame";
        list->clearFocus();
        EXPECT_EQ(FramedSides(*list), 0) << Describe(list) << " without the focus";
    }
}

// Every list and tree of the window: with the focus and no keyboard row it is framed whole; with
// the keyboard on its highlighted first row, that row's frame stands out from the highlight (or
// from the row's own background, where the list highlights no row).
TEST_F(FocusShown, EveryListShowsTheFocusWithOrWithoutAKeyboardRow)
{
    FillEveryList();
    std::set<CConnView*> seen;
    for (const auto& [list, view] : Lists()) {
        SCOPED_TRACE(ui::TabLabel(view->Kind()) + std::string(" ") + Describe(list));
        BringForward(view);
        ASSERT_GT(list->model()->rowCount(), 0);
        list->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(Focus(), list);
        list->selectionModel()->clearCurrentIndex();
        EXPECT_EQ(FramedSides(*list), 4) << "no frame without a keyboard row";

        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(list->currentIndex().isValid());
        EXPECT_GE(KeyboardRowFrameContrast(*list), 3.0);
        seen.insert(view);
    }
    EXPECT_EQ(seen.size(), 6u) << "the six views that hold lists";
}

// Round the window with Tab and Shift+Tab from Hardware Config: the page under its controls is
// never a stop.
TEST_F(FocusShown, TheHardwareConfigPageIsNoStopOfTheTabOrder)
{
    OpenPort();
    auto* view = Frame().FindView<CHardwareConfigView>();
    ASSERT_NE(view, nullptr);
    BringForward(view);
    view->m_applyButton->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        std::set<QWidget*> stops;
        for (int press = 0; press < 40; ++press) {
            Press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(Focus()) == nullptr ||
                          qobject_cast<QAbstractItemView*>(Focus()) != nullptr,
                      true)
                << "a stop on " << Describe(Focus());
            stops.insert(Focus());
        }
        EXPECT_TRUE(stops.count(view->m_applyButton)) << "the way round comes back to Apply";
    }
}

// The "Attention" notice comes over the receive list, which has the focus: the notice's button
// takes it. While the notice covers the list, Tab and Shift+Tab go by the list to the button; once
// accepted, the list is a stop again, with the focus the button had.
TEST_F(FocusShown, AListUnderTheAttentionNoticeIsNoStopUntilTheNoticeIsAccepted)
{
    OpenPort();
    auto* view = Frame().FindView<CHardwareConfigView>();
    ASSERT_NE(view, nullptr);
    BringForward(view);
    CRxPGNListCtrl& covered = *view->m_rxListCtrl;
    covered.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focus(), &covered);
    Doc().Events().OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    ASSERT_TRUE(covered.IsNoticeShown());
    QPushButton* accept = covered.AcceptButton();
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(Focus(), accept);

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        view->m_txDefaultsButton->setFocus(Qt::TabFocusReason);
        std::set<QWidget*> stops;
        for (int press = 0; press < 40; ++press) {
            Press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            stops.insert(Focus());
        }
        EXPECT_FALSE(stops.count(&covered)) << "the covered list is a stop";
        EXPECT_TRUE(stops.count(accept)) << "the notice's button is no stop";
    }

    for (int press = 0; press < 40 && Focus() != accept; ++press)
        Press(Qt::Key_Tab);
    ASSERT_EQ(Focus(), accept);
    Press(Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(covered.IsNoticeShown());
    EXPECT_EQ(Focus(), &covered) << "the focus the notice had goes to the list";
    Press(Qt::Key_Tab);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), &covered) << "the list is a stop again";
}

// The log follows new rows; the keys bring the focus to it, with no row picked before or with one
// picked and since scrolled away: its keyboard row is in view, and it goes on following.
TEST_F(FocusShown, TheLogReachedWhileItFollowsHasItsKeyboardRowInView)
{
    OpenPort();
    auto* logView = Frame().FindView<CLogView>();
    CLogList& log = logView->List();
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "a row picked before" : "no row picked before");
        log.Log().SaveAndClear({}, false, {});
        for (int row = 0; row < 80; ++row)
            logView->AddLine("row " + std::to_string(row), "", "");
        if (picked) {
            BringForward(logView);
            log.scrollToTop();
            QTest::mouseClick(log.viewport(), Qt::LeftButton, {},
                              log.visualRect(log.model()->index(0, 0)).center());
            ASSERT_EQ(log.currentIndex().row(), 0);
            Frame().FindView<CDataView>()->List().setFocus(Qt::TabFocusReason);
            for (int row = 80; row < 100; ++row)
                logView->AddLine("row " + std::to_string(row), "", "");
        }
        ASSERT_TRUE(log.IsFollowing());
        ASSERT_FALSE(log.hasFocus());

        Frame().Pane(Column::Right).setCurrentWidget(Frame().FindView(ViewKind::Details));
        Frame().FindView(ViewKind::Details)->setFocus();
        Frame().Pane(Column::Right).StepFront(2);
        ASSERT_EQ(Focus(), &log);
        EXPECT_TRUE(IsRowInView(log, log.currentIndex()))
            << "row " << log.currentIndex().row() << " of " << log.model()->rowCount();
        EXPECT_TRUE(log.IsFollowing());
        logView->AddLine("one more", "", "");
        EXPECT_TRUE(IsRowInView(log, log.model()->index(log.model()->rowCount() - 1, 0)));
    }
}

}  // namespace
