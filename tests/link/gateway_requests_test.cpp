/*
 * Tests for the gateway request commands (operating mode, PGN list, baud rate, P-code) run through
 * RequestRig. A test submits a command, runs the rig's thread to a given time, and checks the
 * device calls the fake recorded, the task name, and journal lines of the form "time O event". The
 * tests cover which calls each request makes, failure when a request defines nothing to send,
 * refusals by the command or the stream selection, and the retries and time-outs that follow. They
 * also check which device reports complete a run, which errors fail it, and that a request stops
 * listening once it has ended.
 */
#include "link/commands/gateway_requests.h"

#include "link/app/error_texts.h"
#include "link/comms/zcomms_wrapper.h"
#include "tests/link/request_rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tasktest::Lines;
using tasktest::RequestRig;

// One row of the send table. make builds a fresh command for each rig, calls and name are the
// expected recorded calls and task name, and stream and modelId are set on the device before the
// submit.
struct SendCase {
    std::string label;
    std::function<Command*()> make;
    Lines calls;
    std::string name;
    stream_t stream = STREAM_N2K;
    int32_t modelId = 35;
};

// Every PGN request uses PGN 130306. From the expected calls, enable is passed as the enable flag,
// 7 appears as the Rx mask and 7 and 9 as the two Tx words. List 0 gives the Rx call, 1 the Tx
// call, and 2 is used for the both-list operations.
CPGNDataRequest* PGNRequest(PGNDataRequest_e code, int32_t list, uint32_t enable = 1)
{
    auto* r = new CPGNDataRequest(code);
    r->m_list = list;
    r->m_pgn = 130306;
    r->m_entry = sPGNListEntry{enable, 1, 0, 7, 9};
    return r;
}

CBaudRateRequest* BaudRequest(BaudRateRequest_e code, int32_t rate = 0)
{
    auto* r = new CBaudRateRequest(code);
    r->m_baudRate = rate;
    return r;
}

// The default -1 is what the table shows going out as "FF FF", the case where no P-code is chosen.
CPortPCodeRequest* PCodeRequest(PortPCodeRequest_e code, int32_t value = -1)
{
    auto* r = new CPortPCodeRequest(code);
    r->m_value = value;
    return r;
}

using PGN = PGNDataRequest_e;
using Baud = BaudRateRequest_e;
using PCode = PortPCodeRequest_e;

