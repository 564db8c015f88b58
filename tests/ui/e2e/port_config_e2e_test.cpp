// The hardware configuration view's Port Config against the gateway simulator through the real
// communications library and the whole main window: a new port rate that the gateway takes, the
// connection following it with its traffic, and the temporary P-code held for a listed gateway.
#include "tests/ui/support/simulator_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "ui/common/settings_keys.h"
#include "link/commands/controller.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/hwconfig/hardware_config_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <set>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// The rate the simulated gateway runs at when the port opens, and the rate the test moves it to.
constexpr int kGatewayRate = 115200;
constexpr int kNewRate = 38400;

// The command log rows of the port settings' requests, as "action/result".
const std::set<std::string> kPortRequests = {"Set Port Baudrate", "Set Hardware Baudrate", "Set Port P Code",
                                             "Get Port Baudrate", "Get Hardware Baudrate", "Get Port P Code"};

// Runs the whole main window over the simulator. onMessage counts every NMEA 2000 message the link
// delivers, so the test can tell whether traffic is flowing.
class PortConfigEndToEnd : public ui_test::SimulatorFixture {
protected:
    // The application is started only after the normal transfer mode is set.
    PortConfigEndToEnd()
    {
        app->OnTransferNormal();
        EXPECT_TRUE(app->InitInstance());
        onMessage = [this](N2KMsg_s&) {
            ++received;
            return 0;
        };
    }

    ~PortConfigEndToEnd() override
    {
        // The link holds the address of onMessage, so the handler is disconnected before the
        // member is destroyed after this body ends.
        ui_test::Link(Doc()).m_device.N2KMessageReceived.Disconnect(&onMessage);
        Doc().OpenPort(0);
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    CCommsBar& Bar() { return *Main().m_wndCommsBar; }
    CNMEAConnDoc& Doc() { return *Main().ActiveDocument(); }
    // Null when the active frame has no hardware configuration view.
    CHardwareConfigView* View() { return Main().ActiveFrame()->FindView<CHardwareConfigView>(); }

    // The user picks the simulator's port in the communications bar.
    void OpenSimulatorPort()
    {
        // The port is chosen as a user would. activated is emitted by hand because setCurrentIndex
        // alone does not emit it, and the port only opens on that signal. The counter is connected
        // once the link exists.
        const int index = Bar().m_cbPort->findData(kSimulatorPort);
        ASSERT_GE(index, 0);
        Bar().m_cbPort->setCurrentIndex(index);
        emit Bar().m_cbPort->activated(index);
        ui_test::Link(Doc()).m_device.N2KMessageReceived.Connect(&onMessage);
    }

    bool Idle()
    {
        return Doc().RunningCommand() == nullptr && Doc().QueuedCommands().empty();
    }
    // The view has heard the gateway's rates and P-code.
    bool ViewKnowsTheGateway()
    {
        CHardwareConfigView* view = View();
        return view != nullptr && view->Port().m_currentPortBaud != 0 && view->Port().m_currentHardwareBaud != 0 &&
               view->m_pCodeBox->currentIndex() != 0;
    }
    // Keeps only the port settings' requests, in log order, as "action/result".
    std::vector<std::string> PortRows()
    {
        std::vector<std::string> rows;
        CLogView* log = Main().ActiveFrame()->FindView<CLogView>();
        const CLogRows& all = log->List().Log().Rows();
        for (std::size_t i = 0; i < all.Count(); ++i) {
            const auto& cells = all.Row(i).cells;
            if (kPortRequests.contains(cells[LogColumnAction]))
                rows.push_back(cells[LogColumnAction] + "/" + cells[LogColumnResult]);
        }
        return rows;
    }

    int received = 0;
    boost::function<int(N2KMsg_s&)> onMessage;
};

}  // namespace

