/*
 * Tests the NMEA connection document against the fixture's fake comms library, fake prompt service
 * and user-interface thread, which the tests pump by hand. Each test builds the document through
 * its factory, usually opens the simulated port 7, and then drives it through port choices, rate
 * changes, posted callback batches, gateway reports, logging and saving. The checks cover titles,
 * pane texts, queued commands, message boxes and the opened/closed events the fixture records.
 * Describe turns queued commands into short labels so that a whole queue compares as one list of
 * strings. The fixture connects its two event handlers when it is built and disconnects them
 * whenever the document is destroyed or replaced.
 */
#include "link/commands/gateway_requests.h"
#include "link/commands/n2k_requests.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/gateway_reports.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/document/log_name.h"
#include "zcomms_errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Maps each command kind the document queues to a stable label; dynamic_cast picks the kind.
// Anything unmatched falls through to "other", including a data request whose code is not in the
// switch. For example, a CCoffeeBreak whose m_delay is 100 reads "pause 100".
std::string Describe(Command& command)
{
    if (auto* pause = dynamic_cast<CCoffeeBreak*>(&command))
        return "pause " + std::to_string(pause->m_delay);
    // OPERATING_MODE_NONE is shown as the query "mode?". Any other mode shows its numeric value,
    // so the tests below see OnTransferNormal's request as "mode 1" and the receive-all request as
    // "mode 2".
    if (auto* mode = dynamic_cast<COperatingMode*>(&command))
        return mode->m_mode == OPERATING_MODE_NONE ? "mode?" : "mode " + std::to_string(mode->m_mode);
    // Gateway updates carry no address, so their labels are fixed. The three requests aimed at
    // another node include their destination, which lets the claim test tell the gateway's records
    // from another device's.
    if (auto* request = dynamic_cast<CN2KDataRequest*>(&command)) {
        switch (request->m_code) {
        case N2KDataRequest_e::UpdateCANName: return "gateway NAME";
        case N2KDataRequest_e::UpdateProductInfo: return "gateway product";
        case N2KDataRequest_e::UpdateConfigInfo1: return "gateway config 1";
        case N2KDataRequest_e::UpdateConfigInfo2: return "gateway config 2";
        case N2KDataRequest_e::UpdateConfigInfo3: return "gateway config 3";
        case N2KDataRequest_e::RequestAddressClaim: return "claim to " + std::to_string(request->m_destination);
        case N2KDataRequest_e::RequestProductInfo: return "product of " + std::to_string(request->m_destination);
        case N2KDataRequest_e::RequestConfigInfo: return "config of " + std::to_string(request->m_destination);
        }
    }
    return "other";
}

// Lists port 7 as a simulated gateway before the document is created, so opening 7 titles it
// "COM7: Simulated gateway". The document's opened and closed events are appended to events in the
// order they fire.
class ConnDoc : public ui_test::DocFixture {
protected:
    ConnDoc()
    {
        MakeServices();
        services->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        // Create can return null (see the first test); this fixture assumes it succeeds with the
        // fake library.
        doc = CNMEAConnDoc::Create(*services, library.get());
        doc->Events().PortOpened.Connect(&onOpened);
        doc->Events().PortClosed.Connect(&onClosed);
    }
    // The handlers are members declared after doc, so they are destroyed before it; disconnecting
    // here keeps the document's events from holding pointers to them during its teardown.
    ~ConnDoc() override
    {
        doc->Events().PortOpened.Disconnect(&onOpened);
        doc->Events().PortClosed.Disconnect(&onClosed);
    }

    std::vector<std::string> Queue() const
    {
        // Snapshot of the pending commands, front first, as Describe labels.
        return ui_test::DescribeQueue(doc->QueuedCommands(), [](Command& command) { return Describe(command); });
    }
    // Empties the queue so that a test sees only what a later action queues.
    void ClearQueue() { doc->CancelQueue(); }
    // Fires an operating-mode report from the gateway object as if it had been received; the model
    // id picks the gateway family that the document's policy follows.
    void Report(int32_t modelId, OperatingMode_e mode)
    {
        ui_test::ReportOperatingMode(ui_test::Link(*doc).m_device, modelId, mode);
    }

    std::unique_ptr<CNMEAConnDoc> doc;
    std::vector<std::string> events;
    // Reading the title inside the handler shows that the title is already set when PortOpened
    // fires.
    boost::function<int()> onOpened = [this] {
        events.push_back("opened " + doc->GetTitle().toStdString());
        return 0;
    };
    boost::function<int()> onClosed = [this] {
        events.push_back("closed");
        return 0;
    };
};

// Model ids the tests report to make the gateway count as family 2 or family 1; the policy and the
// transfer commands depend on the family.
constexpr int32_t kFamily2Model = 14;
constexpr int32_t kFamily1Model = 7;

// Create returns null, not a half-made document, both when registering the decode callback returns
// non-zero and when the library file cannot be loaded.
TEST_F(ConnDoc, NoDocumentWhenTheLibraryRefusesACallbackOrIsMissing)
{
    ui_test::FakeLibrary().decodeCallbackResult = -1139;
    EXPECT_EQ(CNMEAConnDoc::Create(*services, library.get()), nullptr);
    CDllLoadZComms missing("libKeelsightNoSuchLibrary.so");
    EXPECT_EQ(CNMEAConnDoc::Create(*services, &missing), nullptr);
}