// The cases show three things. An unknown stream tries stream 0 and then stream 1, sending the
// read on each. A baud set selects the stream twice before sending its two codes. A P-code set
// sends two bytes for model 35 but sixteen, padded with FF, for model 0xFFFF. A mode value of 5 is
// still sent, under the name "Unknown".
TEST(GatewayRequestTest, EachRequestSendsItsCallsUnderItsTaskName)
{
    const std::vector<SendCase> cases = {
        {"mode read, stream unknown", [] { return new COperatingMode; },
         {"SetStream(0)", "GetOperatingMode()", "SetStream(1)", "GetOperatingMode()"}, "Update Operating Mode",
         STREAM_UNKNOWN},
        {"mode read", [] { return new COperatingMode; }, {"SetStream(0)", "GetOperatingMode()"},
         "Update Operating Mode"},
        {"mode set 2 on the 0183 stream", [] { return new COperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL); },
         {"SetStream(1)", "SetOperatingMode(2)"}, "Change Operating Mode", STREAM_N183},
        {"mode set 4", [] { return new COperatingMode(OPERATING_MODE_TRANSLATE_NORMAL); },
         {"SetStream(0)", "SetOperatingMode(4)"}, "Change Operating Mode"},
        {"mode 5 is sent as it is", [] { return new COperatingMode(static_cast<OperatingMode_e>(5)); },
         {"SetStream(0)", "SetOperatingMode(5)"}, "Unknown"},
        {"download rx", [] { return PGNRequest(PGN::DownloadList, 0); }, {"SetStream(0)", "GetRxPGNList()"},
         "Download Rx PGN Enable List"},
        {"download tx", [] { return PGNRequest(PGN::DownloadList, 1); }, {"SetStream(0)", "GetTxPGNList()"},
         "Download Tx PGN Enable List"},
        {"enable rx", [] { return PGNRequest(PGN::SetPGNEnable, 0, 1); },
         {"SetStream(0)", "SetRxPGNEx(130306,1,7)"}, "Enable Rx PGN"},
        {"disable rx", [] { return PGNRequest(PGN::SetPGNEnable, 0, 0); },
         {"SetStream(0)", "SetRxPGNEx(130306,0,7)"}, "Disable Rx PGN"},
        {"enable tx", [] { return PGNRequest(PGN::SetPGNEnable, 1, 1); },
         {"SetStream(0)", "SetTxPGNEx(130306,1,7,9)"}, "Enable Tx PGN"},
        {"disable tx", [] { return PGNRequest(PGN::SetPGNEnable, 1, 0); },
         {"SetStream(0)", "SetTxPGNEx(130306,0,7,9)"}, "Disable Tx PGN"},
        {"default rx", [] { return PGNRequest(PGN::DefaultList, 0); },
         {"SetStream(0)", "SetDefaultPGNEnableList(0)"}, "Default Rx PGN Enable List"},
        {"default tx", [] { return PGNRequest(PGN::DefaultList, 1); },
         {"SetStream(0)", "SetDefaultPGNEnableList(1)"}, "Default Tx PGN Enable List"},
        {"clear rx", [] { return PGNRequest(PGN::ClearList, 0); }, {"SetStream(0)", "ClearRxPGNList()"},
         "Clear Rx PGN Enable List"},
        {"clear tx", [] { return PGNRequest(PGN::ClearList, 1); }, {"SetStream(0)", "ClearTxPGNList()"},
         "Clear Tx PGN Enable List"},
        {"activate", [] { return PGNRequest(PGN::ActivateLists, 2); }, {"SetStream(0)", "ActivatePGNEnableLists()"},
         "Activate PGN Enable Lists"},
        {"commit", [] { return PGNRequest(PGN::CommitLists, 2); }, {"SetStream(0)", "CommitToEEPROM()"},
         "Commit PGN Enable Lists"},
        {"lists params", [] { return PGNRequest(PGN::GetListsParams, 2); },
         {"SetStream(0)", "GetParamsPGNEnableLists()"}, "Get Lists Params"},
        {"get port baud", [] { return BaudRequest(Baud::GetPortBaud); }, {"SetStream(0)", "GetPortBaudCodes()"},
         "Get Port Baudrate"},
        {"set port baud 14400 selects the stream twice", [] { return BaudRequest(Baud::SetPortBaud, 14400); },
         {"SetStream(0)", "SetStream(0)", "SetPortBaudCodes(05 0C)"}, "Set Port Baudrate"},
        {"get hardware baud", [] { return BaudRequest(Baud::GetHardwareBaud); },
         {"SetStream(0)", "GetHardwareBaudCodes()"}, "Get Hardware Baudrate"},
        {"set hardware baud 115200", [] { return BaudRequest(Baud::SetHardwareBaud, 115200); },
         {"SetStream(0)", "SetStream(0)", "SetHardwareBaudCodes(05 07)"}, "Set Hardware Baudrate"},
        {"get P-code", [] { return PCodeRequest(PCode::GetPortPCode); }, {"SetStream(0)", "GetPortPCodes()"},
         "Get Port P Code"},
        {"set P-code 2, NMEA 2000 gateway", [] { return PCodeRequest(PCode::SetPortPCode, 2); },
         {"SetStream(0)", "SetPortPCodes(FF 02)"}, "Set Port P Code"},
        {"set P-code 2, unknown gateway", [] { return PCodeRequest(PCode::SetPortPCode, 2); },
         {"SetStream(0)", "SetPortPCodes(FF 02 FF FF FF FF FF FF FF FF FF FF FF FF FF FF)"}, "Set Port P Code",
         STREAM_N2K, 0xFFFF},
        {"set P-code none chosen", [] { return PCodeRequest(PCode::SetPortPCode, -1); },
         {"SetStream(0)", "SetPortPCodes(FF FF)"}, "Set Port P Code"},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh rig per case keeps the recorded calls, names and journal from leaking between
        // cases.
        RequestRig rig;
        rig.device.m_stream = c.stream;
        rig.device.m_modelId = c.modelId;
        rig.Submit(c.make());
        rig.thread.RunUntil(50);
        EXPECT_EQ(rig.fake.TakeCalls(), c.calls);
        EXPECT_EQ(rig.names, std::vector<std::string>{c.name});
        // Only "Started" is expected because nothing answers the request before time 50.
        EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started"}));
    }
}

