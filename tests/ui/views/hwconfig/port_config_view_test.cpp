// The "Port Config" boxes of the hardware configuration view: what the boxes show for reported and
// picked values, what Apply queues and keeps in "Session-only", the temporary P-code set again
// without a loop.
#include "ui/views/hwconfig/hardware_config_view.h"

#include "link/commands/controller.h"
#include "link/commands/gateway_requests.h"
#include "resources/strings/string_table.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/gateway_reports.h"
#include "tests/ui/support/port_config_calls.h"
#include "tests/ui/support/wheel.h"
#include "tests/ui/support/doc_link.h"
#include "ui/common/settings_keys.h"
#include "ui/document/conn_doc.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Model id given to the link's device before the view is created.
constexpr int32_t kNmea2000Gateway = 14;

using port_config_test::Choose;
using port_config_test::ChooseRate;
using port_config_test::Describe;
using port_config_test::FillGatewayCommands;

// Collects each item text of a combo box in item order, so a box's whole item list compares with
// one EXPECT_EQ.
std::vector<std::string> ItemTexts(const QComboBox& box)
{
    std::vector<std::string> texts;
    for (int i = 0; i < box.count(); ++i)
        texts.push_back(box.itemText(i).toStdString());
    return texts;
}

// Fills the fake library with the gateway commands, creates the document on it and sets the device
// model. Only then does it build the view and run OnInitialUpdate, so the boxes are filled before
// any test runs.
class PortConfigViewTest : public ui_test::DocFixture {
protected:
    PortConfigViewTest()
    {
        FillGatewayCommands(*library);
        MakeServices();
        doc = CNMEAConnDoc::Create(*services, library.get());
        ui_test::Link(*doc).m_device.m_modelId = kNmea2000Gateway;
        view = new CHardwareConfigView(*doc);
        view->OnInitialUpdate();
    }
    ~PortConfigViewTest() override
    {
        // The queue is cancelled before the view is deleted, so no command left by a test is still
        // waiting when the view goes.
        doc->CancelQueue();
        delete view;
    }

    // Fires the same events a gateway report would, port rate first, then hardware rate.
    void ReportRates(int port, int hardware)
    {
        doc->Events().PortBaudReceived.Fire(port);
        doc->Events().HardwareBaudReceived.Fire(hardware);
    }
    void ReportPCode(int value) { doc->Events().PortPCodeReceived.Fire(value); }
    std::string SessionOnly() const { return ui::settings::ReadText(ui::settings::kSessionOnly).value_or("<none>"); }
    // Queued commands as their descriptions, for example "Set Port Baudrate 38400".
    std::vector<std::string> Queue() const { return Describe(doc->QueuedCommands()); }
    // Runs the queue: every set-P-code command the gateway gets is answered with the value.
    void RunQueueAnswering(int pCode)
    {
        // The loop is capped at 400 controller ticks, so a plan that keeps queueing ends the test
        // instead of hanging. A new call is spotted by the growth of the fake library's call
        // count. Only a new SetPortPCodes call is answered, with pCode as the gateway's report.
        for (int tick = 0; tick < 400 && (doc->RunningCommand() || !doc->QueuedCommands().empty());
             ++tick) {
            const size_t before = ui_test::FakeLibrary().calls.size();
            uiThread.Advance(kControllerTickMs);
            if (ui_test::FakeLibrary().calls.size() > before &&
                ui_test::FakeLibrary().calls.back().starts_with("SetPortPCodes"))
                ReportPCode(pCode);
        }
    }
    // Counts all SetPortPCodes calls recorded so far, so the count only grows within a test.
    size_t SetPCodesSent() const
    {
        return std::count_if(ui_test::FakeLibrary().calls.begin(), ui_test::FakeLibrary().calls.end(),
                             [](const std::string& call) { return call.starts_with("SetPortPCodes"); });
    }

    std::unique_ptr<CNMEAConnDoc> doc;
    CHardwareConfigView* view = nullptr;
};

// Item 0 is the not-selected entry; the rest follow the service's rate list in order.
const std::vector<std::string> kBaudItems = {" - NOT SELECTED - ", "4800",  "9600",   "19200",
                                             "38400",              "57600", "115200", "230400"};

}  // namespace