// Before any choice, the title is the default and Port() is 0. Opening sets the title from the
// port list before PortOpened fires, queues a pause of 100 followed by a mode query, and enables
// the controller's tick timer.
TEST_F(ConnDoc, OpeningAPortTitlesItThenFiresOpenedAndQueuesThePauseAndTheModeQuery)
{
    EXPECT_EQ(doc->GetTitle(), "NMEA Connection");
    EXPECT_EQ(doc->Port(), 0);
    doc->OpenPort(7);
    EXPECT_THAT(events, ElementsAre("opened COM7: Simulated gateway"));
    EXPECT_THAT(Queue(), ElementsAre("pause 100", "mode?"));
    EXPECT_TRUE(ui_test::Link(*doc).m_controller.m_tickTimer.m_enabled);
    EXPECT_EQ(doc->PanePortText(), "COM 7");
    EXPECT_EQ(doc->PanePortStateText(), "Open");
}

// Opening while already open closes first, which empties the message stores and cancels the first
// opening's commands, so the queue again holds one pause and one query. Port 0 is the empty entry:
// it closes the port, titles the document "NOT SELECTED", queues nothing and leaves the port pane
// blank.
TEST_F(ConnDoc, ReopeningClosesFirstAndEmptiesTheStoresWhileTheEmptyEntryTitlesNotSelected)
{
    doc->OpenPort(7);
    N2KMsg_s message{};
    message.pgn = 127250;
    // One received PGN fills the N2K store so that its emptying at the reopen can be seen.
    ui_test::Link(*doc).m_device.m_decodeEvents.N2KRx.Fire(message);
    ASSERT_EQ(doc->N2KMessages().entries.size(), 1u);
    events.clear();
    doc->OpenPort(7);
    EXPECT_THAT(events, ElementsAre("closed", "opened COM7: Simulated gateway"));
    EXPECT_TRUE(doc->N2KMessages().entries.empty());
    EXPECT_THAT(Queue(), ElementsAre("pause 100", "mode?"));  // the close cancelled the first opening's

    events.clear();
    doc->OpenPort(0);
    EXPECT_THAT(events, ElementsAre("closed"));
    EXPECT_EQ(doc->GetTitle(), "NOT SELECTED");
    EXPECT_THAT(Queue(), IsEmpty());
    EXPECT_EQ(doc->PanePortText(), " ");
    EXPECT_EQ(doc->PanePortStateText(), "Close");
}

// For every open error the document keeps the chosen port and the default title, shows exactly one
// box, marks the port refused and fires PortRefused after the box. Only ERR_COMMS_PORT_NOT_EXIST
// also marks the port missing and fires PortMissing before PortRefused.
TEST_F(ConnDoc, EveryFailedOpenIsSaidWithItsCauseAndKeepsTheTitleAndThePort)
{
    struct Case {
        int code;
        const char* text;
    };
    // Errors from the library end with the library's own text and its code in brackets after the
    // rate. A busy port and an absent port get their own wording instead.
    const Case cases[] = {
        {ERR_COMMS_PORT_CANNOT_OPEN, "COM port 7 already open. Please select a different port."},
        {ERR_COMMS_PORT_NOT_EXIST, "COM port 7 is not present: it is unplugged, or its device is gone. Plug it in and "
                                   "choose it again, or select a different port."},
        {ERR_COMMS_SET_DCB, "COM port 7 cannot be opened at 115200 bit/s: Comms Library Can't Set DCB! [-1179]"},
        {ERR_COMMS_BAUD_INVALID,
         "COM port 7 cannot be opened at 115200 bit/s: Comms Library Port Baud rate invalid! [-1173]"},
        {ERR_COMMS_THREAD_START,
         "COM port 7 cannot be opened at 115200 bit/s: Comms Library Failed To Start Thread! [-1195]"},
        {-1139, "COM port 7 cannot be opened at 115200 bit/s: Comms Library Decode No Definition! [-1139]"},
    };
    std::vector<std::string> said;
    boost::function<int()> onMissing = [&] {
        said.push_back("missing");
        return 0;
    };
    boost::function<int()> onRefused = [&] {
        // Counting boxes when PortRefused fires shows whether this case's box came before the
        // signal.
        said.push_back("refused after " + std::to_string(prompts.AllShown().size()) + " boxes");
        return 0;
    };
    doc->PortMissing.Connect(&onMissing);
    doc->PortRefused.Connect(&onRefused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Boxes accumulate across cases, so each case is measured from the count it started with.
        const std::size_t shownBefore = prompts.AllShown().size();
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        events.clear();
        said.clear();
        ui_test::FakeLibrary().openResult = c.code;
        doc->OpenPort(7);
        EXPECT_THAT(events, IsEmpty());
        EXPECT_EQ(doc->GetTitle(), "NMEA Connection");
        EXPECT_EQ(doc->Port(), 7);
        EXPECT_EQ(doc->PanePortStateText(), "Close");
        EXPECT_TRUE(doc->IsPortRefused());
        EXPECT_EQ(doc->IsPortMissing(), c.code == ERR_COMMS_PORT_NOT_EXIST);
        ASSERT_EQ(prompts.AllShown().size() - shownBefore, 1u);
        EXPECT_EQ(prompts.AllShown().back().text, c.text);
        EXPECT_EQ(prompts.AllShown().back().caption, "Keelsight");
        // shownBefore + 1 means the refusal was signalled after this case's single box. For the
        // first case, 0 boxes before gives "refused after 1 boxes".
        const std::string refused = "refused after " + std::to_string(shownBefore + 1) + " boxes";
        if (c.code == ERR_COMMS_PORT_NOT_EXIST)
            EXPECT_THAT(said, ElementsAre("missing", refused));
        else
            EXPECT_THAT(said, ElementsAre(refused));
    }
    doc->PortMissing.Disconnect(&onMissing);
    doc->PortRefused.Disconnect(&onRefused);
}