// Each of these requests makes no device call, is named "Unknown", and is started, errored with
// -490 and failed all at time 50.
TEST(GatewayRequestTest, RequestWithNothingDefinedToSendCallsNothingAndFailsAtOnce)
{
    const std::vector<std::pair<std::string, std::function<Command*()>>> cases = {
        {"download without a list", [] { return PGNRequest(PGN::DownloadList, kNoPGNList); }},
        {"enable without a list", [] { return PGNRequest(PGN::SetPGNEnable, kNoPGNList); }},
        {"enable value 2", [] { return PGNRequest(PGN::SetPGNEnable, 0, 2); }},
        {"default list 2", [] { return PGNRequest(PGN::DefaultList, kNoPGNList); }},
        {"clear without a list", [] { return PGNRequest(PGN::ClearList, kNoPGNList); }},
        {"PGN code 8", [] { return PGNRequest(static_cast<PGN>(8), 0); }},
        {"baud code 0", [] { return BaudRequest(static_cast<Baud>(0), 9600); }},
        {"P-code code 3", [] { return PCodeRequest(static_cast<PCode>(3), 1); }},
    };
    for (const auto& [label, make] : cases) {
        SCOPED_TRACE(label);
        RequestRig rig;
        rig.Submit(make());
        rig.thread.RunUntil(50);
        EXPECT_TRUE(rig.fake.TakeCalls().empty());
        EXPECT_EQ(rig.names, std::vector<std::string>{"Unknown"});
        EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -490", "50 O Failed"}));
    }
}

// The journal shows four failed runs 50 apart (50, 100, 150, 200), after which the controller
// holds no command.
TEST(GatewayRequestTest, DownloadWithoutAListFailsFourTimesThenEnds)
{
    RequestRig rig;
    rig.Submit(PGNRequest(PGN::DownloadList, kNoPGNList));
    rig.thread.RunUntil(1000);
    Lines failed;
    for (const std::string& line : rig.journal.Take())
        if (line.ends_with("Failed"))
            failed.push_back(line);
    EXPECT_EQ(failed, (Lines{"50 O Failed", "100 O Failed", "150 O Failed", "200 O Failed"}));
    EXPECT_EQ(rig.controller.m_task.m_command, nullptr);
}

// Both scripted refusals are used: the run fails at once at 50 and again on its rerun at 100, and
// each run selects the stream again before the read.
TEST(GatewayRequestTest, RefusedSendFailsAtOnceAndIsSentOnceMore)
{
    RequestRig rig;
    rig.fake.Script("GetPortBaudCodes", {-1896, -1896});
    rig.Submit(BaudRequest(Baud::GetPortBaud));
    rig.thread.RunUntil(1000);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -1896", "50 O Failed", "100 O Started",
                                         "100 O Error -1896", "100 O Failed"}));
    EXPECT_EQ(rig.fake.TakeCalls(), (Lines{"SetStream(0)", "GetPortBaudCodes()", "SetStream(0)", "GetPortBaudCodes()"}));
}

TEST(GatewayRequestTest, SendThroughAWrapperWithoutTheLibraryFailsWithItsCode)
{
    RequestRig rig;
    // A wrapper built with nullptr has no library to call; once BindDeviceCommands routes the
    // device's commands through it, each send returns -1896.
    CZCommsWrapper wrapper(nullptr);
    BindDeviceCommands(rig.device, wrapper);
    std::vector<std::string> errors;
    CBaudRateRequest* request = BaudRequest(Baud::GetPortBaud);
    // The relay is attached before the submit so it hears the Error of both runs, formatted
    // through FormatErrorCode.
    request->m_observers.push_back(std::make_unique<tasktest::TaskEventRelay>([&](const std::string& event, int code) {
        if (event == "Error")
            errors.push_back(FormatErrorCode(code));
    }));
    rig.Submit(request);
    rig.thread.RunUntil(1000);
    EXPECT_EQ(errors, (std::vector<std::string>{"DLL not loaded yet! [-1896]", "DLL not loaded yet! [-1896]"}));
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -1896", "50 O Failed", "100 O Started",
                                         "100 O Error -1896", "100 O Failed"}));
}

