// The main frame's bars over the fake library: the port box and its colours, the baud box, the
// meters, the LED, the status panes, and serial ports that come and go.
#include "tests/support/scoped_environment.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/wheel.h"
#include "tests/ui/support/doc_link.h"
#include "ui/common/app_icons.h"
#include "ui/common/caption.h"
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
#include "ui/frame/tabbed_view.h"
#include "ui/views/conn_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

namespace fs = std::filesystem;

// Set as the fake library's open result, this value makes an open fail with the message that the
// port is already open, and the box turns red while keeping the chosen port's plain entry.
constexpr int kPortBusy = -1175;
// Set as the fake library's open result, this value makes an open fail as not present: the entry
// reads "COMn (not present)", the status pane adds the same note, and the message asks the user to
// plug the device in again.
constexpr int kPortMissing = -1176;
// After a removal, each document holding the removed port takes this title, and so does its
// frame's window. Connections on other ports keep their titles.
const QString kUnplugged = "USB device has been unplugged";

class MainFrameBars : public ui_test::AppFixture {
protected:
    // The ports folder and the configuration folder are placed inside the test's temporary folder,
    // so the port scan and the saved settings touch nothing outside it. Ports 7 and 9 are plugged
    // before the application is made, so its first scan lists them; every test starts on one
    // connection with entries 0, 7 and 9.
    MainFrameBars()
    {
        const std::string root = folder.path().toStdString();
        m_environment.Set("KEELSIGHT_PORTS_DIR", root + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
        fs::create_directories(root + "/ports");
        // These must come before MakeApp: a port linked after the first scan appears only after a
        // refill, which an arrival announcement triggers.
        Plug(7);
        Plug(9);
        MakeApp();
        EXPECT_TRUE(app->InitInstance());
    }

    // A device linked as COMn in the ports folder.
    void Plug(int port)
    {
        const std::string root = folder.path().toStdString();
        const std::string device = root + "/dev/pty-" + std::to_string(port);
        std::ofstream(device) << "";
        fs::create_symlink(device, root + "/ports/COM" + std::to_string(port));
    }
    // Only the COMn link is removed; the device file stays. The next scan no longer lists the
    // port, but nothing is told of the change until portWatch announces it.
    void Unplug(int port) { fs::remove(folder.path().toStdString() + "/ports/COM" + std::to_string(port)); }

    CMainFrame& Main() { return *app->MainFrame(); }
    CCommsBar& Bar() { return *Main().m_wndCommsBar; }
    CNMEAConnDoc& Active() { return *Main().ActiveDocument(); }
    // The toolbar's "Toggle Log File" button; none when the toolbar lacks it.
    QAction* LogButton()
    {
        // The toolbar is found by its object name, and the button by its tooltip text, not by its
        // command id.
        for (QAction* action : Main().findChild<QToolBar*>("toolbar")->actions())
            if (action->toolTip() == "Toggle Log File")
                return action;
        return nullptr;
    }
    // This is the port box's background colour, the one that kPortNotOpen, kPortOpen and
    // kPortInUse describe.
    QColor Colour() { return Bar().PortColour(); }
    QString Pane(int id) { return Main().m_statusPanes->Text(id); }
    // The status pane's text colour. A port that is not present is drawn in kPortInUse, and any
    // other port in a different colour.
    QColor PaneColour(int id) { return Main().m_statusPanes->Pane(id)->palette().color(QPalette::WindowText); }
    bool BusMeterShown() { return !Main().m_wndBusLoadBar->isHidden(); }
    QString BusMeter() { return Main().m_wndBusLoadBar->m_meter->DisplayText(); }
    QString RxMeter() { return Main().m_wndRxLoadBar->m_meter->DisplayText(); }
    // The lamp is lit when its picture column is the bright one. Its row picks the colour and
    // stays the same when it flashes.
    bool LedBright() { return Bar().m_led->m_column == static_cast<int32_t>(ui::LedColumn::Bright); }

    // What a user's pick in the list does: the entry holding the value becomes the selection and
    // the box reports it as activated.
    static void Choose(QComboBox& box, int data)
    {
        // Qt emits activated only for a user's choice and not for setCurrentIndex, so it is
        // emitted here to run the bar's handler. The handler reads the current index, which is why
        // that index is set first. When the value is not in the box, the ASSERT ends this helper
        // and the test fails; the caller carries on.
        const int index = box.findData(data);
        ASSERT_GE(index, 0) << data;
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
    void ChoosePort(int port) { Choose(*Bar().m_cbPort, port); }
    void ChooseBaud(int baud) { Choose(*Bar().m_cbBaud, baud); }

    CNMEAConnFrame* NewConnection() { return app->OnFileNewConnection(); }
    // As the event loop ends it: the frame goes from the application's list once deleted.
    static void Close(CNMEAConnFrame* frame)
    {
        // close() alone leaves the frame in place until its deferred deletion runs. Sending the
        // posted DeferredDelete events deletes it now, so it is gone from app->m_connFrames when
        // this returns.
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The frame becomes active the way a click on it would make it active, through the MDI area.
    // The bar then shows that connection's port, rate and colour.
    void Activate(CNMEAConnFrame* frame) { Main().MdiArea().setActiveSubWindow(frame); }
    // One step of 100 ms on the fake UI thread. This is the bar's refresh period: the meters, the
    // lamp's mode check and the status panes update on a tick.
    void Tick() { uiThread.Advance(100); }

    // Entry data, in list order. The empty " - NOT SELECTED - " entry carries 0, so a list with
    // ports 7 and 9 reads {0, 7, 9}.
    std::vector<int> PortEntries()
    {
        std::vector<int> ports;
        for (int i = 0; i < Bar().m_cbPort->count(); ++i)
            ports.push_back(Bar().m_cbPort->itemData(i).toInt());
        return ports;
    }

private:
    // The variables set in the constructor are held here and stay set while the fixture exists.
    testing_support::ScopedEnvironment m_environment;
};

TEST_F(MainFrameBars, StartsYellowOnTheEmptyEntryWithTheSerialPortsAndTheRates)
{
    // On a new connection no port is chosen. The box shows the empty entry and is kPortNotOpen
    // (yellow); the lamp is dark with its green row.
    EXPECT_EQ(Colour(), ui::kPortNotOpen);
    EXPECT_EQ(Bar().SelectedPort(), 0);
    EXPECT_EQ(Bar().m_cbPort->currentText(), " - NOT SELECTED - ");
    EXPECT_THAT(PortEntries(), ElementsAre(0, 7, 9));
    EXPECT_EQ(Bar().m_cbPort->itemText(1), "COM7: ");
    // There is one baud entry for each rate in the application's port list.
    EXPECT_EQ(Bar().m_cbBaud->count(), static_cast<int>(app->m_portList.baudRates.size()));
    EXPECT_EQ(Main().m_wndCommsBar->m_led->m_column, static_cast<int32_t>(ui::LedColumn::Dark));
    EXPECT_EQ(Main().m_wndCommsBar->m_led->m_row, ui::LedRowOffset(ui::LedColour::Green, false));
}

TEST_F(MainFrameBars, TheBoxIsWhiteUntilTheFrameIsCreated)
{
    // A main frame built beside the fixture's own. Before OnCreate, its bar still has the initial
    // white colour, and OnCreate (which returns 0 on success) sets it to not open.
    CMainFrame frame(*app);
    EXPECT_EQ(frame.m_wndCommsBar->PortColour(), ui::kPortInitial);
    EXPECT_EQ(frame.OnCreate(), 0);
    EXPECT_EQ(frame.m_wndCommsBar->PortColour(), ui::kPortNotOpen);
}

TEST_F(MainFrameBars, ATickThatCannotStartFailsTheStart)
{
    // The application made by the fixture is dropped, and a new one is made that has not started
    // yet. Only that new one's first timer creation is made to fail.
    app.reset();
    MakeApp();
    uiThread.FailTimerCreations(1);
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->MainFrame(), nullptr);
}

// A port choice: yellow while the document acts, then green only when the port is open.
TEST_F(MainFrameBars, APortChoiceColoursTheBoxByWhatTheOpenDid)
{
    struct Case {
        const char* name;
        int openResult;
        int port;
        QColor colour;
        int selected;
        QString shown;
        QStringList messages;
    };
    const Case cases[] = {
        {"opened", 0, 7, ui::kPortOpen, 7, "COM7: ", {}},
        {"in use", kPortBusy, 9, ui::kPortInUse, 9, "COM9: ",
         {"COM port 9 already open. Please select a different port."}},
        {"gone", kPortMissing, 9, ui::kPortInUse, 9, "COM9 (not present)",
         {"COM port 9 is not present: it is unplugged, or its device is gone. Plug it in and choose it again, or "
          "select a different port."}},
        {"not permitted", ERR_COMMS_PORT_ACCESS_DENIED, 9, ui::kPortInUse, 9, "COM9: ",
         {"You do not have the right to open COM port 9. Ask for access to its device (on Linux, membership of the "
          "group that owns it, often \"dialout\"), or select a different port."}},
        {"other failure", -1, 7, ui::kPortInUse, 7, "COM7: ",
         {"COM port 7 cannot be opened at 115200 bit/s: Unspecified error! [-1]"}},
        {"the empty entry", 0, 0, ui::kPortNotOpen, 0, " - NOT SELECTED - ", {}},
    };
    for (const Case& c : cases) {
        CNMEAConnFrame* frame = NewConnection();
        ASSERT_NE(frame, nullptr);
        ui_test::FakeLibrary().openResult = c.openResult;
        // Each expected message shows a prompt, and each prompt takes one queued answer. So
        // exactly as many Ok answers are queued as the case expects messages.
        for (int i = 0; i < c.messages.size(); ++i)
            prompts.AnswerMessage(ui::PromptAnswer::Ok);
        // Messages from earlier cases stay in the prompt record. Only those after this count are
        // compared, through mid().
        const qsizetype shownBefore = prompts.MessageTexts().size();
        QColor colourWhileOpening;
        // The colour is taken inside the PortOpened event, that is, while the document is still
        // acting on the choice. The handler is connected by address, so it is disconnected before
        // it goes out of scope.
        boost::function<int()> onOpened = [&] {
            colourWhileOpening = Colour();
            return 0;
        };
        Active().Events().PortOpened.Connect(&onOpened);

        // For example, in "gone" the library refuses port 9 with kPortMissing. The box turns red,
        // the entry reads "COM9 (not present)", and one message is shown.
        ChoosePort(c.port);

        Active().Events().PortOpened.Disconnect(&onOpened);
        EXPECT_EQ(Colour(), c.colour) << c.name;
        EXPECT_EQ(Bar().SelectedPort(), c.selected) << c.name;
        EXPECT_EQ(Bar().m_cbPort->currentText(), c.shown) << c.name;
        EXPECT_EQ(prompts.MessageTexts().mid(shownBefore), c.messages) << c.name;
        // Only an open that succeeds, on a real port, fires PortOpened with a colour worth
        // checking. During that event the box is still yellow; it turns green only after the open
        // returns.
        if (c.openResult == 0 && c.port != 0) {
            EXPECT_EQ(colourWhileOpening, ui::kPortNotOpen) << c.name;
        }
        // Each case uses a connection of its own, so no case sees another's port or colour. Each
        // case sets openResult itself, so a value left over from the case before does no harm.
        Close(frame);
    }
}

TEST_F(MainFrameBars, ARateChoiceReopensAnOpenPortAndOnlyStoresItForAClosedOne)
{
    // Without an open port, the rate is stored in the document and the library is not called at
    // all.
    ChooseBaud(9600);
    EXPECT_EQ(Active().Baud(), 9600);
    EXPECT_EQ(Colour(), ui::kPortNotOpen);
    EXPECT_TRUE(ui_test::FakeLibrary().calls.empty());

    ChoosePort(7);
    ChooseBaud(57600);
    // The stored 9600 is used when port 7 opens. A new rate on an open port reopens it, so there
    // are two opens and the status pane shows the new rate.
    EXPECT_THAT(ui_test::FakeLibrary().calls, ElementsAre("Open 7 9600", "Open 7 57600"));
    EXPECT_EQ(Colour(), ui::kPortOpen);
    EXPECT_EQ(Pane(ui::ID_PANE_BAUD_RATE), "57600");

    // Every open now fails. The reopen at 4800 fails, leaving the port closed and red, with one
    // message that names the new rate.
    ui_test::FakeLibrary().openResult = -1;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ChooseBaud(4800);
    EXPECT_EQ(Colour(), ui::kPortInUse);
    EXPECT_EQ(Pane(ui::ID_PANE_PORT_STATE), "Close");
    EXPECT_EQ(prompts.MessageTexts(),
              QStringList{"COM port 7 cannot be opened at 4800 bit/s: Unspecified error! [-1]"});
}

TEST_F(MainFrameBars, SwitchingConnectionsShowsTheActiveOnesPortRateAndColour)
{
    CNMEAConnFrame* first = app->m_connFrames.front();
    ChooseBaud(19200);
    ChoosePort(7);
    // A new connection shows its own defaults, no port at 115200, and not the first connection's
    // rate and port.
    CNMEAConnFrame* second = NewConnection();
    EXPECT_EQ(Colour(), ui::kPortNotOpen);
    EXPECT_EQ(Bar().SelectedPort(), 0);
    EXPECT_EQ(Bar().SelectedBaudRate(), 115200);

    Activate(first);
    EXPECT_EQ(Colour(), ui::kPortOpen);
    EXPECT_EQ(Bar().SelectedPort(), 7);
    EXPECT_EQ(Bar().SelectedBaudRate(), 19200);

    // The second connection's open of port 9 fails. Switching to the first connection and back
    // must restore red and port 9 from the second document's own state.
    ui_test::FakeLibrary().openResult = -1;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Activate(second);
    ChoosePort(9);
    Activate(first);
    Activate(second);
    // A port that could not be opened shows red again, with its own entry selected.
    EXPECT_EQ(Colour(), ui::kPortInUse);
    EXPECT_EQ(Bar().SelectedPort(), 9);
}

// A has port 7 open and follows its gateway to new rates while B, the active one, has port 9 open.
TEST_F(MainFrameBars, ABackgroundConnectionLeavesTheBarToTheActiveOneAndShowsItsStateOnceActivated)
{
    CNMEAConnFrame* a = app->m_connFrames.front();
    ChoosePort(7);
    CNMEAConnFrame* b = NewConnection();
    ChooseBaud(19200);
    ChoosePort(9);
    ASSERT_EQ(Colour(), ui::kPortOpen);
    CNMEAConnDoc& followed = a->GetDocument();
    // It ticks first, so the periodic refresh has run before the bar and the panes are read.
    // Nothing A does may show in them while B is active.
    const auto expectBarOfB = [&](const char* when) {
        Tick();
        EXPECT_EQ(Colour(), ui::kPortOpen) << when;
        EXPECT_EQ(Bar().SelectedPort(), 9) << when;
        EXPECT_EQ(Bar().SelectedBaudRate(), 19200) << when;
        EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 9") << when;
        EXPECT_EQ(Pane(ui::ID_PANE_BAUD_RATE), "19200") << when;
        EXPECT_EQ(Pane(ui::ID_PANE_PORT_STATE), "Open") << when;
    };

    // A follows its gateway to 38400 and reopens port 7 in the background.
    followed.FollowBaudRate(38400);
    ASSERT_TRUE(followed.IsPortOpen());
    expectBarOfB("A reopened at its gateway's rate");

    // openResultOf sets the result for port 7 only. So A's next reopen is refused as not present,
    // while B's port 9 is not affected.
    ui_test::FakeLibrary().openResultOf[7] = kPortMissing;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    followed.FollowBaudRate(57600);
    ASSERT_FALSE(followed.IsPortOpen());
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"COM port 7 is not present: it is unplugged, or its device is "
                                                  "gone. Plug it in and choose it again, or select a different port."});
    expectBarOfB("A's reopen refused");