// An access-denied error gets its own guidance text instead of the busy-port wording. As with the
// other errors, the default title and the chosen port are kept.
TEST_F(ConnDoc, APortTheUserMayNotOpenIsSaidToBeForbiddenNotBusy)
{
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    const std::size_t shownBefore = prompts.AllShown().size();
    ui_test::FakeLibrary().openResult = ERR_COMMS_PORT_ACCESS_DENIED;
    doc->OpenPort(7);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(doc->GetTitle(), "NMEA Connection");
    EXPECT_EQ(doc->Port(), 7);
    ASSERT_EQ(prompts.AllShown().size() - shownBefore, 1u);
    EXPECT_EQ(prompts.AllShown().back().text,
              "You do not have the right to open COM port 7. Ask for access to its device (on Linux, "
              "membership of the group that owns it, often \"dialout\"), or select a different port.");
    EXPECT_EQ(prompts.AllShown().back().caption, "Keelsight");
}

// With no port open, a new rate is only stored and shown in the pane. With a port open, it closes
// and reopens, and the fake library's call log shows one open at the new rate.
TEST_F(ConnDoc, ABaudChangeOfAClosedPortOnlyStoresTheRateAndOfAnOpenOneReopensAtIt)
{
    doc->SetBaudRate(38400);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(doc->PaneBaudRateText(), "38400");
    doc->OpenPort(7);
    events.clear();
    ui_test::FakeLibrary().calls.clear();
    doc->SetBaudRate(9600);
    EXPECT_THAT(events, ElementsAre("closed", "opened COM7: Simulated gateway"));
    EXPECT_THAT(ui_test::FakeLibrary().calls, ElementsAre("Open 7 9600"));
}

// A reopen refused at a new rate leaves the port closed with nothing queued, names that rate in
// the box and keeps it in the pane. Choosing a rate again while closed only stores it and clears
// the refusal. The empty entry then clears a missing-port refusal too.
TEST_F(ConnDoc, ARefusedReopenAtANewRateIsSaidWithThatRateAndTheNextChoiceClearsIt)
{
    doc->OpenPort(7);
    events.clear();
    ui_test::FakeLibrary().openResult = ERR_COMMS_BAUD_INVALID;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->SetBaudRate(4800);
    EXPECT_THAT(events, ElementsAre("closed"));
    EXPECT_THAT(prompts.MessageTexts(),
                ElementsAre("COM port 7 cannot be opened at 4800 bit/s: Comms Library Port Baud rate invalid! [-1173]"));
    EXPECT_TRUE(doc->IsPortRefused());
    EXPECT_EQ(doc->PaneBaudRateText(), "4800");
    EXPECT_EQ(doc->PanePortStateText(), "Close");
    EXPECT_THAT(Queue(), IsEmpty());

    ui_test::FakeLibrary().openResult = 0;
    doc->SetBaudRate(9600);
    EXPECT_FALSE(doc->IsPortRefused()) << "a rate stored for the next open";
    ui_test::FakeLibrary().openResult = ERR_COMMS_PORT_NOT_EXIST;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OpenPort(7);
    EXPECT_TRUE(doc->IsPortMissing());
    doc->OpenPort(0);
    EXPECT_FALSE(doc->IsPortRefused());
}

// The port the connection keeps is not present while it is closed and either no longer among the
// ports on offer or refused as not present; an arrival of that port ends the refusal, not a busy one.
TEST_F(ConnDoc, AKeptPortIsNotPresentWhileItIsAwayOrRefusedAsAwayUntilItArrives)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        bool absent;
        QString pane;
    };
    // Makes one open fail with the given code, answers its box, and restores success for the steps
    // after it.
    const auto refuse = [&](int code, int port) {
        ui_test::FakeLibrary().openResult = code;
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        doc->OpenPort(port);
        ui_test::FakeLibrary().openResult = 0;
    };
    // The steps run in order and each depends on the state the earlier ones left. A removal alone
    // does not make the port absent until the port list drops it. An arrival ends only a
    // not-present refusal, and only if the list holds the port again; a busy refusal and an
    // unlisted port stay as they were.
    const Step steps[] = {
        {"no port", [] {}, false, " "},
        {"open", [&] { doc->OpenPort(7); }, false, "COM 7"},
        {"unplugged, not yet scanned again", [&] { doc->OnPortRemoved(); }, false, "COM 7"},
        {"gone from the ports on offer", [&] { services->m_portList.ports.erase(7); }, true, "COM 7 (not present)"},
        {"back on offer", [&] { services->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"}; }, false,
         "COM 7"},
        {"refused as busy", [&] { refuse(ERR_COMMS_PORT_CANNOT_OPEN, 7); }, false, "COM 7"},
        {"a busy one arrives", [&] { doc->OnPortArrived(); }, false, "COM 7"},
        {"refused as not present, still on offer", [&] { refuse(ERR_COMMS_PORT_NOT_EXIST, 7); }, true,
         "COM 7 (not present)"},
        {"it arrives", [&] { doc->OnPortArrived(); }, false, "COM 7"},
        {"a port never on offer refused", [&] { refuse(ERR_COMMS_PORT_NOT_EXIST, 9); }, true, "COM 9 (not present)"},
        {"an arrival the scan does not list", [&] { doc->OnPortArrived(); }, true, "COM 9 (not present)"},
        {"the empty entry", [&] { doc->OpenPort(0); }, false, " "},
    };
    // Each step checks both the absent flag and the pane text, which adds "(not present)" while
    // the port is absent.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(doc->IsPortAbsent(), step.absent) << step.what;
        EXPECT_EQ(doc->PanePortText(), step.pane) << step.what;
    }
    EXPECT_FALSE(doc->IsPortRefused());
}

