// The Hardware Config form as the main window shows it: a maximised connection with its split where
// the first show puts it, at the sizes of common screens.
#include "tests/ui/support/app_fixture.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/hwconfig/hardware_config_view.h"
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <string>
#include <utility>
#include <vector>

namespace {

// The fewest list rows the two small window sizes must still show; the 1366 by 768 test asks for
// 10.
constexpr int kSeveralRows = 6;

// One ShowAt per application: the tests that try several sizes reset the application and call
// MakeApp again before each further ShowAt, so every size starts from the first show.
class HardwareConfigLayout : public ui_test::AppFixture {
protected:
    HardwareConfigLayout() { MakeApp(); }

    // The main window at the size, its connection maximised, the Hardware Config tab in front.
    CHardwareConfigView& ShowAt(QSize size)
    {
        // A failed start is reported but does not stop the test here, so the lookups below still
        // run.
        EXPECT_TRUE(app->InitInstance());
        app->MainFrame()->resize(size);
        // The first connection frame must be maximised, so the view's size follows the size given
        // to the main window.
        CNMEAConnFrame& frame = *app->m_connFrames.front();
        EXPECT_TRUE(frame.isMaximized());
        auto* view = frame.FindView<CHardwareConfigView>();
        // Events run after the resize and the tab change so the layouts have settled before any
        // test reads a geometry.
        frame.Pane(ui::Column::Left).setCurrentWidget(view);
        QApplication::processEvents();
        return *view;
    }

    // Each control the layout tests check, with the name a failure message prints.
    static std::vector<std::pair<std::string, QWidget*>> Controls(CHardwareConfigView& v)
    {
        return {{"device box", v.m_deviceBox},
                {"transmit list", v.m_txListCtrl},
                {"transmit Enabled", v.m_txEnabledText},
                {"transmit update", v.m_txUpdateButton},
                {"transmit defaults", v.m_txDefaultsButton},
                {"receive list", v.m_rxListCtrl},
                {"receive Enabled", v.m_rxEnabledText},
                {"receive update", v.m_rxUpdateButton},
                {"receive defaults", v.m_rxDefaultsButton},
                {"port rate", v.m_portBaudBox},
                {"hardware rate", v.m_hardwareBaudBox},
                {"P-code", v.m_pCodeBox},
                {"Apply", v.m_applyButton}};
    }

    // Where the control lies in the scrolled page.
    static QRect InPage(CHardwareConfigView& v, QWidget* control)
    {
        // Mapping to the scroll area's page, not its viewport, gives a position that does not
        // change with the scroll offset, so a control scrolled out of sight is still measured.
        QWidget* page = v.findChild<QScrollArea*>()->widget();
        return {control->mapTo(page, QPoint(0, 0)), control->size()};
    }