    // Once A is active, the bar and the panes take A's state: port 7 not present, the rate it
    // followed, and closed.
    Activate(a);
    Tick();
    EXPECT_EQ(Colour(), ui::kPortInUse);
    EXPECT_EQ(Bar().SelectedPort(), 7) << "a port not present shows as itself";
    EXPECT_EQ(Bar().m_cbPort->currentText(), "COM7 (not present)");
    EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 7 (not present)");
    EXPECT_EQ(Bar().SelectedBaudRate(), 57600);
    EXPECT_EQ(Pane(ui::ID_PANE_BAUD_RATE), "57600");
    EXPECT_EQ(Pane(ui::ID_PANE_PORT_STATE), "Close");

    Activate(b);
    expectBarOfB("B active again");
}

TEST_F(MainFrameBars, TheWheelOverAnUnfocusedBoxNeitherReopensNorMovesThePort)
{
    ChoosePort(7);
    ASSERT_EQ(Colour(), ui::kPortOpen);
    // The library calls made so far are copied. A wheel turn that reopened the port or chose
    // another would add calls to the list.
    const std::vector<std::string> calls = ui_test::FakeLibrary().calls;
    for (QComboBox* box : {static_cast<QComboBox*>(Bar().m_cbBaud), static_cast<QComboBox*>(Bar().m_cbPort)}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_FALSE(box->hasFocus());
        // Neither box has the focus, so the wheel must leave both the rate and the port as they
        // were.
        ui_test::TurnWheel(*box, ui_test::kWheelNotchDown);
    }
    EXPECT_EQ(ui_test::FakeLibrary().calls, calls);
    EXPECT_EQ(Bar().SelectedPort(), 7);
    EXPECT_EQ(Bar().SelectedBaudRate(), Active().Baud());
    EXPECT_TRUE(Active().IsPortOpen());
    EXPECT_EQ(Active().Port(), 7);
}