// Builds a decoded operating-mode record as the library would hand it over, with model 35 and
// address 1, so tests can fire the raw decode event directly.
sDecodeOperatingMode ModeReport(uint32_t mode)
{
    sDecodeOperatingMode report{};
    report.header.replyId = ZCOMMS_ID_OPERATING_MODE;
    report.header.modelId = 35;
    report.address = 1;
    report.mode = mode;
    return report;
}

// The mode 5 report at 60 is not taken as a reply, so the run times out at 2050, 2000 after its
// start. A valid report after the rerun starts at 2100 completes it at 2110.
TEST(GatewayRequestTest, ModeReportAboveFourIsNoReplyToAModeRequest)
{
    RequestRig rig;
    rig.Submit(new COperatingMode(OPERATING_MODE_TRANSFER_NORMAL));
    rig.thread.RunUntil(60);
    sDecodeOperatingMode report = ModeReport(5);
    rig.device.m_decodeEvents.OperationMode.Fire(report);
    rig.thread.RunUntil(2050);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "2050 O TimedOut"}));
    report.mode = OPERATING_MODE_TRANSFER_NORMAL;
    rig.thread.RunUntil(2110);
    rig.device.m_decodeEvents.OperationMode.Fire(report);
    EXPECT_EQ(rig.journal.Take(), (Lines{"2100 O Started", "2110 O Succeeded"}));
}

// With SetStream refused, the command itself is never sent and the run fails with the stream's
// code.
TEST(GatewayRequestTest, RefusedStreamSelectionStopsTheSend)
{
    RequestRig rig;
    rig.fake.Script("SetStream", {-1153});
    rig.Submit(PGNRequest(PGN::CommitLists, 2));
    rig.thread.RunUntil(50);
    EXPECT_EQ(rig.fake.TakeCalls(), (Lines{"SetStream(0)"}));
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -1153", "50 O Failed"}));
}

// A refused mode command is reported as an Error but does not fail the run: each run waits out its
// 2000 time-out, the rerun starts 50 later, and no third run starts before 5000.
TEST(GatewayRequestTest, RefusedModeCommandIsReportedAndThenTimesOut)
{
    RequestRig rig;
    rig.fake.Script("SetOperatingMode", {-1896, -1896});
    rig.Submit(new COperatingMode(OPERATING_MODE_TRANSFER_NORMAL));
    rig.thread.RunUntil(5000);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -1896", "2050 O TimedOut", "2100 O Started",
                                         "2100 O Error -1896", "4100 O TimedOut"}));
}

using ReplyCase = tasktest::ReplyCase<RequestRig>;
using tasktest::ExpectEachReplyCompletes;

TEST(GatewayRequestTest, ModeRequestCompletesOnAnyModeReport)
{
    ExpectEachReplyCompletes<RequestRig>([] { return new COperatingMode(OPERATING_MODE_TRANSFER_NORMAL); },
                             {{"mode 2", [](RequestRig& r) { r.device.OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_RECEIVE_ALL); }}});
}

TEST(GatewayRequestTest, PGNListRequestCompletesOnAnyOfItsNineEvents)
{
    sPGNList list;
    const std::vector<ReplyCase> replies = {
        {"rx list", [&](RequestRig& r) { r.device.RxPGNListReceived.Fire(list); }},
        {"tx list", [&](RequestRig& r) { r.device.TxPGNListReceived.Fire(list); }},
        {"rx PGN", [](RequestRig& r) { r.device.RxPGNReceived.Fire(1, PGN_ENABLE, 2); }},
        {"tx PGN", [](RequestRig& r) { r.device.TxPGNReceived.Fire(1, PGN_ENABLE, 2, 3); }},
        {"default list", [](RequestRig& r) { r.device.DefaultPGNListAcknowledged.Fire(); }},
        {"list deleted", [](RequestRig& r) { r.device.PGNListDeletedAcknowledged.Fire(); }},
        {"lists activated", [](RequestRig& r) { r.device.PGNListsActivatedAcknowledged.Fire(); }},
        {"committed", [](RequestRig& r) { r.device.CommitToEEPROMAcknowledged.Fire(); }},
        {"params", [](RequestRig& r) { r.device.PGNListsParamsReceived.Fire(sPGNListParams{}, sPGNListParams{}); }},
    };
    ExpectEachReplyCompletes([] { return PGNRequest(PGN::ActivateLists, 2); }, replies);
}

