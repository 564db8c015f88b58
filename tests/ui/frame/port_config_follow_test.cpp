// The connection following a new port rate chosen in the "Port Config" boxes: the whole program over
// the fake library, on the virtual clock.
#include "ui/views/hwconfig/hardware_config_view.h"

#include "link/commands/controller.h"
#include "link/commands/gateway_requests.h"
#include "resources/strings/string_table.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/gateway_reports.h"
#include "tests/ui/support/port_config_calls.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/status_panes.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"

#include "zcomms_errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Drives the whole program over the fake library on the virtual clock to check how a connection
// follows a new port rate applied from the Hardware Config view. Each test starts from the
// fixture's open port, with an empty log and an empty list of fake-library calls. It fires the
// gateway's baud reports, picks a rate and maybe a P-code in the view's boxes and presses Apply.
// It then moves the UI thread's clock on in one-millisecond steps until the document's rate
// changes or a bound runs out. The checks cover the order of time-out, close and reopen, the queue
// and log the move leaves, a refused reopen, a rate never accepted, a close during the wait, and
// the tabs and focus coming back after the gateway's next operating-mode report.
constexpr int32_t kNmea2000Gateway = 14;

using port_config_test::Choose;
using port_config_test::ChooseRate;
using port_config_test::Describe;
using port_config_test::FillGatewayCommands;

}  // namespace