TEST_F(MainFrameBars, OpeningTheListWithoutAConnectionMakesOneForTheChoice)
{
    // After the last connection closes, there is no active document for a choice to act on.
    Close(app->m_connFrames.front());
    ASSERT_TRUE(app->m_connFrames.empty());
    // Opening the port list with no connection makes a connection, so the pick that follows can
    // open a port. When a connection already exists, opening the list adds none.
    Bar().m_cbPort->showPopup();
    Bar().m_cbPort->hidePopup();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    ChoosePort(7);
    EXPECT_TRUE(Active().IsPortOpen());
    EXPECT_EQ(Colour(), ui::kPortOpen);

    Bar().m_cbPort->showPopup();
    Bar().m_cbPort->hidePopup();
    EXPECT_EQ(app->m_connFrames.size(), 1u);
}

TEST_F(MainFrameBars, AChoiceWithoutAConnectionOnlyMovesTheSelection)
{
    // No connection exists, and nothing here opens the list to make one. So the picks below only
    // move the boxes' selections, with no library call and no colour change.
    Close(app->m_connFrames.front());
    ChoosePort(7);
    ChooseBaud(9600);
    EXPECT_EQ(Bar().SelectedPort(), 7);
    EXPECT_EQ(Colour(), ui::kPortNotOpen);
    EXPECT_TRUE(ui_test::FakeLibrary().calls.empty());
}