TEST(GatewayRequestTest, BaudRequestCompletesOnEitherBaudReport)
{
    ExpectEachReplyCompletes<RequestRig>([] { return BaudRequest(Baud::GetPortBaud); },
                             {{"port", [](RequestRig& r) { r.device.PortBaudReceived.Fire(115200); }},
                              {"hardware", [](RequestRig& r) { r.device.HardwareBaudReceived.Fire(250000); }}});
}

TEST(GatewayRequestTest, PCodeRequestCompletesOnAPCodeReport)
{
    ExpectEachReplyCompletes<RequestRig>([] { return PCodeRequest(PCode::GetPortPCode); },
                             {{"P-code", [](RequestRig& r) { r.device.PortPCodeReceived.Fire(1); }}});
}

// Fires the raw event with a reply record of the id that carries the gateway's error code, as the
// library hands over a refusal.
template <class Record>
std::function<void(RequestRig&)> Refusal(unsigned id, TEvent1<int, Record&> DecodeEvents::*event)
{
    // Builds a record with error -1000 and model 35 and fires it through the decode event that the
    // member pointer selects, so the device handles it like a library reply.
    return [id, event](RequestRig& r) {
        Record record{};
        record.header.replyId = id;
        record.header.modelId = 35;
        record.header.error = -1000;
        (r.device.m_decodeEvents.*event).Fire(record);
    };
}