TEST_F(PortConfigEndToEnd, TheConnectionFollowsTheGatewayToANewPortRateAndTrafficResumes)
{
    OpenSimulatorPort();
    ASSERT_TRUE(Pump([&] { return Idle() && ViewKnowsTheGateway(); }));
    CHardwareConfigView* view = View();
    EXPECT_EQ(view->m_portBaudBox->currentText(), "115200");
    EXPECT_EQ(view->m_hardwareBaudBox->currentText(), "115200");
    EXPECT_EQ(view->m_pCodeBox->currentText(), "QMV P-codes permanently disabled");
    EXPECT_EQ(Bar().SelectedBaudRate(), kGatewayRate);

    const int index = view->m_portBaudBox->findData(kNewRate);
    view->m_portBaudBox->setCurrentIndex(index);
    emit view->m_portBaudBox->activated(index);
    EXPECT_EQ(view->m_hardwareBaudBox->currentText(), "38400");
    // Rows already logged before Apply are left out, so the checks below see only what the apply
    // and the move produced.
    const std::size_t rowsBeforeApply = PortRows().size();
    const auto rowsSinceApply = [&] {
        std::vector<std::string> rows = PortRows();
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rowsBeforeApply));
        return rows;
    };
    std::vector<std::string> rowsBeforeTheMove;
    std::vector<std::string> rowsAtTheClose;
    TaskEvents& task = ui_test::Link(Doc()).m_controller.m_task.m_events;
    // Connected after the log's observer of the running request, so it sees the row the abort wrote.
    boost::function<int()> onAborted = [&] {
        rowsAtTheClose = rowsSinceApply();
        return 0;
    };
    int hardwareReportedAtTheMove = 0;
    // The traffic watchdog fires once the gateway stops being heard at the old rate. It records
    // the rows and the hardware rate the view had at that moment, then arms onAborted.
    boost::function<int()> onTimedOut = [&] {
        rowsBeforeTheMove = rowsSinceApply();
        hardwareReportedAtTheMove = view->Port().m_currentHardwareBaud;
        task.Aborted.Connect(&onAborted);
        return 0;
    };
    view->TrafficWatchDog().TimedOut.Connect(&onTimedOut);
    view->m_applyButton->click();

    ASSERT_TRUE(Pump([&] { return Doc().Baud() == kNewRate; })) << "the program follows";
    // Disconnected here because it captures locals of this test.
    task.Aborted.Disconnect(&onAborted);
    EXPECT_THAT(rowsBeforeTheMove, ElementsAre("Set Hardware Baudrate/Passed", "Set Port Baudrate/Passed"))
        << "both rates went out while the gateway still heard the old one";
    EXPECT_EQ(hardwareReportedAtTheMove, kNewRate) << "the gateway's answer reported the hardware rate";
    EXPECT_EQ(Bar().SelectedBaudRate(), kNewRate);
    EXPECT_TRUE(Doc().IsPortOpen());
    EXPECT_THAT(rowsAtTheClose, ElementsAre("Set Hardware Baudrate/Passed", "Set Port Baudrate/Passed"))
        << "the port close finds nothing running to abort";

    ASSERT_TRUE(Pump([&] { return Idle() && ViewKnowsTheGateway(); })) << "the reopened port's tab comes back";
    EXPECT_EQ(View()->m_portBaudBox->currentText(), "38400");
    EXPECT_EQ(View()->m_hardwareBaudBox->currentText(), "38400") << "the rate the gateway reports";
    // The log for the reopened port holds only the three reads. No "Set Port P Code" row appears,
    // because no P-code was chosen.
    EXPECT_THAT(PortRows(), ElementsAre("Get Port P Code/Passed", "Get Port Baudrate/Passed",
                                        "Get Hardware Baudrate/Passed"))
        << "no P-code was chosen, so the move sets none";
    // The count restarts after the move, so the 20 messages must all arrive at the new rate.
    received = 0;
    EXPECT_TRUE(Pump([&] { return received >= 20; })) << "traffic resumes";
}

TEST_F(PortConfigEndToEnd, AListedGatewayGetsTheTemporaryPCodeAgainAndShowsItOnceItHoldsIt)
{
    // This session-only setting is written before the port opens, so the gateway is treated as
    // listed from the first report on.
    ui::settings::WriteText(ui::settings::kSessionOnly, "1 c0ffee ");
    OpenSimulatorPort();
    ASSERT_TRUE(Pump([&] { return Idle() && ViewKnowsTheGateway(); }));
    EXPECT_EQ(View()->m_pCodeBox->currentText(), "QMV P-codes temporarily active for Keelsight");
    EXPECT_EQ(View()->Port().m_currentPCode, 2);
    // Both operating-mode reports of the opening ask for the settings; the first P-code report
    // queues the one set, the second finds it waiting.
    EXPECT_THAT(PortRows(), ElementsAre("Get Port P Code/Passed", "Get Port Baudrate/Passed",
                                        "Get Hardware Baudrate/Passed", "Get Port P Code/Passed",
                                        "Get Port Baudrate/Passed", "Get Hardware Baudrate/Passed",
                                        "Set Port P Code/Passed"));

    View()->Refresh();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_EQ(View()->m_pCodeBox->currentText(), "QMV P-codes temporarily active for Keelsight");
    const std::vector<std::string> rows = PortRows();
    // The first seven rows are the opening's. A refresh then adds only the three reads, with no
    // new set.
    EXPECT_THAT(std::vector<std::string>(rows.begin() + 7, rows.end()),
                ElementsAre("Get Port Baudrate/Passed", "Get Hardware Baudrate/Passed", "Get Port P Code/Passed"))
        << "a confirmed P-code is not set again";

    // Index 1 of the P-code box is the permanent entry. Applying it leaves the session-only
    // setting as "1 ", and the last port request is the set that carried it.
    const int permanent = 1;
    View()->m_pCodeBox->setCurrentIndex(permanent);
    emit View()->m_pCodeBox->activated(permanent);
    View()->OnApply();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_EQ(ui::settings::ReadText(ui::settings::kSessionOnly), "1 ");
    EXPECT_EQ(View()->m_pCodeBox->currentText(), "QMV P-codes permanently disabled");
    EXPECT_EQ(PortRows().back(), "Set Port P Code/Passed");
}