// What the closed port's callbacks posted and the user-interface thread has not handled yet goes
// at the close, however the port closes: after "closed" no message reaches a store and no reply
// reaches the gateway's object. (The library's close is a barrier, so nothing is posted after it.)
TEST_F(ConnDoc, WhatTheClosedPortPostedAndWasNotYetHandledIsDroppedAtTheClose)
{
    // Each case closes the port a different way. The after list is the exact event list expected
    // once pending messages run, so a "row", "sentence" or "reply" in it would mean that a message
    // posted before the close was still handled.
    const struct {
        const char* how;
        void (*close)(CNMEAConnDoc&);
        std::vector<std::string> after;
    } cases[] = {
        {"the empty entry", [](CNMEAConnDoc& d) { d.OpenPort(0); }, {"closed"}},
        {"a rate change", [](CNMEAConnDoc& d) { d.SetBaudRate(9600); }, {"closed", "opened COM7: Simulated gateway"}},
        {"the adapter unplugged", [](CNMEAConnDoc& d) { d.OnPortRemoved(); }, {"closed"}},
        {"the same port again", [](CNMEAConnDoc& d) { d.OpenPort(7); }, {"closed", "opened COM7: Simulated gateway"}},
    };
    CConnection& link = ui_test::Link(*doc);
    // Message ids registered for the library callbacks; posting with them imitates what the port's
    // callbacks send to the user-interface thread.
    const CallbackMessages& ids = RegisteredCallbackMessages();
    ScopedConnections watch;
    // ScopedConnections disconnects these handlers when the test ends. Rows and sentences are
    // recorded when a store updates, and replies when the gateway object gets an operating-mode
    // reply.
    watch.Connect(doc->N2KMessages().Updated, [&](const N2KMsg_s&, int) {
        events.push_back("row");
        return 0;
    });
    watch.Connect(doc->N183Messages().Updated, [&](const N183Msg_s&, int) {
        events.push_back("sentence");
        return 0;
    });
    watch.Connect(link.m_device.m_decodeEvents.OperationMode, [&](sDecodeOperatingMode&) {
        events.push_back("reply");
        return 0;
    });
    N2KMsg_s heading{};
    heading.pgn = 127250;
    N183Msg_s sentence{};
    // A short RMC sentence copied into the fixed text buffer; length carries its byte count.
    const std::string rmc = "$GPRMC,,V,,,,,,,,,,N*53";
    sentence.length = static_cast<uint32_t>(rmc.size());
    std::copy(rmc.begin(), rmc.end(), sentence.text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Opening and then running pending work first means that only the messages posted below
        // are waiting when the close runs.
        doc->OpenPort(7);
        uiThread.RunPending();
        events.clear();
        // Two N2K messages in one batch, one NMEA 0183 batch and an operating-mode reply, all
        // posted but not yet handled.
        link.m_msgWnd.PostBatch(ids.N2K_RX_MESSAGE, std::vector<N2KMsg_s>{heading, heading});
        link.m_msgWnd.PostBatch(ids.N183_RX_MESSAGE, std::vector<N183Msg_s>{sentence});
        link.m_msgWnd.Post(ids.OPERATION_MODE_MESSAGE, 0, 0,
                           std::make_unique<platform::PostedCopy<sDecodeOperatingMode>>(sDecodeOperatingMode{}));
        c.close(*doc);
        uiThread.RunPending();
        EXPECT_EQ(events, c.after);
        // An empty queue after the run shows that the dropped messages were removed, not left
        // waiting.
        EXPECT_EQ(uiThread.QueuedMessageCount(), 0u);
    }
}

// A port closed by a handler of a received message (say, from a box it opened) takes the rest of
// that message's batch with it.
TEST_F(ConnDoc, APortClosedWhileABatchIsHandledTakesTheRestOfTheBatch)
{
    // The N2KRx handler closes the port while the message numbered 2 is handled, so messages 3 and
    // 4 and the one-message batch posted behind them must not reach the store. The expected list
    // has "row 2" before "closed", so message 2 is stored before the handler that closes the port
    // runs.
    CConnection& link = ui_test::Link(*doc);
    doc->OpenPort(7);
    events.clear();
    ScopedConnections watch;
    watch.Connect(doc->N2KMessages().Updated, [&](const N2KMsg_s& msg, int) {
        events.push_back("row " + std::to_string(msg.data[0]));
        return 0;
    });
    watch.Connect(link.m_device.m_decodeEvents.N2KRx, [&](N2KMsg_s& msg) {
        if (msg.data[0] == 2)
            doc->OpenPort(0);
        return 0;
    });
    std::vector<N2KMsg_s> batch(4);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch[i].pgn = 127250;
        // data[0] numbers the messages 1 to 4 so that the recorded rows show where the batch
        // stopped.
        batch[i].data[0] = static_cast<uint8_t>(i + 1);
    }
    link.m_msgWnd.PostBatch(RegisteredCallbackMessages().N2K_RX_MESSAGE, batch);
    // A second batch posted behind the first also comes from the port that closes, and it must not
    // run either.
    link.m_msgWnd.PostBatch(RegisteredCallbackMessages().N2K_RX_MESSAGE, std::vector<N2KMsg_s>{batch[0]});
    uiThread.RunPending();
    EXPECT_THAT(events, ElementsAre("row 1", "row 2", "closed"));
}