// Each case fires its error at 60 and then, at 100, fires both a P-code report and an Rx list so
// that either request kind can complete. A refusal with the run's own reply id fails the run at
// 60, and the rerun succeeds at 100. Any other error leaves the first run to succeed at 100.
TEST(GatewayRequestTest, OnlyAnErrorAnsweringTheRunFailsIt)
{
    using Make = std::function<Command*()>;
    const Make download = [] { return PGNRequest(PGN::DownloadList, 0); };
    const Make activate = [] { return PGNRequest(PGN::ActivateLists, 2); };
    const Make pcode = [] { return PCodeRequest(PCode::GetPortPCode); };
    const auto listRefused = Refusal(ZCOMMS_ID_RX_PGN_LIST, &DecodeEvents::RxPGNList);
    const auto activationRefused = Refusal(ZCOMMS_ID_ACTIVATE_PGN_LISTS, &DecodeEvents::ActivatePGNLists);
    const auto pcodeRefused = Refusal(ZCOMMS_ID_PORT_P_CODES, &DecodeEvents::PortPCodes);
    const auto statusWithError = Refusal(ZCOMMS_ID_SYSTEM_STATUS, &DecodeEvents::SystemStatus);
    const auto baudRefused = Refusal(ZCOMMS_ID_PORT_BAUD_CODES, &DecodeEvents::PortBaudCodes);
    const auto modeSixReport = [](RequestRig& r) {
        sDecodeOperatingMode record = ModeReport(6);
        r.device.m_decodeEvents.OperationMode.Fire(record);
    };
    // A refusal fails the run and gives the gateway's code as the reason.
    const Lines failed = {"50 O Started", "60 O Error -1000", "60 O Failed", "100 O Started", "100 O Succeeded"};
    const Lines completed = {"50 O Started", "100 O Succeeded"};
    const struct {
        std::string label;
        Make make;
        std::function<void(RequestRig&)> error;
        Lines events;
    } cases[] = {
        {"list download refused", download, listRefused, failed},
        {"list activation refused", activate, activationRefused, failed},
        {"P-code read refused", pcode, pcodeRefused, failed},
        {"list download and an unasked status with an error", download, statusWithError, completed},
        {"list download and a mode report out of range", download, modeSixReport, completed},
        {"list download and another command's refusal", download, baudRefused, completed},
        {"P-code read and an unasked status with an error", pcode, statusWithError, completed},
        {"P-code read and a list refusal", pcode, listRefused, completed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RequestRig rig;
        int errors = 0;
        TEvent1<int, CError>::Delegate count = [&](CError) { return ++errors, 0; };
        rig.device.ErrorReceived.Connect(&count);
        rig.Submit(c.make());
        rig.thread.RunUntil(60);
        c.error(rig);
        // errors counts ErrorReceived, so it shows that the device reports unrelated errors too
        // while the run ignores them.
        EXPECT_EQ(errors, 1) << "the device still reports every error";
        rig.thread.RunUntil(100);
        sPGNList list;
        rig.device.PortPCodeReceived.Fire(0);
        rig.device.RxPGNListReceived.Fire(list);
        rig.thread.RunUntil(5000);
        EXPECT_EQ(rig.journal.Take(), c.events);
        // count is declared after rig and is destroyed first, so it is disconnected here before
        // the device could keep a pointer to it.
        rig.device.ErrorReceived.Disconnect(&count);
    }
}

TEST(GatewayRequestTest, RefusalWhoseErrorHandlerCancelsTheQueueEndsTheRequestOnce)
{
    RequestRig rig;
    Command* request = rig.Submit(PGNRequest(PGN::DownloadList, 0));
    rig.Submit(PCodeRequest(PCode::GetPortPCode));
    // Drops the lines that the two submits produced, so the checks below see only what follows the
    // refusal.
    rig.journal.lines.clear();
    bool cancelled = false;
    const auto cancel = [&](const std::string& event) {
        if (event.starts_with("Error") && !cancelled) {
            cancelled = true;
            // Cancelling from inside the Error handler must end the refused run once, as Aborted
            // rather than Failed, and also empty the queue.
            rig.controller.CancelAll();
        }
    };
    // Only the refused request's observer cancels; the queued one's never hears a task event.
    static_cast<tasktest::RecordingObserver&>(*request->m_observers.front()).action = cancel;
    rig.thread.RunUntil(60);
    Refusal(ZCOMMS_ID_RX_PGN_LIST, &DecodeEvents::RxPGNList)(rig);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "60 O Error -1000", "60 O Aborted"}));
    EXPECT_EQ(rig.controller.m_task.m_command, nullptr);
    EXPECT_TRUE(rig.controller.Queued().empty());
    // Both device events the run listened on have no connections left, so later reports cannot
    // reach it.
    EXPECT_EQ(rig.device.ErrorReceived.ConnectionCount(), 0u);
    EXPECT_EQ(rig.device.RxPGNListReceived.ConnectionCount(), 0u);
    rig.thread.RunUntil(5000);
    EXPECT_EQ(rig.journal.Take(), Lines{});
}

TEST(GatewayRequestTest, GatewayErrorLeavesABaudRunToItsTimeOut)
{
    RequestRig rig;
    rig.Submit(BaudRequest(Baud::GetHardwareBaud));
    rig.thread.RunUntil(60);
    // A gateway error on its own does not end a baud run, which runs on to its 2000 time-out at
    // 2050.
    rig.device.ErrorReceived.Fire(CError{-82, 0, {}});
    rig.thread.RunUntil(2060);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "2050 O TimedOut"}));
}

TEST(GatewayRequestTest, RequestsHearNothingOnceEnded)
{
    RequestRig rig;
    rig.Submit(PGNRequest(PGN::GetListsParams, 2));
    rig.thread.RunUntil(60);
    rig.device.PGNListsParamsReceived.Fire(sPGNListParams{}, sPGNListParams{});
    // After the params reply completes the run at 60, none of the events checked below still has a
    // handler connected.
    rig.thread.RunUntil(100);
    EXPECT_EQ(rig.device.PGNListsParamsReceived.ConnectionCount(), 0u);
    EXPECT_EQ(rig.device.ErrorReceived.ConnectionCount(), 0u);
    EXPECT_EQ(rig.device.CommitToEEPROMAcknowledged.ConnectionCount(), 0u);
}

}  // namespace