TEST_F(MainFrameBars, TheReceiveMeterReadsThousandthsOfAPercentEveryTenthOfASecond)
{
    // The fake library reports the receive load in thousandths of a percent, and the meter shows
    // its integer part. For example, 42999 reads as 42 %, and 999 reads as 0 %.
    struct Case {
        const char* name;
        bool open;
        int load;
        int result;
        QString text;
    };
    // The cases run in order on one meter. A value of 101000 is 101 %, outside the meter's 0 to
    // 100 range, so the meter keeps the 100 % that the case before it set.
    const Case cases[] = {
        {"truncated", true, 42999, 0, "PC Receive Load (42%)"},
        {"full", true, 100000, 0, "PC Receive Load (100%)"},
        {"above the range keeps the meter", true, 101000, 0, "PC Receive Load (100%)"},
        {"unreadable reads as none", true, 55000, -1, "PC Receive Load (0%)"},
        {"small", true, 999, 0, "PC Receive Load (0%)"},
        {"closed port", false, 77000, 0, "PC Receive Load (0%)"},
    };
    EXPECT_EQ(RxMeter(), "PC Receive Load (0%)");
    for (const Case& c : cases) {
        // Port 0 closes the port. The meter then reads 0 % whatever the library would report.
        Active().OpenPort(c.open ? 7 : 0);
        ui_test::FakeLibrary().rxLoading = c.load;
        ui_test::FakeLibrary().rxLoadingResult = c.result;
        Tick();
        EXPECT_EQ(RxMeter(), c.text) << c.name;
    }
}

// Closing the last connection while it receives leaves the meter as it is with no connection at
// all: 0 %, without a bar, at once and at every tick after.
TEST_F(MainFrameBars, WithNoConnectionLeftTheReceiveMeterReadsZero)
{
    CTextProgressCtrl& meter = *Main().m_wndRxLoadBar->m_meter;
    // A picture of the meter at 0 % is kept, so the meter after the close can be compared with it
    // pixel by pixel.
    const QImage atZero = meter.grab().toImage();
    Active().OpenPort(7);
    ui_test::FakeLibrary().rxLoading = 39000;
    Tick();
    ASSERT_EQ(RxMeter(), "PC Receive Load (39%)");
    ASSERT_FALSE(meter.grab().toImage() == atZero);

    Close(app->m_connFrames.front());
    ASSERT_EQ(Main().ActiveDocument(), nullptr);
    // The first pass checks at once. The tick at its end lets the second pass check one refresh
    // later.
    for (const char* when : {"at once", "a tick later"}) {
        EXPECT_EQ(RxMeter(), "PC Receive Load (0%)") << when;
        EXPECT_TRUE(meter.grab().toImage() == atZero) << when << ": the meter looks as at 0 %";
        Tick();
    }
}

TEST_F(MainFrameBars, TheBusMeterShowsOnlyForOperatingModeTwoAndFollowsTheReports)
{
    EXPECT_EQ(BusMeter(), "NMEA 2000 Bus Load (0%)");
    // The bus meter is shown only for TRANSFER_RECEIVE_ALL, and hidden for every other mode in
    // this table.
    const std::pair<OperatingMode_e, bool> modes[] = {
        {OPERATING_MODE_NONE, false},          {OPERATING_MODE_TRANSFER_NORMAL, false},
        {OPERATING_MODE_TRANSFER_RECEIVE_ALL, true}, {OPERATING_MODE_TRANSFER_RAW, false},
        {OPERATING_MODE_TRANSLATE_NORMAL, false},
    };
    for (const auto& [mode, shown] : modes) {
        // The mode is read from the linked device. The meter's visibility follows it only on the
        // next tick.
        ui_test::Link(Active()).m_device.m_operatingMode = mode;
        Tick();
        EXPECT_EQ(BusMeterShown(), shown) << mode;
    }

    ui_test::Link(Active()).m_device.m_operatingMode = OPERATING_MODE_TRANSFER_RECEIVE_ALL;
    Tick();
    Active().Events().BusLoadReceived.Fire(37);
    EXPECT_EQ(BusMeter(), "NMEA 2000 Bus Load (37%)");
    // A report of 101 is outside the meter's range and leaves it at 37 %.
    Active().Events().BusLoadReceived.Fire(101);
    EXPECT_EQ(BusMeter(), "NMEA 2000 Bus Load (37%)");

    CNMEAConnFrame* first = app->m_connFrames.front();
    // A new connection is active in the mode none, so the meter is hidden. A report from the first
    // connection, now in the background, does not change the text the meter shows.
    NewConnection();
    EXPECT_FALSE(BusMeterShown());
    first->GetDocument().Events().BusLoadReceived.Fire(12);
    EXPECT_EQ(BusMeter(), "NMEA 2000 Bus Load (37%)");
    Activate(first);
    EXPECT_TRUE(BusMeterShown());
}

TEST_F(MainFrameBars, TheLedFlashesForThreeHundredMillisecondsAfterEachBusLoadReport)
{
    CDevice& device = ui_test::Link(Active()).m_device;
    EXPECT_FALSE(LedBright());
    // The lamp lights as soon as a report arrives, without waiting for a tick.
    device.BusLoadReceived.Fire(10);
    EXPECT_TRUE(LedBright());
    uiThread.Advance(200);
    // A second report restarts the flash, even one the meter ignores. The lamp stays lit until 300
    // ms after that report: 200 + 299 is still lit, and 200 + 300 is dark.
    device.BusLoadReceived.Fire(101);
    uiThread.Advance(299);
    EXPECT_TRUE(LedBright());
    uiThread.Advance(1);
    EXPECT_FALSE(LedBright());

    CNMEAConnFrame* first = app->m_connFrames.front();
    NewConnection();
    // A report from a background connection does not light the lamp.
    first->GetDocument().Events().BusLoadReceived.Fire(10);
    EXPECT_FALSE(LedBright());
}

