// The main window over the gateway simulator through the real communications library: a user picks
// the simulator's port in the port box and watches the connection come alive in the bars, then the
// simulator goes as an unplugged adapter does and the polling port watch notices.
#include "platform/port_watch.h"
#include "tests/ui/support/simulator_fixture.h"
#include "ui/controls/led.h"
#include "ui/controls/led_geometry.h"
#include "ui/controls/text_progress_ctrl.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/loading_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/frame/status_panes.h"

#include <gtest/gtest.h>

namespace {

class MainFrameEndToEnd : public ui_test::SimulatorFixture {
protected:
    MainFrameEndToEnd()
    {
        app.reset();
        MakeApp(&dll, &watch);
        EXPECT_TRUE(app->InitInstance());
    }
    // The application stops the watch it was given.
    ~MainFrameEndToEnd() override { app.reset(); }

    CMainFrame& Main() { return *app->MainFrame(); }
    CCommsBar& Bar() { return *Main().m_wndCommsBar; }
    CNMEAConnDoc& Doc() { return app->m_connFrames.front()->GetDocument(); }
    QString Pane(int id) { return Main().m_statusPanes->Text(id); }
    bool LedBright() { return Bar().m_led->m_column == static_cast<int32_t>(ui::LedColumn::Bright); }
    QString BusMeter() { return Main().m_wndBusLoadBar->m_meter->DisplayText(); }

    void ChoosePort(int port)
    {
        const int index = Bar().m_cbPort->findData(port);
        ASSERT_GE(index, 0);
        Bar().m_cbPort->setCurrentIndex(index);
        emit Bar().m_cbPort->activated(index);
    }

    platform::PollingPortWatch watch{SerialRoots()};
};

TEST_F(MainFrameEndToEnd, APickedPortComesAliveAndAnUnpluggedOneCloses)
{
    const int index = Bar().m_cbPort->findData(kSimulatorPort);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(Bar().m_cbPort->itemText(index).startsWith("COM200: "));

    ChoosePort(kSimulatorPort);
    EXPECT_EQ(Bar().PortColour(), ui::kPortOpen);
    EXPECT_EQ(Doc().GetTitle(), Bar().m_cbPort->itemText(index));

    // The gateway starts in mode 1; the program asks for 2 and the bus-load meter appears.
    bool ledLit = false;
    ASSERT_TRUE(Pump([&] {
        ledLit = ledLit || LedBright();
        return Pane(ui::ID_PANE_TRANSFER_MODE) == "Transfer Receive All" && !Main().m_wndBusLoadBar->isHidden() &&
               ledLit && BusMeter() != "NMEA 2000 Bus Load (0%)";
    }));
    EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 200");
    EXPECT_EQ(Pane(ui::ID_PANE_BAUD_RATE), "115200");
    EXPECT_EQ(Pane(ui::ID_PANE_PORT_STATE), "Open");
    // The flash ends 300 ms after the last report, and the reports come every second.
    ASSERT_TRUE(Pump([&] { return !LedBright(); }));
    ASSERT_TRUE(Pump([&] { return LedBright(); }));

    StopSimulator();
    ASSERT_TRUE(Pump([&] { return !app->m_portList.HasPort(kSimulatorPort); }));
    EXPECT_FALSE(Doc().IsPortOpen());
    EXPECT_EQ(Doc().GetTitle(), "USB device has been unplugged");
    EXPECT_EQ(app->m_connFrames.front()->windowTitle(), "USB device has been unplugged");
    EXPECT_EQ(Bar().m_cbPort->currentText(), "COM200 (not present)");
    EXPECT_EQ(Bar().PortColour(), ui::kPortInUse);
    ASSERT_TRUE(Pump([&] { return Pane(ui::ID_PANE_PORT_STATE) == "Close"; }));
    EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 200 (not present)");
    EXPECT_EQ(Doc().Port(), kSimulatorPort);
}

// The user picks the gateway's port again after its adapter went and before the port watch has
// looked: the library finds no device there.
TEST_F(MainFrameEndToEnd, APortWhoseDeviceIsGoneIsSaidToBeNotPresentAndTheBoxTurnsRed)
{
    ChoosePort(kSimulatorPort);
    ASSERT_EQ(Bar().PortColour(), ui::kPortOpen);
    ChoosePort(0);
    StopSimulator();
    ASSERT_GE(Bar().m_cbPort->findData(kSimulatorPort), 0) << "the watch has not looked yet";

    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ChoosePort(kSimulatorPort);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"COM port 200 is not present: it is unplugged, or its device is "
                                                  "gone. Plug it in and choose it again, or select a different port."});
    EXPECT_EQ(Bar().PortColour(), ui::kPortInUse);
    EXPECT_EQ(Bar().m_cbPort->currentText(), "COM200 (not present)");
    EXPECT_FALSE(Doc().IsPortOpen());
    EXPECT_EQ(Doc().Port(), kSimulatorPort);
}

}  // namespace