// A command the connection sends once it has followed its gateway to a new rate.
TEST_F(ConnDoc, AFollowedRateQueuesItsCommandBehindTheReopenedPortsOrEndsItUnrunWhenTheReopenIsRefused)
{
    // Records whether the follow-up command was attached to a run ("began") or cancelled, so a
    // command that ended unrun can be told from one that ran.
    struct Observer final : TaskObserver {
        explicit Observer(std::vector<std::string>& heard) : m_heard(heard) {}
        void Attach(TaskEvents*) override { m_heard.push_back("began"); }
        void Cancelled(const Command&) override { m_heard.push_back("cancelled"); }
        std::vector<std::string>& m_heard;
    };
    struct Case {
        const char* what;
        int openResult;
        std::vector<std::string> queued;
        std::vector<std::string> heard;
    };
    // Reopened: the follow-up waits behind the new opening's pause and mode query and has not
    // begun. Refused: the queue stays empty and the command is cancelled without beginning.
    const Case cases[] = {
        {"reopened", 0, {"pause 100", "mode?", "pause 7"}, {}},
        {"refused", ERR_COMMS_SET_DCB, {}, {"cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an open port with an empty queue, so only FollowBaudRate's work is
        // seen.
        ui_test::FakeLibrary().openResult = 0;
        doc->OpenPort(7);
        ClearQueue();
        std::vector<std::string> heard;
        auto then = std::make_unique<CCoffeeBreak>();
        then->m_delay = 7;
        // The command owns its observer, which writes into heard; the queue is cleared before
        // heard leaves scope at the end of the iteration.
        then->m_observers.push_back(std::make_unique<Observer>(heard));
        ui_test::FakeLibrary().openResult = c.openResult;
        if (c.openResult != 0)
            prompts.AnswerMessage(ui::PromptAnswer::Ok);
        doc->FollowBaudRate(38400, std::move(then));
        EXPECT_EQ(Queue(), c.queued);
        EXPECT_EQ(heard, c.heard);
        // Advancing the clock gives the tick timer a chance to run queued commands; heard must
        // stay as it was.
        uiThread.Advance(500);
        EXPECT_EQ(heard, c.heard) << "nothing more runs on a port that did not open";
        ClearQueue();
    }
}

// RunLater defers the action to the event loop: nothing happens until pending work runs, and then
// it acts as the direct call would, including the close and reopen of a rate change.
TEST_F(ConnDoc, AMoveAskedForLaterWaitsForTheEventLoop)
{
    doc->RunLater([this] { doc->OpenPort(7); });
    EXPECT_THAT(events, IsEmpty());
    uiThread.RunPending();
    EXPECT_THAT(events, ElementsAre("opened COM7: Simulated gateway"));
    doc->RunLater([this] { doc->SetBaudRate(4800); });
    uiThread.RunPending();
    EXPECT_EQ(doc->Baud(), 4800);
    EXPECT_THAT(events, ElementsAre("opened COM7: Simulated gateway", "closed", "opened COM7: Simulated gateway"));
}

// The views' tests fire these events through the document: each must be the link object's own,
// which the gateway and the bus model fire.
TEST_F(ConnDoc, EachEventToFollowIsTheLinkObjectsOwn)
{
    // Comparing addresses proves that the document hands out the link objects' own events, not
    // separate ones that would need forwarding.
    CConnection& link = ui_test::Link(*doc);
    ConnEvents& events = doc->Events();
    const struct {
        const char* name;
        const void* followed;
        const void* own;
    } cases[] = {
        {"PortOpened", &events.PortOpened, &link.m_device.m_portEvents.Opened},
        {"PortClosed", &events.PortClosed, &link.m_device.m_portEvents.Closed},
        {"OperatingModeReceived", &events.OperatingModeReceived, &link.m_device.OperatingModeReceived},
        {"BusLoadReceived", &events.BusLoadReceived, &link.m_device.BusLoadReceived},
        {"PortBaudReceived", &events.PortBaudReceived, &link.m_device.PortBaudReceived},
        {"HardwareBaudReceived", &events.HardwareBaudReceived, &link.m_device.HardwareBaudReceived},
        {"PortPCodeReceived", &events.PortPCodeReceived, &link.m_device.PortPCodeReceived},
        {"PGNListsParamsReceived", &events.PGNListsParamsReceived, &link.m_device.PGNListsParamsReceived},
        {"RxPGNListReceived", &events.RxPGNListReceived, &link.m_device.RxPGNListReceived},
        {"TxPGNListReceived", &events.TxPGNListReceived, &link.m_device.TxPGNListReceived},
        {"NodeAdded", &events.NodeAdded, &link.m_bus.NodeAdded},
        {"NodeRemoved", &events.NodeRemoved, &link.m_bus.NodeRemoved},
        {"AddressClaimed", &events.AddressClaimed, &link.m_bus.AddressClaimed},
        {"ProductInformationReceived", &events.ProductInformationReceived, &link.m_bus.ProductInformationReceived},
        {"DeviceInstanceChanged", &events.DeviceInstanceChanged, &link.m_bus.DeviceInstanceChanged},
        {"BatchHandled", &events.BatchHandled, &link.m_msgWnd.BatchHandled},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.followed, c.own) << c.name;
}

// For family 2, a reported mode equal to the desired one queues a NAME update and an address-claim
// request to 255, and a different mode queues a request for the desired mode. Family 1 and an
// unrecognised model queue nothing.
TEST_F(ConnDoc, ThePolicyFollowsTheGatewayFamilyAndTheDesiredMode)
{
    struct Case {
        const char* name;
        int32_t model;
        OperatingMode_e desired;
        OperatingMode_e reported;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"family 2 in the desired mode", kFamily2Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL,
         OPERATING_MODE_TRANSFER_RECEIVE_ALL, {"gateway NAME", "claim to 255"}},
        {"family 2 in another mode", kFamily2Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL,
         OPERATING_MODE_TRANSFER_NORMAL, {"mode 2"}},
        {"family 2, normal desired", kFamily2Model, OPERATING_MODE_TRANSFER_NORMAL,
         OPERATING_MODE_TRANSFER_RECEIVE_ALL, {"mode 1"}},
        {"family 1", kFamily1Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL, OPERATING_MODE_TRANSFER_NORMAL, {}},
        {"unknown model", 0xFFFF, OPERATING_MODE_TRANSFER_RECEIVE_ALL, OPERATING_MODE_TRANSFER_NORMAL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->OpenPort(7);
        ClearQueue();
        // The desired mode lives in the shared services, and the policy reads it when the report
        // arrives.
        services->m_desiredOperatingMode = c.desired;
        Report(c.model, c.reported);
        EXPECT_EQ(Queue(), c.queued);
    }
}

// Six reports of the wrong mode queue mode requests kMaxOperatingModeResends times in total and
// raise exactly one note naming the reported mode. Reopening the port resets the count, so the
// next wrong report is answered again.
TEST_F(ConnDoc, AGatewayThatKeepsRefusingTheModeIsAskedThreeTimesAPortOpeningThenANoteSaysSo)
{
    doc->OpenPort(7);
    std::vector<QString> notes;
    boost::function<int(const QString&)> onNote = [&](const QString& note) {
        notes.push_back(note);
        return 0;
    };
    doc->NoteAdded.Connect(&onNote);
    int resends = 0;
    for (int report = 0; report < 6; ++report) {
        ClearQueue();
        Report(kFamily2Model, OPERATING_MODE_TRANSFER_NORMAL);
        // Each report's queue is counted after the previous one is cleared, so resends totals the
        // requests over all six reports.
        resends += static_cast<int>(Queue().size());
    }
    EXPECT_EQ(resends, kMaxOperatingModeResends);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].contains("operating mode 1")) << notes[0].toStdString();

    doc->OpenPort(7);
    ClearQueue();
    Report(kFamily2Model, OPERATING_MODE_TRANSFER_NORMAL);
    EXPECT_THAT(Queue(), ElementsAre("mode 2"));
    doc->NoteAdded.Disconnect(&onNote);
}