// What a screen reader reads of the bar: each meter's text and value, and what the lamp shows, as
// the bar shows them when it reads.
TEST_F(MainFrameBars, AScreenReaderReadsTheMetersAndWhatTheLampShows)
{
    // This is what an accessibility client reads as the widget's name, or "nothing" when the
    // widget offers no accessible interface.
    const auto name = [](QWidget* widget) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        return read != nullptr ? read->text(QAccessible::Name) : QString("nothing");
    };
    // The widget's current value as an accessible value interface gives it, or -1 when it has
    // none.
    const auto value = [](QWidget* widget) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        QAccessibleValueInterface* values = read != nullptr ? read->valueInterface() : nullptr;
        return values != nullptr ? values->currentValue().toInt() : -1;
    };
    QWidget* busMeter = Main().m_wndBusLoadBar->m_meter;
    QWidget* rxMeter = Main().m_wndRxLoadBar->m_meter;
    QWidget* lamp = Bar().m_led;
    ChoosePort(7);
    ui_test::Link(Active()).m_device.m_operatingMode = OPERATING_MODE_TRANSFER_RECEIVE_ALL;
    ui_test::FakeLibrary().rxLoading = 39000;
    // The lamp's name says what it shows now. Before any report, it says that none has come.
    EXPECT_EQ(name(lamp), "No bus-load report");
    // The tick reads the 39 % receive load and shows the bus meter for this mode. The report then
    // sets the bus meter to 42 % and lights the lamp.
    Tick();
    Active().Events().BusLoadReceived.Fire(42);

    EXPECT_EQ(name(busMeter), "NMEA 2000 Bus Load (42%)");
    EXPECT_EQ(value(busMeter), 42);
    EXPECT_EQ(name(rxMeter), "PC Receive Load (39%)");
    EXPECT_EQ(value(rxMeter), 39);
    EXPECT_EQ(name(lamp), "Bus-load report received");
    // After kFlashMs the lamp goes dark, and its name goes back to saying no report.
    uiThread.Advance(CLed::kFlashMs);
    EXPECT_EQ(name(lamp), "No bus-load report");
}

TEST_F(MainFrameBars, StatusPanesShowTheActiveConnection)
{
    struct Case {
        const char* name;
        int port;  // opened with the fake library, 0 for none
        OperatingMode_e mode;
        bool autoSave;
        std::vector<QString> texts;  // 40009 40010 40011 40012 40013 40014 40016 40015
    };
    // The port 42 case: the fake library opens it, so the state reads "Open", but it is not in the
    // scanned list, so the port and the mode panes stay blank, " ".
    const Case cases[] = {
        {"new connection", 0, OPERATING_MODE_NONE, false, {" ", "115200", "Close", " ", "", "", "", ""}},
        {"open, normal", 7, OPERATING_MODE_TRANSFER_NORMAL, false,
         {"COM 7", "115200", "Open", "Transfer Normal", "", "", "", ""}},
        {"receive all, autosave", 7, OPERATING_MODE_TRANSFER_RECEIVE_ALL, true,
         {"COM 7", "115200", "Open", "Transfer Receive All", "Autosave", "", "", ""}},
        {"raw", 9, OPERATING_MODE_TRANSFER_RAW, false, {"COM 9", "115200", "Open", "Transfer Raw", "", "", "", ""}},
        {"translate", 9, OPERATING_MODE_TRANSLATE_NORMAL, false,
         {"COM 9", "115200", "Open", "Translate Normal", "", "", "", ""}},
        {"port not in the list", 42, OPERATING_MODE_NONE, false, {" ", "115200", "Open", " ", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // Port 0 closes the port; any other number is opened through the fake library.
        Active().OpenPort(c.port);
        ui_test::Link(Active()).m_device.m_operatingMode = c.mode;
        Main().m_autoSave = c.autoSave;
        Tick();
        std::vector<QString> texts;
        // The panes are read in the order of kStatusPanes. The order of ids in the comment on
        // texts shows that the pane 40016 comes before 40015.
        for (const ui::PaneSpec& pane : ui::kStatusPanes)
            texts.push_back(Pane(pane.id));
        EXPECT_EQ(texts, c.texts) << c.name;
    }

    Active().OpenPort(7);
    // The first call starts logging on the open port, and the second stops it again. This keeps
    // the close below free of a running log.
    Active().OnFileLogConnectionData();
    Tick();
    EXPECT_EQ(Pane(ui::ID_PANE_LOGGING), "Logging");
    Active().OnFileLogConnectionData();

    // Without an active connection its panes are empty, from the moment the last one closes.
    Close(app->m_connFrames.front());
    // The panes are cleared as soon as the last connection closes, before any tick.
    for (const int id : {ui::ID_PANE_PORT, ui::ID_PANE_BAUD_RATE, ui::ID_PANE_PORT_STATE, ui::ID_PANE_TRANSFER_MODE,
                         ui::ID_PANE_LOGGING})
        EXPECT_EQ(Pane(id), "") << id;
    // With autosave off and no connection, the panes are read again after a refresh, including the
    // autosave pane.
    Main().m_autoSave = false;
    Tick();
    EXPECT_EQ(Pane(ui::ID_PANE_PORT), "");
    EXPECT_EQ(Pane(ui::ID_PANE_PORT_STATE), "");
    EXPECT_EQ(Pane(ui::ID_PANE_AUTOSAVE), "");
}

TEST_F(MainFrameBars, TheToolbarsToolTips)
{
    QStringList tips;
    // Separators are actions too, and they carry no tooltip, so they are left out.
    for (QAction* action : Main().findChild<QToolBar*>("toolbar")->actions())
        if (!action->isSeparator())
            tips << action->toolTip();
    EXPECT_EQ(tips, (QStringList{"About", "Refresh", "Toggle Log File"}));
}

// The buttons carry the program's own 16 x 15 pictures, so nothing is looked up in an icon theme at
// start, and the toolbar looks the same on every desktop.
TEST_F(MainFrameBars, TheToolbarsButtonsShowTheProgramsOwnPictures)
{
    std::vector<QImage> shown;
    for (QAction* action : Main().findChild<QToolBar*>("toolbar")->actions())
        if (!action->isSeparator())
            shown.push_back(action->icon().pixmap(16, 15).toImage());
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 15).toImage(); };
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], picture(ui::AboutToolIcon()));
    EXPECT_EQ(shown[1], picture(ui::RefreshToolIcon()));
    EXPECT_EQ(shown[2], picture(ui::LogToolIcon()));
    EXPECT_EQ(shown[0].size(), QSize(16, 15));
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
}