namespace {

// The port each test opens, matching the pty-7 file and the COM7 link the fixture makes.
constexpr int kPort = 7;

// The whole program over the fake library: the main frame with its communications bar and one
// connection whose port is open, with its Hardware Config tab and command log.
class PortConfigFollowTest : public ui_test::AppFixture {
protected:
    // Builds a temporary ports folder with COM7 linked to a pty-7 file, and points
    // KEELSIGHT_PORTS_DIR and XDG_CONFIG_HOME into the folder before MakeApp. It then opens port 7
    // as the gateway model and clears the queue, the log and the recorded calls, so each test sees
    // only its own effects.
    PortConfigFollowTest()
    {
        namespace fs = std::filesystem;
        const std::string root = folder.path().toStdString();
        m_environment.Set("KEELSIGHT_PORTS_DIR", root + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
        fs::create_directories(root + "/ports");
        std::ofstream(root + "/dev/pty-7") << "";
        fs::create_symlink(root + "/dev/pty-7", root + "/ports/COM7");
        // The gateway commands go into the fake library before the app exists.
        FillGatewayCommands(*library);
        MakeApp();
        EXPECT_TRUE(app->InitInstance());
        // The model id is set before OpenPort, so the open runs with the device already marked as
        // that model.
        ui_test::Link(Doc()).m_device.m_modelId = kNmea2000Gateway;
        Doc().OpenPort(kPort);
        // Drops the requests the opening queued; the log rows they left are cleared next.
        Doc().CancelQueue();
        // The log starts empty: without the rows of the opening's cancelled requests.
        Main().ActiveFrame()->FindView<CLogView>()->List().Log().SaveAndClear({}, false, {});
        // Cleared last, so every later check of calls sees only what the test itself caused.
        ui_test::FakeLibrary().calls.clear();
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    CCommsBar& Bar() { return *Main().m_wndCommsBar; }
    CNMEAConnDoc& Doc() { return *Main().ActiveDocument(); }
    CHardwareConfigView* View() { return Main().ActiveFrame()->FindView<CHardwareConfigView>(); }
    // Describe's strings, such as "Set Port P Code 1".
    std::vector<std::string> Queue() { return Describe(Doc().QueuedCommands()); }
    // The command log's rows as "action/result".
    std::vector<std::string> LogRows()
    {
        std::vector<std::string> rows;
        const CLogRows& all = Main().ActiveFrame()->FindView<CLogView>()->List().Log().Rows();
        for (std::size_t i = 0; i < all.Count(); ++i)
            rows.push_back(all.Row(i).cells[LogColumnAction] + "/" + all.Row(i).cells[LogColumnResult]);
        return rows;
    }

    // Moves the clock on until the request of that name runs.
    void RunUntilTask(const std::string& name)
    {
        // Bounded at 1000 one-millisecond steps; if the name never comes, the assertion reports
        // the task running at the bound.
        for (int ms = 0; ms < 1000 && Doc().RunningTaskName() != name; ++ms)
            uiThread.Advance(1);
        ASSERT_EQ(Doc().RunningTaskName(), name);
    }
    // The gateway takes the new rates: the replies to the hardware rate's request, then to the
    // port rate's.
    void GatewayAcceptsRate(int rate)
    {
        // Each reply is fired only once its request is the running task, so the answer lands on
        // that request and not on a waiting one.
        RunUntilTask("Set Hardware Baudrate");
        EXPECT_FALSE(View()->TrafficWatchDog().m_enabled) << "not for the hardware rate";
        Doc().Events().HardwareBaudReceived.Fire(rate);
        RunUntilTask("Set Port Baudrate");
        // After this reply the watchdog is expected to be armed; the callers check m_enabled here.
        Doc().Events().PortBaudReceived.Fire(rate);
    }

private:
    testing_support::ScopedEnvironment m_environment;
};

}  // namespace

// Picks 38400 over a reported 115200 and P-code item 2. It records events to show that the
// watchdog's time-out fires at the old rate with the view whole, and that the close and the reopen
// at the new rate come after it.
TEST_F(PortConfigFollowTest, AnAcceptedRateArmsTheWatchdogAndTheConnectionFollowsInOrder)
{
    QPointer<CHardwareConfigView> view = View();
    ASSERT_NE(view, nullptr);
    // Fixes the known port rate at 115200, so that 38400 is a change.
    Doc().Events().PortBaudReceived.Fire(115200);
    ChooseRate(*view->m_portBaudBox, 38400);
    Choose(*view->m_pCodeBox, 2);
    view->OnApply();
    EXPECT_FALSE(view->TrafficWatchDog().m_enabled) << "not while the requests only wait";

    GatewayAcceptsRate(38400);
    ASSERT_TRUE(view->TrafficWatchDog().m_enabled);
    EXPECT_EQ(view->Port().m_currentPortBaud, 38400);

    // At the time-out the view is still whole and nothing has moved: the move comes after.
    std::vector<std::string> seen;
    std::vector<std::string> rowsAtTimeOut;
    // The log is copied at the time-out because the port close later starts a new log.
    boost::function<int()> onTimedOut = [&] {
        seen.push_back("timed out at " + std::to_string(Doc().Baud()) + ", view " +
                       (view && !view->IsDetached() ? "alive" : "gone"));
        rowsAtTimeOut = LogRows();
        return 0;
    };
    // The handlers are connected by pointer to these locals, so the locals must outlive the
    // connections.
    view->TrafficWatchDog().TimedOut.Connect(&onTimedOut);
    boost::function<int()> onClosed = [&] {
        seen.push_back("closed, bar at " + std::to_string(Bar().SelectedBaudRate()));
        return 0;
    };
    boost::function<int()> onOpened = [&] {
        seen.push_back("opened at " + std::to_string(Doc().Baud()));
        return 0;
    };
    Doc().Events().PortClosed.Connect(&onClosed);
    Doc().Events().PortOpened.Connect(&onOpened);

    // The clock moves a millisecond at a time, to see the queue as the move leaves it.
    for (int ms = 0; ms < 6000 && Doc().Baud() != 38400; ++ms)
        uiThread.Advance(1);
    // Disconnected here, while the locals the handlers capture by reference still live.
    Doc().Events().PortClosed.Disconnect(&onClosed);
    Doc().Events().PortOpened.Disconnect(&onOpened);

    // The three entries prove the order: time-out at the old rate first, then the close with the
    // bar already at 38400, then the open at 38400.
    EXPECT_THAT(seen, ElementsAre("timed out at 115200, view alive", "closed, bar at 38400", "opened at 38400"));
    EXPECT_EQ(Bar().SelectedBaudRate(), 38400);
    EXPECT_EQ(Doc().Baud(), 38400);
    EXPECT_TRUE(Doc().IsPortOpen());
    // The fake library records the reopen as "Open <port> <rate>".
    EXPECT_THAT(ui_test::FakeLibrary().calls, testing::Contains("Open 7 38400"));
    // A QPointer goes null if the view was deleted; IsDetached covers a view that still exists but
    // was removed.
    EXPECT_TRUE(view.isNull() || view->IsDetached()) << "the port close removed the tab";
    EXPECT_EQ(View(), nullptr);
    // The chosen item 2 shows as "Set Port P Code 1"; the third test's item 3 shows as "Set Port P
    // Code 2".
    EXPECT_THAT(Queue(), ElementsAre("Idle", "Update Operating Mode", "Set Port P Code 1"))
        << "the chosen P-code, behind the requests of the reopened port";

    // Two P-code rows: one had already timed out, and one had no result yet at the time-out.
    EXPECT_THAT(rowsAtTimeOut, ElementsAre("Set Hardware Baudrate/Passed", "Set Port Baudrate/Passed",
                                           "Set Port P Code/Timeout", "Set Port P Code/"))
        << "both rates were answered before the gateway moved; the fake gateway answers no P-code";

    // The port close started a new log; the fake gateway answers nothing.
    uiThread.Advance(10000);
    // Each of the two reopened-port requests logs two timed-out rows.
    EXPECT_THAT(LogRows(), ElementsAre("Update Operating Mode/Timeout", "Update Operating Mode/Timeout",
                                       "Set Port P Code/Timeout", "Set Port P Code/Timeout"));
    // Compares only the first 23 characters, the exact length of the expected text, so whatever
    // the call adds after it is ignored.
    EXPECT_EQ(ui_test::FakeLibrary().calls.back().substr(0, 23), "SetPortPCodes 255 1 255");
}

// The reopen at 38400 is refused with ERR_COMMS_BAUD_INVALID. The test checks the message, the bar
// and panes showing the port closed at the held rate, and that no P-code call follows the close.
TEST_F(PortConfigFollowTest, AReopenRefusedAtTheNewRateIsSaidShowsThePortClosedAndRunsNoPCode)
{
    CHardwareConfigView* view = View();
    ASSERT_NE(view, nullptr);
    Doc().Events().PortBaudReceived.Fire(115200);
    ChooseRate(*view->m_portBaudBox, 38400);
    Choose(*view->m_pCodeBox, 2);
    view->OnApply();
    GatewayAcceptsRate(38400);
    // As a user's choice of the port left the box.
    Main().SelectPort(kPort);
    Main().ShowPortState(Doc());
    ASSERT_EQ(Bar().PortColour(), ui::kPortOpen);

    // Set before the move, so the library refuses only the reopen.
    ui_test::FakeLibrary().openResult = ERR_COMMS_BAUD_INVALID;
    // Queues an Ok answer for the message box the refusal shows.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    // Apply's own P-code goes out at the old rate, after both rates; none may follow the close.
    const auto pCodeCalls = [] {
        const auto& calls = ui_test::FakeLibrary().calls;
        // rfind with start 0 matches only at the beginning, so this counts calls starting with
        // SetPortPCodes.
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.rfind("SetPortPCodes", 0) == 0; });
    };
    // -1 marks that the close never ran; the ASSERT_GE below catches that case.
    std::ptrdiff_t pCodeCallsAtClose = -1;
    boost::function<int()> onClosed = [&] {
        pCodeCallsAtClose = pCodeCalls();
        return 0;
    };
    Doc().Events().PortClosed.Connect(&onClosed);
    // The loop ends on the document's rate, which moves to 38400 even though the open fails.
    for (int ms = 0; ms < 6000 && Doc().Baud() != 38400; ++ms)
        uiThread.Advance(1);
    Doc().Events().PortClosed.Disconnect(&onClosed);
    ASSERT_EQ(Doc().Baud(), 38400);
    EXPECT_FALSE(Doc().IsPortOpen());
    EXPECT_EQ(prompts.MessageTexts(),
              QStringList{"COM port 7 cannot be opened at 38400 bit/s: Comms Library Port Baud rate invalid! [-1173]"});
    uiThread.Advance(100);
    // The bar is checked after 100 ms more on the clock.
    EXPECT_EQ(Bar().PortColour(), ui::kPortInUse);
    EXPECT_EQ(Bar().SelectedPort(), kPort);
    EXPECT_EQ(Bar().SelectedBaudRate(), 38400) << "the rate the connection holds for its next open";
    EXPECT_EQ(Main().m_statusPanes->Text(ui::ID_PANE_BAUD_RATE), "38400");
    EXPECT_EQ(Main().m_statusPanes->Text(ui::ID_PANE_PORT_STATE), "Close");
    EXPECT_TRUE(Queue().empty());
    // Only the P-code row is left, cancelled by the close.
    EXPECT_THAT(LogRows(), ElementsAre("Set Port P Code/Cancelled"));