// The gateway's address is set to 1, so a claim from 1 is the gateway itself and asks for its
// product and three configuration records. A claim from 35 is another device and asks, after a
// pause, for that device's product and configuration.
TEST_F(ConnDoc, AClaimOfTheGatewayAsksForItsOwnRecordsAndAnotherDevicesForProductAndConfiguration)
{
    doc->OpenPort(7);
    ui_test::Link(*doc).m_device.m_address = 1;
    sCANName name{};
    ClearQueue();
    doc->Events().AddressClaimed.Fire(1, name);
    EXPECT_THAT(Queue(), ElementsAre("gateway product", "gateway config 1", "gateway config 2", "gateway config 3"));
    ClearQueue();
    doc->Events().AddressClaimed.Fire(35, name);
    EXPECT_THAT(Queue(), ElementsAre("pause 100", "product of 35", "config of 35"));
}

// Enabled depends only on the family. Checked needs the reported mode to equal the item's mode, so
// RAW checks neither item.
TEST_F(ConnDoc, TheTransferCommandsAreEnabledForFamilyTwoOnlyAndCheckedByTheReportedMode)
{
    struct Case {
        int32_t model;
        OperatingMode_e reported;
        bool enabled;
        bool normalChecked;
        bool receiveAllChecked;
    };
    for (const Case& c : {Case{kFamily2Model, OPERATING_MODE_TRANSFER_NORMAL, true, true, false},
                          Case{kFamily2Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL, true, false, true},
                          Case{kFamily2Model, OPERATING_MODE_TRANSFER_RAW, true, false, false},
                          Case{kFamily1Model, OPERATING_MODE_TRANSFER_NORMAL, false, false, false}}) {
        // model * 10 + mode gives each case its own trace number, since family 2 appears with
        // three modes.
        SCOPED_TRACE(c.model * 10 + c.reported);
        // The model and mode are written straight into the link object; these queries need no open
        // port.
        ui_test::Link(*doc).m_device.m_modelId = c.model;
        ui_test::Link(*doc).m_device.m_operatingMode = c.reported;
        EXPECT_EQ(doc->IsTransferEnabled(), c.enabled);
        EXPECT_EQ(doc->IsTransferChecked(OPERATING_MODE_TRANSFER_NORMAL), c.normalChecked);
        EXPECT_EQ(doc->IsTransferChecked(OPERATING_MODE_TRANSFER_RECEIVE_ALL), c.receiveAllChecked);
    }
}

// The menu action stores the mode as desired in the services and queues one mode request with no
// observers attached, so nothing logs it.
TEST_F(ConnDoc, TransferNormalSetsTheDesiredModeAndSendsItUnlogged)
{
    doc->OpenPort(7);
    ClearQueue();
    doc->OnTransferNormal();
    EXPECT_EQ(services->m_desiredOperatingMode, OPERATING_MODE_TRANSFER_NORMAL);
    EXPECT_THAT(Queue(), ElementsAre("mode 1"));
    EXPECT_TRUE(doc->QueuedCommands().front()->m_observers.empty());
}

// The title is cut to 20 characters first, and the characters a file name cannot hold are removed
// afterwards. So "COM3: USB Serial Port (COM3)" cuts to "COM3: USB Serial Por", and dropping the
// colon leaves 19. In the ship case each emoji counts as one character: 5 + 1 + 2 leaves 12 for "
// seventeen m".
TEST(LogBaseName, CutsAtTwentyCharactersThenRemovesWhatAFileNameCannotHold)
{
    struct Case {
        QString title;
        QString name;
    };
    const Case cases[] = {
        {"NMEA Connection", "NMEA Connection"},
        {"COM3: USB Serial Port (COM3)", "COM3 USB Serial Por"},
        {"USB device has been unplugged", "USB device has been "},
        {"a/b\\c*d?e\"f<g>h|i:j", "abcdefghij"},
        {QString::fromUtf8("COM4: Ger\u00e4t \u00fcber USB \u00e4\u00f6\u00fc"), QString::fromUtf8("COM4 Ger\u00e4t \u00fcber USB")},
        {QString::fromUtf8("COM5: \U0001F6A2\U0001F6A2 seventeen more"), QString::fromUtf8("COM5 \U0001F6A2\U0001F6A2 seventeen m")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::LogBaseName(c.title), c.name) << c.title.toStdString();
}

TEST_F(ConnDoc, LogConnectionDataNamesTheLogAfterTheTitleInTheLogDirectoryAndToggles)
{
    // A fixed clock makes the timestamp suffix of the log name predictable.
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 10, 11, 12, 0}; });
    doc->OpenPort(7);
    doc->OnFileLogConnectionData();
    EXPECT_TRUE(doc->IsLogging());
    EXPECT_EQ(doc->PaneLoggingText(), "Logging");
    // The log name is the log directory, the title's base name, and the timestamp joined with an
    // underscore, handed over without an extension.
    EXPECT_EQ(ui_test::FakeLibrary().logName, services->m_logDirectory + "/COM7 Simulated gate_20261212_101112");
    EXPECT_EQ(ui_test::FakeLibrary().logFlags, 3);
    // Toggling again stops the log and clears the logging pane.
    doc->OnFileLogConnectionData();
    EXPECT_FALSE(doc->IsLogging());
    EXPECT_EQ(ui_test::FakeLibrary().logName, "");
    EXPECT_EQ(doc->PaneLoggingText(), "");
}