TEST_F(PortConfigViewTest, TheBoxesStartWithTheirItemsAndNothingSelected)
{
    EXPECT_EQ(ItemTexts(*view->m_portBaudBox), kBaudItems);
    EXPECT_EQ(ItemTexts(*view->m_hardwareBaudBox), kBaudItems);
    for (int i = 0; i < view->m_portBaudBox->count(); ++i)
        EXPECT_EQ(view->m_portBaudBox->itemData(i).toInt(), i == 0 ? 0 : services->m_portList.baudRates[i - 1]);
    EXPECT_EQ(view->m_portBaudBox->currentIndex(), 0);
    EXPECT_EQ(view->m_hardwareBaudBox->currentIndex(), 0);
    EXPECT_TRUE(view->m_portBaudBox->isEnabled());
    EXPECT_FALSE(view->m_hardwareBaudBox->isEnabled());
    EXPECT_THAT(ItemTexts(*view->m_pCodeBox),
                ElementsAre("- NOT SELECTED -", "QMV P-codes permanently disabled", "QMV P-codes permanently enabled",
                            "QMV P-codes temporarily active for Keelsight"));
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 0);
    EXPECT_FALSE(view->m_pCodeBox->isEnabled());
}

TEST_F(PortConfigViewTest, ReportedRatesSelectTheirItemsAndARateOutsideTheListShowsNotSelected)
{
    struct Case {
        int port;
        int hardware;
        std::string portShown;
        std::string hardwareShown;
    };
    // 14400 and 460800 are not in the list, so their box shows the not-selected item. The reported
    // value is still stored in the port settings.
    for (const Case& c : {Case{115200, 4800, "115200", "4800"}, Case{38400, 14400, "38400", " - NOT SELECTED - "},
                          Case{460800, 230400, " - NOT SELECTED - ", "230400"}}) {
        ReportRates(c.port, c.hardware);
        EXPECT_EQ(view->m_portBaudBox->currentText().toStdString(), c.portShown);
        EXPECT_EQ(view->m_hardwareBaudBox->currentText().toStdString(), c.hardwareShown);
        EXPECT_EQ(ItemTexts(*view->m_portBaudBox), kBaudItems) << "refilled, not added to";
        EXPECT_EQ(view->Port().m_currentPortBaud, c.port);
        EXPECT_EQ(view->Port().m_desiredHardwareBaud, c.hardware);
    }
    EXPECT_TRUE(Queue().empty()) << "reports and the refills they cause send nothing";
}