TEST_F(MainFrameBars, TheLogButtonIsPressedWhileLoggingIsOnInStepWithTheMenuItem)
{
    QAction* button = LogButton();
    ASSERT_NE(button, nullptr);
    // The menu item and the toolbar button are different actions. Each must still show the logging
    // state, whichever of them changed it.
    QAction* item = Main().Action(ui::ID_FILE_LOG_CONNECTION_DATA);
    ASSERT_NE(item, button);
    // A port is opened first, since each step starts or stops logging on the open port.
    Active().OpenPort(7);

    struct Step {
        const char* what;
        std::function<void()> act;
        bool pressed;
    };
    const Step steps[] = {
        {"the button starts logging", [&] { button->trigger(); }, true},
        {"the menu item stops it", [&] { item->trigger(); }, false},
        {"the menu item starts it", [&] { item->trigger(); }, true},
        {"stopped without a command", [&] { ui_test::Link(Active()).m_wrapper.StopLogging(); Tick(); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Active().IsLogging(), step.pressed) << step.what;
        EXPECT_EQ(button->isChecked(), step.pressed) << step.what;
        EXPECT_EQ(item->isChecked(), step.pressed) << step.what;
    }
}

// With no documents folder (HOME names no absolute folder) and no log folder chosen, the menu item
// and the toolbar button each say why nothing can be logged and what to do, and neither is left
// pressed.
TEST_F(MainFrameBars, WithNoDocumentsFolderAndNoLogFolderTheLogCommandSaysWhyAndLoggingStaysOff)
{
    QAction* button = LogButton();
    ASSERT_NE(button, nullptr);
    QAction* item = Main().Action(ui::ID_FILE_LOG_CONNECTION_DATA);
    Active().OpenPort(7);
    // There is no documents folder and HOME is unset, and the log folder is cleared. No place is
    // left to write a log.
    platform::SetDocumentsFolderForTesting(std::nullopt);
    testing_support::ScopedEnvironment environment;
    environment.Unset("HOME");
    app->m_logDirectory.clear();
    // Both ways of asking must show the same message, and must leave logging off and both actions
    // unchecked. One answer is queued for each prompt, and the log folder stays empty.
    for (QAction* action : {item, button}) {
        SCOPED_TRACE(action == item ? "the menu item" : "the toolbar button");
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        action->trigger();
        Tick();
        ASSERT_FALSE(prompts.MessageTexts().empty());
        EXPECT_EQ(prompts.MessageTexts().back(),
                  "Connection data cannot be logged: there is no documents folder (HOME names no absolute folder) "
                  "and no log folder has been chosen. Logging stays off; choose a log folder with Edit > "
                  "Preferences > Choose Log directory... and log again.");
        EXPECT_FALSE(Active().IsLogging());
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(item->isChecked());
        EXPECT_EQ(app->m_logDirectory, "");
    }
    // There is exactly one message for each action: none at the tick after, and none repeated.
    EXPECT_EQ(prompts.MessageTexts().size(), 2);
}

// Two connections hold port 7: the first has it open, the second failed to open it as it was
// busy. A third has port 9 open.
TEST_F(MainFrameBars, ARemovedPortClosesEveryConnectionHoldingItAndTheListIsRefilled)
{
    CNMEAConnFrame* holder = app->m_connFrames.front();
    ChoosePort(7);
    CNMEAConnFrame* refused = NewConnection();
    // The second connection's open of port 7 is refused as busy, so it keeps port 7 closed. The
    // result is then set back to 0 so that the third connection opens port 9.
    ui_test::FakeLibrary().openResult = kPortBusy;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ChoosePort(7);
    ui_test::FakeLibrary().openResult = 0;
    CNMEAConnFrame* other = NewConnection();
    ChoosePort(9);
    Activate(holder);
    ASSERT_EQ(Colour(), ui::kPortOpen);

    // The link goes before the announcement, so the refill's scan no longer lists port 7.
    Unplug(7);
    portWatch.Announce(platform::PortChange::Removed, 7);

    for (CNMEAConnFrame* frame : {holder, refused}) {
        EXPECT_FALSE(frame->GetDocument().IsPortOpen());
        // Every connection on port 7 closes, the refused one included, but each still asks for
        // port 7. The active connection's entry for it is kept, showing it as not present.
        EXPECT_EQ(frame->GetDocument().Port(), 7) << "the port asked for is kept while it is away";
        EXPECT_EQ(frame->GetDocument().GetTitle(), kUnplugged);
        EXPECT_EQ(frame->windowTitle(), kUnplugged);
    }
    EXPECT_TRUE(other->GetDocument().IsPortOpen());
    EXPECT_EQ(other->GetDocument().GetTitle(), "COM9: ");
    EXPECT_THAT(PortEntries(), ElementsAre(0, 7, 9)) << "the kept port's entry";
    EXPECT_EQ(Bar().m_cbPort->currentText(), "COM7 (not present)");
    EXPECT_EQ(Colour(), ui::kPortInUse);
    EXPECT_EQ(Pane(ui::ID_PANE_PORT_STATE), "Close");
    EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 7 (not present)");
    EXPECT_EQ(PaneColour(ui::ID_PANE_PORT), ui::kPortInUse);

    // The list is rebuilt for the active connection. Port 9's connection keeps no absent port, so
    // port 7 leaves the list.
    Activate(other);
    EXPECT_EQ(Colour(), ui::kPortOpen);
    EXPECT_EQ(Bar().SelectedPort(), 9);
    EXPECT_THAT(PortEntries(), ElementsAre(0, 9)) << "only the active connection's kept port is listed";
    EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 9");
    EXPECT_NE(PaneColour(ui::ID_PANE_PORT), ui::kPortInUse);

    Activate(refused);
    EXPECT_EQ(Bar().m_cbPort->currentText(), "COM7 (not present)");
    EXPECT_EQ(Colour(), ui::kPortInUse);
    EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 7 (not present)");
}

// The active connection logs on port 7, which a second one holds too, refused as busy; the adapter
// is unplugged while a full disk refuses the log's last lines. The word is said once, after every
// connection on the port has followed the removal and the port box shows it gone.
TEST_F(MainFrameBars, ALogThatAnUnplugCannotWriteIsSaidOnceTheWindowHasFollowedTheRemoval)
{
    CNMEAConnFrame* refused = app->m_connFrames.front();
    // The first connection is refused port 7 as busy. The second then opens port 7 and logs on it,
    // so both hold the port when it goes.
    ui_test::FakeLibrary().openResult = kPortBusy;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ChoosePort(7);
    ui_test::FakeLibrary().openResult = 0;
    NewConnection();
    ChoosePort(7);
    Active().OnFileLogConnectionData();
    ASSERT_TRUE(Active().IsLogging());
    struct {
        int said = 0;
        std::string titles;
        std::string portBox;
    } seen;
    // The hook runs while a message is shown. It records, at that moment, the two titles and the
    // port box's text for the log failure's message only, and counts how many such messages it
    // sees.
    prompts.WhileMessagesShow([&](const QString& text) {
        if (!text.startsWith("The connection-data log "))
            return;
        ++seen.said;
        seen.titles = (refused->GetDocument().GetTitle() + " / " + Active().GetTitle()).toStdString();
        seen.portBox = Bar().m_cbPort->currentText().toStdString();
    });
    // The log's close now fails as the disk refuses its last lines. The queued Ok answers the
    // single message, which also tells where the close kept the command log's rows.
    ui_test::FakeLibrary().logFailsAtClose = true;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);  // with where the close kept the command log's rows
    Unplug(7);
    portWatch.Announce(platform::PortChange::Removed, 7);
    // Work queued on the UI thread by the removal runs now, including the deferred message. The
    // hook is cleared afterwards, so no later message reaches the local state it captures.
    uiThread.RunPending();
    prompts.WhileMessagesShow(nullptr);

    EXPECT_EQ(seen.said, 1);
    // Both connections already carried the unplugged title when the message showed, but the box
    // had not yet been refilled. So the message comes after the loop over the connections and
    // before the refill.
    EXPECT_EQ(seen.titles, (kUnplugged + " / " + kUnplugged).toStdString()) << "said inside the connections' loop";
    EXPECT_EQ(seen.portBox, "COM7 (not present)") << "said before the port box was refilled";
    EXPECT_FALSE(Active().IsLogging());
}