// Two directories fail before the library is asked, with the system's reason for a missing folder
// and for a path through a regular file. The third exists but the library refuses, so its own
// error text is given. Each case shows one box and logging stays off.
TEST_F(ConnDoc, ALogFolderThatCannotTakeTheLogSaysWhyAndLoggingStaysOff)
{
    const std::string root = folder.path().toStdString();
    QFile blocker(folder.path() + "/a file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir().mkpath(folder.path() + "/logs");
    struct Case {
        std::string directory;
        int libraryAnswer;
        QString reason;
    };
    const Case cases[] = {
        {root + "/no such folder", 0, "No such file or directory"},
        {root + "/a file/logs", 0, "Not a directory"},
        {root + "/logs", -1147, "Comms Library Comms-Log cannot be opened! [-1147]"},
    };
    doc->OpenPort(7);
    for (const Case& c : cases) {
        services->m_logDirectory = c.directory;
        ui_test::FakeLibrary().logStartResult = c.libraryAnswer;
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        doc->OnFileLogConnectionData();
        ASSERT_FALSE(prompts.MessageTexts().empty()) << c.directory;
        EXPECT_EQ(prompts.MessageTexts().back(), "The connection-data log in " + QString::fromStdString(c.directory) +
                                                     " cannot be written: " + c.reason);
        EXPECT_FALSE(doc->IsLogging()) << c.directory;
        EXPECT_EQ(doc->PaneLoggingText(), "") << c.directory;
    }
    EXPECT_EQ(prompts.MessageTexts().size(), std::size(cases));
}

// A failure the library reports on its own thread reaches the user by way of the user-interface
// thread and is said once, with the file and the reason. If logging was restarted before the news
// is handled, the box says only that the old log stopped, and the new one keeps running.
TEST_F(ConnDoc, ALogWhoseFileCannotBeWrittenIsSaidOnceWithTheFileAndTheReasonAndLoggingGoesOff)
{
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 10, 11, 12, 0}; });
    ui_test::FakeLibraryState& library = ui_test::FakeLibrary();
    const std::string file = services->m_logDirectory + "/COM7 Simulated gate_20261212_101112.log";
    struct Case {
        const char* name;
        bool restartedBeforeTheNews;
        QString said;
    };
    const Case cases[] = {
        {"the log failed", false,
         "The connection-data log " + QString::fromStdString(file) +
             " cannot be written: No space left on device. Connection-data logging is now off."},
        {"the log failed, and logging was started again before the news came", true,
         "The connection-data log " + QString::fromStdString(file) +
             " cannot be written: No space left on device. That log has stopped."},
    };
    doc->OpenPort(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->OnFileLogConnectionData();
        ASSERT_TRUE(doc->IsLogging());
        ASSERT_NE(library.logFailureCallback, nullptr) << "the connection registered no failure callback";
        // The document words the failure from this log state: not running, the failure code, the
        // system error, the file and the reason.
        library.logState.running = 0;
        library.logState.failure = ERR_COMMS_LOG_FILE_ERROR;
        library.logState.osError = ENOSPC;
        std::snprintf(library.logState.path, sizeof library.logState.path, "%s", file.c_str());
        std::snprintf(library.logState.reason, sizeof library.logState.reason, "No space left on device");
        // The library tells on its own thread.
        std::thread([&] { library.logFailureCallback(library.logFailureContext, ERR_COMMS_LOG_FILE_ERROR); }).join();
        // Stopping and starting before the posted news is handled makes the failure belong to a
        // log that is no longer the current one.
        if (c.restartedBeforeTheNews) {
            doc->OnFileLogConnectionData();  // stops, as far as the document knows
            doc->OnFileLogConnectionData();
        }
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        uiThread.RunPending();
        ASSERT_FALSE(prompts.MessageTexts().empty());
        EXPECT_EQ(prompts.MessageTexts().back(), c.said);
        EXPECT_EQ(doc->IsLogging(), c.restartedBeforeTheNews);
        EXPECT_EQ(doc->PaneLoggingText(), c.restartedBeforeTheNews ? "Logging" : "");
        // A log still running is stopped so that the next case starts from off.
        if (doc->IsLogging())
            doc->OnFileLogConnectionData();
    }
    EXPECT_EQ(prompts.MessageTexts().size(), std::size(cases)) << "each failure is said once";
    // The next command starts a new log rather than stopping the one that ended.
    doc->OnFileLogConnectionData();
    EXPECT_TRUE(doc->IsLogging());
    EXPECT_NE(library.logName, "");
}