TEST_F(PortConfigViewTest, ApplyQueuesTheRateAndPCodeRequestsThatTheChoicesCall)
{
    struct Case {
        const char* what;
        int reportedPort;
        int reportedHardware;
        int pickedRate;    // item data of the port box's pick, -1 for none
        int pickedPCode;   // item of the P-code box's pick, -1 for none
        std::vector<std::string> queued;
    };
    // Worked example: with port 38400 and hardware 4800 reported, picking 38400 sends only the
    // hardware rate. P-code items 1 to 3 send codes 0 to 2, so item 2 sends "Set Port P Code 1"
    // and item 3 sends code 2.
    const Case cases[] = {
        {"nothing picked sends nothing", 115200, 115200, -1, -1, {}},
        {"the same rate sends nothing", 115200, 115200, 115200, -1, {}},
        {"not selected changes nothing", 115200, 115200, 0, -1, {}},
        {"a new rate: hardware, then port with the same rate", 115200, 115200, 38400, -1,
         {"Set Hardware Baudrate 38400", "Set Port Baudrate 38400"}},
        {"the port rate already there, the hardware one not", 38400, 4800, 38400, -1, {"Set Hardware Baudrate 38400"}},
        {"a P-code", 115200, 115200, -1, 2, {"Set Port P Code 1"}},
        {"a rate and the temporary P-code", 9600, 9600, 57600, 3,
         {"Set Hardware Baudrate 57600", "Set Port Baudrate 57600", "Set Port P Code 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second cancel drops whatever Refresh queued, so Queue() shows only what Apply adds.
        doc->CancelQueue();
        view->Refresh();
        doc->CancelQueue();
        ReportRates(c.reportedPort, c.reportedHardware);
        if (c.pickedRate >= 0)
            ChooseRate(*view->m_portBaudBox, c.pickedRate);
        if (c.pickedPCode >= 0)
            Choose(*view->m_pCodeBox, c.pickedPCode);
        // A pick of 0 is the not-selected item, so the hardware box follow check is made only for
        // a real rate.
        if (c.pickedRate > 0) {
            EXPECT_EQ(view->m_hardwareBaudBox->currentData().toInt(), c.pickedRate) << "the hardware box follows";
        }
        view->OnApply();
        EXPECT_EQ(Queue(), c.queued);
        // The second Apply appends the same commands again, which doubles the queue length.
        view->OnApply();
        EXPECT_EQ(Queue().size(), 2 * c.queued.size()) << "until the gateway reports, Apply sends it all again";
    }
    EXPECT_FALSE(view->TrafficWatchDog().m_enabled) << "nothing has been accepted yet";
}

TEST_F(PortConfigViewTest, SessionOnlyKeepsWholeTokensOfTheGatewaysSetTemporarily)
{
    struct Case {
        const char* what;
        std::optional<std::string> before;
        int32_t deviceId;
        int pickedPCode;
        std::string after;
    };
    // Session-only holds lowercase hex device ids, each followed by a space. Picking item 3 adds
    // the device and any other pick removes it. Matching is by whole token: removing 0x1 from "21
    // 1 121 " gives "21 121 ".
    const Case cases[] = {
        {"a missing value reads as empty", std::nullopt, 0x1, 3, "1 "},
        {"0x1 beside 0x21 is added", "21 ", 0x1, 3, "21 1 "},
        {"0x21 already listed stays once", "1 21 ", 0x21, 3, "1 21 "},
        {"0x1 removed, 0x21 and 0x121 untouched", "21 1 121 ", 0x1, 1, "21 121 "},
        {"one of several removed", "a 12ab c0ffee ", 0x12AB, 2, "a c0ffee "},
        {"an unlisted gateway leaves the text", "21 ", 0x1, 2, "21 "},
        {"the last one removed leaves the empty text", "c0ffee ", 0xC0FFEE, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The nullopt case deletes the key so a missing value is read.
        if (c.before)
            ui::settings::WriteText(ui::settings::kSessionOnly, *c.before);
        else
            ui::settings::Delete(ui::settings::kSessionOnly);
        ui_test::Link(*doc).m_device.m_deviceId = c.deviceId;
        Choose(*view->m_pCodeBox, c.pickedPCode);
        // Applying twice checks that adding or removing the same id again leaves the text
        // unchanged.
        view->OnApply();
        view->OnApply();
        EXPECT_EQ(SessionOnly(), c.after);
        // Each case starts from an empty queue.
        doc->CancelQueue();
    }
}

TEST_F(PortConfigViewTest, APCodeReportSelectsTheValueAndOnlyAListedGatewayIsSetAgain)
{
    // Device 0x1 is not in "21 ", so a report only moves the box and queues nothing.
    ui_test::Link(*doc).m_device.m_deviceId = 0x1;
    ui::settings::WriteText(ui::settings::kSessionOnly, "21 ");
    ReportPCode(1);
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 2);
    EXPECT_TRUE(Queue().empty()) << "0x1 is not 0x21";
    EXPECT_EQ(view->Port().m_currentPCode, -1);
    view->OnApply();
    EXPECT_TRUE(Queue().empty()) << "nothing picked, nothing sent";

    // Now listed: a report of 0 queues the temporary code 2. A later report while that waits
    // queues no second one, and a report of 2 is taken as both current and desired.
    ui::settings::WriteText(ui::settings::kSessionOnly, "21 1 ");
    ReportPCode(0);
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 1) << "what the gateway holds, not what is wanted";
    EXPECT_THAT(Queue(), ElementsAre("Set Port P Code 2"));
    ReportPCode(1);
    EXPECT_THAT(Queue(), ElementsAre("Set Port P Code 2")) << "one already waits";
    ReportPCode(2);
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 3) << "confirmed";
    EXPECT_EQ(view->Port().m_currentPCode, 2);
    EXPECT_EQ(view->Port().m_desiredPCode, 2);
}