// A log that a full disk refuses at the close a port or rate choice asks for is said once the bar and
// the status panes show the connection the choice made, not the one it closed.
TEST_F(MainFrameBars, ALogThatAChoiceInTheBarCannotWriteIsSaidOnceTheBarShowsThePortReopened)
{
    const struct {
        const char* name;
        std::function<void()> choose;
        const char* rate;
    } cases[] = {
        {"another port", [&] { ChoosePort(9); }, "115200"},
        {"another rate", [&] { ChooseBaud(57600); }, "57600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on port 7 at 115200 with logging on. The second case reopens port 7
        // from port 9, where the first case left it.
        ChooseBaud(115200);
        ChoosePort(7);
        Active().OnFileLogConnectionData();
        ASSERT_TRUE(Active().IsLogging());
        struct {
            int said = 0;
            QColor colour;
            std::string state;
            std::string rate;
        } seen;
        prompts.WhileMessagesShow([&](const QString& text) {
            if (!text.startsWith("The connection-data log "))
                return;
            ++seen.said;
            seen.colour = Colour();
            seen.state = Pane(ui::ID_PANE_PORT_STATE).toStdString();
            seen.rate = Pane(ui::ID_PANE_BAUD_RATE).toStdString();
        });
        ui_test::FakeLibrary().logFailsAtClose = true;
        prompts.AnswerMessage(ui::PromptAnswer::Ok);  // with where the close kept the command log's rows
        c.choose();
        // The failure is turned off again straight after the choice, so the next case's setup
        // closes and reopens without failing.
        ui_test::FakeLibrary().logFailsAtClose = false;
        prompts.WhileMessagesShow(nullptr);

        EXPECT_EQ(seen.said, 1);
        // When the message shows, the bar and the panes already describe the port the choice
        // reopened: green, "Open", and the chosen rate.
        EXPECT_EQ(seen.colour, ui::kPortOpen) << "said while the box showed the port closed";
        EXPECT_EQ(seen.state, "Open");
        EXPECT_EQ(seen.rate, c.rate);
    }
}

// The empty entry chosen while a full disk refuses the log's last lines: the log's failure and where
// the command log's rows went are one message, and while it shows the window shows the port closed.
TEST_F(MainFrameBars, ALogFailureMetAtTheEmptyEntrysCloseIsSaidOnceWhileTheWindowShowsThePortClosed)
{
    CNMEAConnFrame* frame = app->m_connFrames.front();
    // The frame is shown, so the Hardware Config page and its Apply button are laid out and can be
    // seen.
    frame->showMaximized();
    ChoosePort(7);
    Active().OnFileLogConnectionData();
    ASSERT_TRUE(Active().IsLogging());
    frame->Pane(ui::Column::Left).setCurrentWidget(frame->FindView(ui::ViewKind::HardwareConfig));
    // This is true while an Apply button that is visible in the frame and enabled exists, which is
    // the case while a port is open and Hardware Config is shown.
    const auto applyShown = [&] {
        for (const QPushButton* button : frame->findChildren<QPushButton*>())
            if (button->text() == "Apply" && button->isVisibleTo(frame) && button->isEnabled())
                return true;
        return false;
    };
    ASSERT_EQ(Main().windowTitle(), ui::ProgramCaption() + " - [COM7: ]");
    ASSERT_TRUE(applyShown());
    struct {
        QStringList said;
        std::string title;
        QStringList tabs;
        bool apply = false;
    } seen;
    // Every message shown is recorded. With each one, the main window's title, the tab names of
    // both columns, and whether Apply is offered are taken as they are while the message shows.
    prompts.WhileMessagesShow([&](const QString& text) {
        seen.said << text;
        seen.title = Main().windowTitle().toStdString();
        seen.tabs.clear();
        for (const ui::Column column : {ui::Column::Left, ui::Column::Right})
            for (int i = 0; i < frame->Pane(column).count(); ++i)
                seen.tabs << frame->Pane(column).tabText(i);
        seen.apply = applyShown();
    });
    ui_test::FakeLibrary().logFailsAtClose = true;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ChoosePort(0);
    ui_test::FakeLibrary().logFailsAtClose = false;
    prompts.WhileMessagesShow(nullptr);

    // The log's failure and the command log's new place come in one message, not two.
    ASSERT_EQ(seen.said.size(), 1) << seen.said.join("\n").toStdString();
    EXPECT_TRUE(seen.said.front().startsWith("The connection-data log "));
    EXPECT_TRUE(seen.said.front().contains(" cannot be written: No space left on device. Connection-data logging "
                                           "is now off. The command log's rows are in "));
    // While the message shows, the window already shows no port. The title reads NOT SELECTED, the
    // Network View and Hardware Config tabs are gone, and so is Apply.
    EXPECT_EQ(seen.title, (ui::ProgramCaption() + " - [NOT SELECTED]").toStdString());
    EXPECT_FALSE(seen.tabs.contains("Network View")) << seen.tabs.join(", ").toStdString();
    EXPECT_FALSE(seen.tabs.contains("Hardware Config")) << seen.tabs.join(", ").toStdString();
    EXPECT_FALSE(seen.apply);
    EXPECT_EQ(Bar().m_cbPort->currentText(), " - NOT SELECTED - ");
}

// A port found not present, away at its removal or refused as such, is shown as itself until it is
// back; then it is listed as present, closed, and choosing it reopens it.
TEST_F(MainFrameBars, AKeptPortThatIsNotPresentShowsAsSuchUntilItIsBackAndIsChosenAgain)
{
    struct Case {
        const char* name;
        std::function<void()> away;
    };
    // The device is unplugged and the watch announces it. The scan no longer lists port 7.
    const auto unplug = [&] {
        Unplug(7);
        portWatch.Announce(platform::PortChange::Removed, 7);
    };
    // A new rate, whose reopen the library refuses as not present.
    const auto refuse = [&] {
        // The refusal is set for port 7 and cleared once the new rate has been chosen, so the
        // reopen later in the case succeeds.
        ui_test::FakeLibrary().openResultOf[7] = kPortMissing;
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        ChooseBaud(57600);
        ui_test::FakeLibrary().openResultOf.clear();
    };
    const Case cases[] = {
        {"unplugged", unplug},
        {"refused as not present, the scan still listing it", refuse},
        {"refused as not present, then gone from the scan",
         [&] {
             // The refusal comes first and the unplug after it, so the port is already closed as
             // not present when the scan loses it.
             refuse();
             unplug();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNMEAConnFrame* frame = NewConnection();
        ChoosePort(7);
        ASSERT_EQ(Colour(), ui::kPortOpen);
        c.away();
        ASSERT_FALSE(Active().IsPortOpen());
        // After a tick, every way away must look the same: port 7 still chosen, shown as not
        // present, red, with the pane saying so too.
        Tick();
        EXPECT_EQ(Bar().SelectedPort(), 7);
        EXPECT_EQ(Bar().m_cbPort->currentText(), "COM7 (not present)");
        EXPECT_EQ(Colour(), ui::kPortInUse);
        EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 7 (not present)");
        EXPECT_EQ(PaneColour(ui::ID_PANE_PORT), ui::kPortInUse);

        // Back: the watch tells of it, unless it never saw it go.
        if (!app->m_portList.HasPort(7)) {
            // The link was removed by the unplug, so it can be made again here.
            Plug(7);
            portWatch.Announce(platform::PortChange::Arrived, 7);
            Tick();
            // On its return the port is kept and listed as present again. It stays closed (yellow)
            // until it is chosen.
            EXPECT_EQ(Active().Port(), 7);
            EXPECT_EQ(Bar().SelectedPort(), 7);
            EXPECT_EQ(Bar().m_cbPort->currentText(), "COM7: ");
            EXPECT_EQ(Colour(), ui::kPortNotOpen);
            EXPECT_EQ(Pane(ui::ID_PANE_PORT), "COM 7");
            EXPECT_NE(PaneColour(ui::ID_PANE_PORT), ui::kPortInUse);
        }

        // Choosing it opens it again, and the list is back to 0, 7, 9.
        ChoosePort(7);
        EXPECT_TRUE(Active().IsPortOpen());
        EXPECT_EQ(Colour(), ui::kPortOpen);
        EXPECT_THAT(PortEntries(), ElementsAre(0, 7, 9));
        // The case's own connection is closed, so the next case starts on a new one.
        Close(frame);
    }
}

TEST_F(MainFrameBars, AnArrivalRefillsTheListAndKeepsTheChoice)
{
    ChoosePort(9);
    Plug(3);
    // The refill sorts the new port in by number, and the connection on port 9 keeps its choice
    // and stays open.
    portWatch.Announce(platform::PortChange::Arrived, 3);
    EXPECT_THAT(PortEntries(), ElementsAre(0, 3, 7, 9));
    EXPECT_EQ(Bar().SelectedPort(), 9);
    EXPECT_EQ(Colour(), ui::kPortOpen);
    EXPECT_TRUE(Active().IsPortOpen());
}

TEST_F(MainFrameBars, ARemovalWithoutAPortNumberClosesNothingButRefillsTheList)
{
    ChoosePort(7);
    Unplug(9);
    // A removal that names no port closes no connection. The refill's scan still drops port 9,
    // whose link is gone.
    portWatch.Announce(platform::PortChange::Removed, 0);
    EXPECT_TRUE(Active().IsPortOpen());
    EXPECT_THAT(PortEntries(), ElementsAre(0, 7));
    EXPECT_EQ(Colour(), ui::kPortOpen);
}

}  // namespace