// Whichever way the port or the window closes, a log whose stop fails is reported during that
// call, and not again when pending work runs. With the port already closed, the failure comes from
// the log's stop at the window's close instead.
TEST_F(ConnDoc, ALogThatACloseCannotWriteIsSaidWhereTheCloseIsAskedAndOnlyThere)
{
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 10, 11, 12, 0}; });
    ui_test::FakeLibraryState& fake = ui_test::FakeLibrary();
    services->m_portList.ports[8] = PortInfo{"COM8", "Another gateway"};
    const struct {
        const char* name;
        bool portOpen;      // when the close is asked
        bool failsAtClose;  // else the log's stop at the window's close fails
        std::function<void(CNMEAConnDoc&)> close;
    } cases[] = {
        {"the empty entry of the port box", true, true, [](CNMEAConnDoc& d) { d.OpenPort(0); }},
        {"another port in the port box", true, true, [](CNMEAConnDoc& d) { d.OpenPort(8); }},
        {"a rate change", true, true, [](CNMEAConnDoc& d) { d.SetBaudRate(9600); }},
        {"the window closed", true, true, [](CNMEAConnDoc& d) { d.OnCloseDocument(); }},
        {"the window closed with its port closed", false, false, [](CNMEAConnDoc& d) { d.OnCloseDocument(); }},
    };
    // The reason comes from strerror, so the expected text matches the system's own wording for
    // ENOSPC.
    const QString said = "The connection-data log " + QString::fromStdString(services->m_logDirectory) +
                         "/COM7 Simulated gate_20261212_101112.log cannot be written: " +
                         QString::fromLocal8Bit(std::strerror(ENOSPC)) + ". Connection-data logging is now off.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc->Events().PortOpened.Disconnect(&onOpened);
        doc->Events().PortClosed.Disconnect(&onClosed);
        doc.reset();  // the fake library holds one failure callback
        // A fresh document registers the one failure callback again, and the fixture's handlers
        // move to it.
        doc = CNMEAConnDoc::Create(*services, library.get());
        doc->Events().PortOpened.Connect(&onOpened);
        doc->Events().PortClosed.Connect(&onClosed);
        doc->OpenPort(7);
        doc->OnFileLogConnectionData();
        ASSERT_TRUE(doc->IsLogging());
        // In the closed-port case the port is closed first, so the window close meets only the
        // running log.
        if (!c.portOpen)
            doc->OpenPort(0);
        // Exactly one of the fake library's two failure points is armed in each case.
        fake.logFailsAtClose = c.failsAtClose;
        fake.logFailsAtStop = !c.failsAtClose;
        const qsizetype before = prompts.MessageTexts().size();
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        c.close(*doc);
        // Said before the close returns: the window that would hear a later word may be going.
        ASSERT_EQ(prompts.MessageTexts().size(), before + 1);
        EXPECT_EQ(prompts.MessageTexts().back(), said);
        EXPECT_FALSE(doc->IsLogging());
        // Running pending work afterwards shows that no second box was posted for the same
        // failure.
        uiThread.RunPending();
        EXPECT_EQ(prompts.MessageTexts().size(), before + 1) << "said twice";
    }
}

// When starting the log fails, the box gives the library's reason from its log state, and logging
// stays off.
TEST_F(ConnDoc, ALogTheLibraryCannotStartIsSaidWithTheLibrarysReason)
{
    ui_test::FakeLibraryState& library = ui_test::FakeLibrary();
    library.logStartResult = ERR_COMMS_LOG_FILE_ERROR;
    library.logState.failure = ERR_COMMS_LOG_FILE_ERROR;
    std::snprintf(library.logState.reason, sizeof library.logState.reason, "No space left on device");
    doc->OpenPort(7);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OnFileLogConnectionData();
    EXPECT_THAT(prompts.MessageTexts(),
                ElementsAre("The connection-data log in " + QString::fromStdString(services->m_logDirectory) +
                            " cannot be written: No space left on device"));
    EXPECT_FALSE(doc->IsLogging());
}

// Each save asks for a path. The first writes connection.txt and retitles the document. The second
// is given the same file and writes it again. The third is given a file the document did not
// write: one box is shown, answered Ok, and the file keeps its content.
TEST_F(ConnDoc, SaveAsksForAFileEveryTimeAndNeverEmptiesOneItDidNotWrite)
{
    const QString mine = folder.path() + "/connection.txt";
    const QString theirs = folder.path() + "/notes.txt";
    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    prompts.AnswerFileToSave(mine);
    prompts.AnswerFileToSave(mine);
    prompts.AnswerFileToSave(theirs);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OnFileSave();
    EXPECT_EQ(doc->GetTitle(), "connection.txt");
    EXPECT_TRUE(QFile::exists(mine));
    doc->OnFileSave();  // asked again, and its own file may be written again
    // Two answers are left after two saves: the third path and the Ok for the box.
    EXPECT_EQ(prompts.PendingAnswers(), 2u);
    doc->OnFileSave();
    EXPECT_EQ(doc->GetTitle(), "connection.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
    EXPECT_EQ(prompts.MessageTexts().size(), 1u);
}

// A path under a missing folder, or under a regular file, cannot be created. The box names the
// path and the system's reason, and the title stays the default.
TEST_F(ConnDoc, SaveThatCannotCreateItsFileSaysWhichAndWhy)
{
    QFile blocker(folder.path() + "/a file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {folder.path() + "/no such folder/connection.txt", "No such file or directory"},
        {folder.path() + "/a file/connection.txt", "Not a directory"},
    };
    for (const Case& c : cases) {
        prompts.AnswerFileToSave(c.path);
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        doc->OnFileSave();
        ASSERT_FALSE(prompts.MessageTexts().empty()) << c.path.toStdString();
        EXPECT_EQ(prompts.MessageTexts().back(), c.path + " cannot be written: " + c.reason);
        EXPECT_EQ(doc->GetTitle(), "NMEA Connection");
    }
}

}  // namespace