    static int RowsShown(const CPGNListCtrl& list)
    {
        // Only whole rows count: a 250 pixel viewport with 22 pixel rows gives 11.
        return list.viewport()->height() / list.verticalHeader()->defaultSectionSize();
    }
};

// Both scroll bars with a maximum of 0 mean nothing scrolls, and every control's rectangle, mapped
// into the viewport, must lie wholly inside it.
TEST_F(HardwareConfigLayout, At1366By768EveryControlIsInSightAndTheListsShowManyRows)
{
    CHardwareConfigView& view = ShowAt({1366, 768});
    QScrollArea& scroll = *view.findChild<QScrollArea*>();
    EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 0);
    const QRect sight = scroll.viewport()->rect();
    for (const auto& [name, control] : Controls(view)) {
        const QRect at(control->mapTo(scroll.viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(sight.contains(at)) << name;
    }
    EXPECT_GE(RowsShown(*view.m_txListCtrl), 10);
    EXPECT_GE(RowsShown(*view.m_rxListCtrl), 10);
}

TEST_F(HardwareConfigLayout, ASmallWindowScrollsUpAndDownOnlyAndTheListsStillShowSeveralRows)
{
    // At these sizes the page may scroll up and down, so only the left and right edges of each
    // control are checked against the viewport's width.
    for (QSize size : {QSize(1000, 650), QSize(800, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        CHardwareConfigView& view = ShowAt(size);
        QScrollArea& scroll = *view.findChild<QScrollArea*>();
        EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0);
        const int width = scroll.viewport()->width();
        for (const auto& [name, control] : Controls(view)) {
            const QRect at = InPage(view, control);
            EXPECT_TRUE(at.left() >= 0 && at.right() < width) << name;
        }
        EXPECT_GE(RowsShown(*view.m_txListCtrl), kSeveralRows);
        EXPECT_GE(RowsShown(*view.m_rxListCtrl), kSeveralRows);
        // A fresh application for the next size, since ShowAt starts the application once per
        // instance.
        app.reset();
        MakeApp();
    }
}

TEST_F(HardwareConfigLayout, InASmallWindowTheReceiveAllNoticesTextStandsClearOfItsButton)
{
    CHardwareConfigView& view = ShowAt({1000, 650});
    CRxPGNListCtrl& rx = *view.m_rxListCtrl;
    const int listHeight = rx.height();
    // The notice is shown directly and events run so its layout has sizes before they are read.
    rx.ShowReceiveAllNotice();
    QApplication::processEvents();
    QPushButton* accept = rx.AcceptButton();
    ASSERT_NE(accept, nullptr);
    // The button's parent is taken as the notice; with an 80 pixel notice the button's top must be
    // at 60 or lower.
    const int noticeHeight = accept->parentWidget()->height();
    EXPECT_GE(accept->geometry().top(), noticeHeight * 3 / 4) << "below the text's half of the notice";
    // Clicking the button dismisses the notice; the list's height is then polled for up to five
    // rounds of events.
    accept->click();
    // The layouts pass the smaller size up one level at a time.
    for (int round = 0; round < 5 && rx.height() != listHeight; ++round)
        QApplication::processEvents();
    EXPECT_EQ(rx.height(), listHeight) << "the list gives the room back";
}

TEST_F(HardwareConfigLayout, TheControlsKeepTheirOrderAtEveryWidth)
{
    // Before: on a row above, or on the same rows further left.
    const auto before = [](const QRect& a, const QRect& b) {
        // Two rectangles share rows when their vertical spans overlap; a comes before b when it
        // ends at or above b's top, or shares rows with b and ends at or left of b's left edge.
        const bool sameRows = a.top() < b.bottom() && b.top() < a.bottom();
        return a.bottom() <= b.top() || (sameRows && a.right() <= b.left());
    };
    for (QSize size : {QSize(1920, 1080), QSize(1366, 768), QSize(1000, 650)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        CHardwareConfigView& v = ShowAt(size);
        QWidget* txGroup = v.m_txListCtrl->parentWidget();
        QWidget* rxGroup = v.m_rxListCtrl->parentWidget();
        // The widget two levels above the port rate box stands for the Port Config group in the
        // top-level order.
        QWidget* portConfig = v.m_portBaudBox->parentWidget()->parentWidget();
        const std::vector<std::vector<std::pair<std::string, QWidget*>>> sequences = {
            {{"device box", v.m_deviceBox}, {"transmit group", txGroup}, {"receive group", rxGroup},
             {"Port Config", portConfig}, {"Apply", v.m_applyButton}},
            {{"transmit list", v.m_txListCtrl}, {"transmit Enabled", v.m_txEnabledText},
             {"transmit update", v.m_txUpdateButton}, {"transmit defaults", v.m_txDefaultsButton}},
            {{"receive list", v.m_rxListCtrl}, {"receive Enabled", v.m_rxEnabledText},
             {"receive update", v.m_rxUpdateButton}, {"receive defaults", v.m_rxDefaultsButton}},
            {{"port rate", v.m_portBaudBox}, {"hardware rate", v.m_hardwareBaudBox}, {"P-code", v.m_pCodeBox}},
        };
        // Only neighbours in each sequence are compared, so each sequence is checked as a chain
        // from first to last.
        for (const auto& sequence : sequences)
            for (std::size_t i = 0; i + 1 < sequence.size(); ++i)
                EXPECT_TRUE(before(InPage(v, sequence[i].second), InPage(v, sequence[i + 1].second)))
                    << sequence[i].first << " before " << sequence[i + 1].first;
        app.reset();
        MakeApp();
    }
}

}  // namespace