    uiThread.Advance(10000);
    EXPECT_THAT(LogRows(), ElementsAre("Set Port P Code/Cancelled"));
    ASSERT_GE(pCodeCallsAtClose, 0);
    // Equal counts mean the P-code stayed cancelled through 10 more seconds.
    EXPECT_EQ(pCodeCalls(), pCodeCallsAtClose) << "no P-code after the refused reopen";
}

// Runs two moves in one fixture, each to a rate that differs from the current one, to show that a
// P-code request is queued only when the box was picked.
TEST_F(PortConfigFollowTest, TheMoveSetsAPCodeOnlyWhenOneWasChosen)
{
    struct Case {
        const char* what;
        int pickedPCode;  // item of the P-code box's pick, -1 for none
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"none chosen: nothing the gateway would refuse", -1, {"Idle", "Update Operating Mode"}},
        {"the temporary P-code", 3, {"Idle", "Update Operating Mode", "Set Port P Code 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHardwareConfigView* view = View();
        ASSERT_NE(view, nullptr);
        const int from = Doc().Baud();
        // If the first case ends at 38400, the second goes to 19200, so each case is a real
        // change.
        const int to = from == 38400 ? 19200 : 38400;
        Doc().Events().PortBaudReceived.Fire(from);
        ChooseRate(*view->m_portBaudBox, to);
        if (c.pickedPCode >= 0)
            Choose(*view->m_pCodeBox, c.pickedPCode);
        view->OnApply();
        GatewayAcceptsRate(to);
        for (int ms = 0; ms < 6000 && Doc().Baud() != to; ++ms)
            uiThread.Advance(1);
        ASSERT_EQ(Doc().Baud(), to);
        EXPECT_EQ(Queue(), c.queued);
        // Empties the reopened port's queue before the report.
        Doc().CancelQueue();
        // The reopened port's tab comes back with the gateway's next operating-mode report.
        ui_test::ReportOperatingMode(ui_test::Link(Doc()).m_device, kNmea2000Gateway, OPERATING_MODE_TRANSFER_NORMAL);
        // Drops what the report queued, so the next case starts with an empty queue.
        Doc().CancelQueue();
    }
}

// No reply is fired. After 15 s the requests have ended, the watchdog is off, and the port stays
// at 115200 with the same view.
TEST_F(PortConfigFollowTest, ARateTheGatewayNeverAcceptsLeavesTheConnectionWhereItIs)
{
    CHardwareConfigView* view = View();
    ASSERT_NE(view, nullptr);
    Doc().Events().PortBaudReceived.Fire(115200);
    ChooseRate(*view->m_portBaudBox, 38400);
    view->OnApply();
    uiThread.Advance(15000);
    EXPECT_FALSE(view->TrafficWatchDog().m_enabled);
    EXPECT_TRUE(Doc().QueuedCommands().empty());
    EXPECT_EQ(Doc().Baud(), 115200);
    EXPECT_EQ(View(), view) << "the port was never closed";
    // No open call at all: the port was neither closed nor reopened.
    EXPECT_THAT(ui_test::FakeLibrary().calls, testing::Not(testing::Contains(testing::StartsWith("Open"))));
}

// The watchdog is started by hand with no rate applied. It lapses after 5 s with no close, no
// reopen and no library call.
TEST_F(PortConfigFollowTest, WithNoDesiredRateTheTimeOutMovesNothing)
{
    CHardwareConfigView* view = View();
    ASSERT_NE(view, nullptr);
    view->TrafficWatchDog().Start();
    uiThread.Advance(5000);
    EXPECT_FALSE(view->TrafficWatchDog().m_enabled);
    EXPECT_EQ(View(), view);
    EXPECT_TRUE(ui_test::FakeLibrary().calls.empty());
}

TEST_F(PortConfigFollowTest, APortClosedWhileTheWatchdogWaitsStaysClosed)
{
    CHardwareConfigView* view = View();
    ASSERT_NE(view, nullptr);
    Doc().Events().PortBaudReceived.Fire(115200);
    ChooseRate(*view->m_portBaudBox, 38400);
    view->OnApply();
    GatewayAcceptsRate(38400);
    ASSERT_TRUE(view->TrafficWatchDog().m_enabled);
    // Port 0 closes the connection while the watchdog waits.
    Doc().OpenPort(0);
    uiThread.Advance(6000);
    EXPECT_FALSE(Doc().IsPortOpen());
    // The later time-out must neither reopen the port nor change its rate.
    EXPECT_EQ(Doc().Baud(), 115200) << "the tab the port close removed acts no more";
    EXPECT_TRUE(Queue().empty());
    EXPECT_THAT(ui_test::FakeLibrary().calls, testing::Not(testing::Contains(testing::StartsWith("Open"))));
}

// Apply is pressed in Hardware Config, with Details chosen in the right column since; once the
// connection has followed and the gateway reports again, both columns show what they showed.
TEST_F(PortConfigFollowTest, TheTabsInFrontAtApplyAreInFrontAgainOnceTheGatewayReportsAtTheNewRate)
{
    // Puts Hardware Config and Details in front before Apply, so that restoring them can be
    // checked.
    CNMEAConnFrame& frame = *Main().ActiveFrame();
    CTabbedView& left = frame.Pane(ui::Column::Left);
    CTabbedView& right = frame.Pane(ui::Column::Right);
    left.setCurrentWidget(View());
    right.setCurrentWidget(frame.FindView(ui::ViewKind::Details));
    CHardwareConfigView* view = View();
    Doc().Events().PortBaudReceived.Fire(115200);
    ChooseRate(*view->m_portBaudBox, 38400);
    view->OnApply();
    GatewayAcceptsRate(38400);
    for (int ms = 0; ms < 6000 && Doc().Baud() != 38400; ++ms)
        uiThread.Advance(1);
    ASSERT_TRUE(Doc().IsPortOpen());
    ASSERT_EQ(View(), nullptr) << "the close took the tab";
    // Empties the reopened port's queue, so only the report's effects follow.
    Doc().CancelQueue();

    // The report recreates the tab; both columns must then show their tabs from before Apply.
    ui_test::ReportOperatingMode(ui_test::Link(Doc()).m_device, kNmea2000Gateway, OPERATING_MODE_TRANSFER_NORMAL);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(left.currentWidget(), View());
    EXPECT_EQ(right.currentWidget(), frame.FindView(ui::ViewKind::Details));
    Doc().CancelQueue();
}

// Apply pressed from the keyboard with a new rate: the focus stays on Apply while the requests
// run, waits in the column while the reopened port has no Hardware Config tab, and is on Apply
// again once the gateway's report brings the tab back.
TEST_F(PortConfigFollowTest, TheFocusOnApplyIsOnApplyAgainOnceTheGatewayReportsAtTheNewRate)
{
    // The window is shown and made active so that focus widgets are real; qWaitForWindowActive
    // waits for it.
    Main().resize(1200, 800);
    Main().show();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    CNMEAConnFrame& frame = *Main().ActiveFrame();
    CTabbedView& left = frame.Pane(ui::Column::Left);
    left.setCurrentWidget(View());
    CHardwareConfigView* view = View();
    Doc().Events().PortBaudReceived.Fire(115200);
    ChooseRate(*view->m_portBaudBox, 38400);
    view->m_applyButton->setFocus(Qt::TabFocusReason);
    // Space on the focused button presses Apply, as from the keyboard.
    QTest::keyClick(view->m_applyButton, Qt::Key_Space);
    GatewayAcceptsRate(38400);
    EXPECT_EQ(QApplication::focusWidget(), view->m_applyButton) << "while the requests run";
    for (int ms = 0; ms < 6000 && Doc().Baud() != 38400; ++ms)
        uiThread.Advance(1);
    ASSERT_TRUE(Doc().IsPortOpen());
    ASSERT_EQ(View(), nullptr) << "the close took the tab";
    // The old button is gone with its tab, so focus is only required to be somewhere inside the
    // left column.
    EXPECT_TRUE(left.isAncestorOf(QApplication::focusWidget())) << "the focus waits in the column";
    Doc().CancelQueue();

    ui_test::ReportOperatingMode(ui_test::Link(Doc()).m_device, kNmea2000Gateway, OPERATING_MODE_TRANSFER_NORMAL);
    ASSERT_NE(View(), nullptr);
    ASSERT_EQ(left.currentWidget(), View());
    // The new view's Apply button, not the old one's, holds the focus.
    EXPECT_EQ(QApplication::focusWidget(), View()->m_applyButton);
    Doc().CancelQueue();
}