TEST_F(PortConfigViewTest, AGatewayThatNeverHoldsTheTemporaryPCodeIsSetOncePerReportWithoutALoop)
{
    // This id is kept as the token "c0ffee ".
    ui_test::Link(*doc).m_device.m_deviceId = 0xC0FFEE;
    Choose(*view->m_pCodeBox, 3);
    view->OnApply();
    EXPECT_EQ(SessionOnly(), "c0ffee ");
    // The gateway answers 1 instead of 2; that answer to its own set sends nothing more, so the
    // count stays at 1.
    RunQueueAnswering(1);
    EXPECT_EQ(SetPCodesSent(), 1u) << "its own answer sets nothing again";
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 2) << "shown as the gateway reports it";

    // Each fresh report of 0 sends exactly one more set, giving totals of 2, 3 and 4.
    for (int report = 1; report <= 3; ++report) {
        ReportPCode(0);
        RunQueueAnswering(0);
        EXPECT_EQ(SetPCodesSent(), 1u + report);
    }
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 1);
    // The last call sent the temporary code 2.
    EXPECT_EQ(ui_test::FakeLibrary().calls.back(), "SetPortPCodes 255 2");

    // The fifth set is answered with 2 and the box shows item 3. The following report of 2 sends
    // nothing, so the count stays at 5.
    ReportPCode(0);
    RunQueueAnswering(2);
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 3);
    ReportPCode(2);
    RunQueueAnswering(2);
    EXPECT_EQ(SetPCodesSent(), 5u) << "a confirmed P-code is left alone";
}

TEST_F(PortConfigViewTest, RefreshForgetsEveryValue)
{
    ReportRates(38400, 38400);
    ChooseRate(*view->m_portBaudBox, 9600);
    Choose(*view->m_pCodeBox, 2);
    // Refresh clears the boxes and sets the rates to 0 and the P-codes to -1, which the view uses
    // for unknown.
    view->Refresh();
    EXPECT_EQ(view->m_portBaudBox->currentIndex(), 0);
    EXPECT_EQ(view->m_hardwareBaudBox->currentIndex(), 0);
    const PortSettings& p = view->Port();
    EXPECT_EQ(std::vector<int32_t>({p.m_currentPortBaud, p.m_desiredPortBaud, p.m_currentHardwareBaud,
                                    p.m_desiredHardwareBaud, p.m_currentPCode, p.m_desiredPCode}),
              std::vector<int32_t>({0, 0, 0, 0, -1, -1}));
}

TEST_F(PortConfigViewTest, TheWheelChangesNoBoxOfThePageWithoutTheFocus)
{
    ReportRates(115200, 4800);
    ReportPCode(1);
    view->resize(900, 700);
    view->show();
    const int desiredBefore = view->Port().m_desiredPortBaud;
    // Each box is enabled first, so a disabled box cannot be the reason the wheel changes nothing.
    for (QComboBox* box : {view->m_portBaudBox, view->m_hardwareBaudBox, view->m_pCodeBox}) {
        SCOPED_TRACE(box->currentText().toStdString());
        box->setEnabled(true);
        const int before = box->currentIndex();
        ASSERT_FALSE(box->hasFocus());
        ui_test::TurnWheel(*box, ui_test::kWheelNotchDown);
        ui_test::TurnWheel(*box, ui_test::kWheelNotchDown);
        EXPECT_EQ(box->currentIndex(), before);
    }
    EXPECT_EQ(view->Port().m_desiredPortBaud, desiredBefore);

    // Focus arrives through the window system, so the window is activated and the test waits until
    // the box really has focus.
    view->m_portBaudBox->setFocus();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->m_portBaudBox->hasFocus(); }));
    ui_test::TurnWheel(*view->m_portBaudBox, ui_test::kWheelNotchDown);
    // From 115200, one notch down moves to the next item, 230400.
    EXPECT_EQ(view->m_portBaudBox->currentText().toStdString(), "230400") << "a box with the focus takes it";
}
