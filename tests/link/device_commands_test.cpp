/*
 * Parameterized tests check that CDevice's command methods, once bound to a wrapper with
 * BindDeviceCommands, select the device's stream, send wrapper operations in a fixed order with
 * the given arguments, and return the expected code. RecordingWrapper turns each operation it
 * receives into a call string, appends it to calls, and answers with a result preset in results.
 * Each CommandCase gives the device's stream and model id, the results to preset, the command to
 * run, and the expected call list and return value. The parameterized test runs one case on a
 * fresh wrapper and device. A separate test calls each bound delegate directly and checks the
 * operation and argument text it produces.
 */
#include "link/model/device.h"

#include "link/comms/zcomms_wrapper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Formats the first length bytes of codes as two-digit uppercase hex separated by single spaces,
// so {5, 7} gives "05 07"; a length of zero or less gives an empty string. Recorded call strings
// and expected strings must both use this form.
std::string Bytes(int length, const unsigned char* codes)
{
    std::string s;
    for (int i = 0; i < length; ++i) {
        char b[4];
        // Two hex digits plus the terminator fit in four chars; %02X pads 5 to "05", and an
        // unsigned char never needs more than two digits.
        std::snprintf(b, sizeof b, "%02X", codes[i]);
        // A space goes before every byte but the first, so there is no trailing separator.
        s.append(i ? " " : "").append(b);
    }
    return s;
}

// A wrapper without a library that records the commands it is given and answers each with the
// result set for its name (0 unless set).
class RecordingWrapper final : public CZCommsWrapper {
public:
    // Builds the base with a null argument; the overrides below record and answer each call
    // themselves without calling the base.
    RecordingWrapper() : CZCommsWrapper(nullptr) {}

    // Call strings in the order received, such as "SetStream(0)" then "GetOperatingMode"; tests
    // compare the whole vector, so order and count both matter.
    Calls calls;
    // Preset results are keyed either by an operation name such as "SetStream", which matches
    // every call of that operation, or by a full call string such as "SetStream(0)", which matches
    // only that argument.
    std::map<std::string, int> results;

    // SetStream, SetTxPGNEx, SetPortBaudCodes, SetHardwareBaudCodes and N2KWrite pass a separate
    // name so one result can match any argument; the other overrides are looked up by their full
    // call string, which for argument-free calls equals the name.
    int Command_SetStream(stream_t s) override { return Call("SetStream(" + std::to_string(s) + ")", "SetStream"); }
    int Command_GetOperatingMode() override { return Call("GetOperatingMode"); }
    int Command_SetOperatingMode(uint16_t m) override { return Call("SetOperatingMode(" + std::to_string(m) + ")"); }
    int Command_GetRxPGNList() override { return Call("GetRxPGNList"); }
    int Command_GetTxPGNList() override { return Call("GetTxPGNList"); }
    int Command_ClearRxPGNList() override { return Call("ClearRxPGNList"); }
    int Command_ClearTxPGNList() override { return Call("ClearTxPGNList"); }
    // Enum arguments are printed as integers, so the binding test expects PGN_DISABLE as 0 and
    // PGN_ENABLE as 1.
    int Command_SetRxPGNEx(uint32_t p, PGNEnable_e e, uint32_t m) override
    {
        return Call("SetRxPGNEx(" + std::to_string(p) + "," + std::to_string(e) + "," + std::to_string(m) + ")");
    }
    int Command_SetTxPGNEx(uint32_t p, PGNEnable_e e, uint32_t a, uint32_t b) override
    {
        return Call("SetTxPGNEx(" + std::to_string(p) + "," + std::to_string(e) + "," + std::to_string(a) + "," +
                    std::to_string(b) + ")", "SetTxPGNEx");
    }
    int Command_ActivatePGNEnableLists() override { return Call("ActivatePGNEnableLists"); }
    int Command_CommitToEEPROM() override { return Call("CommitToEEPROM"); }
    int Command_GetRxPGN(uint32_t p) override { return Call("GetRxPGN(" + std::to_string(p) + ")"); }
    int Command_GetTxPGN(uint32_t p) override { return Call("GetTxPGN(" + std::to_string(p) + ")"); }
    // The count comes first, then that many codes in hex, so two codes {5, 7} record as
    // "SetPortBaudCodes(2: 05 07)".
    int Command_SetPortBaudCodes(int n, unsigned char* c) override
    {
        return Call("SetPortBaudCodes(" + std::to_string(n) + ": " + Bytes(n, c) + ")", "SetPortBaudCodes");
    }
    int Command_SetHardwareBaudCodes(int n, unsigned char* c) override
    {
        return Call("SetHardwareBaudCodes(" + std::to_string(n) + ": " + Bytes(n, c) + ")", "SetHardwareBaudCodes");
    }
    int Command_SetDefaultPGNEnableList(PGNEnableList_e l) override
    {
        return Call("SetDefaultPGNEnableList(" + std::to_string(l) + ")");
    }
    int Command_GetParamsPGNEnableLists() override { return Call("GetParamsPGNEnableLists"); }
    int Command_GetPortBaudCodes() override { return Call("GetPortBaudCodes"); }
    int Command_GetHardwareBaudCodes() override { return Call("GetHardwareBaudCodes"); }
    int Command_GetPortPCodes() override { return Call("GetPortPCodes"); }
    int Command_SetPortPCodes(int n, unsigned char* c) override
    {
        // The buffer is 16 bytes whatever the length passed.
        return Call("SetPortPCodes(" + std::to_string(n) + ": " + Bytes(16, c) + ")");
    }
    int Command_GetProductInfoN2K() override { return Call("GetProductInfoN2K"); }
    int Command_GetCanInfoField1() override { return Call("GetCanInfoField1"); }
    int Command_GetCanInfoField2() override { return Call("GetCanInfoField2"); }
    int Command_GetCanInfoField3() override { return Call("GetCanInfoField3"); }
    // t must not be null, since building a std::string from a null pointer is undefined.
    int Command_SetCanInfoField1(const char* t) override { return Call("SetCanInfoField1(" + std::string(t) + ")"); }
    int Command_SetCanInfoField2(const char* t) override { return Call("SetCanInfoField2(" + std::string(t) + ")"); }
    int Command_SetCanInfoField3(const char* t) override { return Call("SetCanInfoField3(" + std::string(t) + ")"); }
    int Command_GetCanConfig() override { return Call("GetCanConfig"); }
    int Command_SetCanConfig(int a, int s, int d) override
    {
        return Call("SetCanConfig(" + std::to_string(a) + "," + std::to_string(s) + "," + std::to_string(d) + ")");
    }
    // Only the message's pgn field is recorded, so g_message appears as "N2KWrite(59904)".
    int N2K_Write(const N2KMsg_s* m) override { return Call("N2KWrite(" + std::to_string(m->pgn) + ")", "N2KWrite"); }

private:
    // The call is logged before its result is looked up, so a failing call still appears in the
    // list. The lookup tries the name key first, then the full call string, then answers 0. With
    // results {"SetStream(0)": -1153}, SetStream(0) misses "SetStream", hits "SetStream(0)" and
    // returns -1153, while SetStream(1) misses both and returns 0.
    int Call(const std::string& call, const std::string& name = {})
    {
        calls.push_back(call);
        const auto it = results.find(name.empty() ? call : name);
        if (it != results.end())
            return it->second;
        // A stream selection may be failed for one stream only.
        const auto exact = results.find(call);
        return exact == results.end() ? 0 : exact->second;
    }
};

// One row of the parameterized table: the device's stream and model id before the command, the
// results preset on the wrapper, the command to run, and the expected call list and return value.
struct CommandCase {
    // Also used as the gtest test name by the name generator, so each must be unique and made only
    // of letters, digits and underscores.
    const char* name;
    int stream;
    int32_t modelId;
    std::map<std::string, int> results;
    // Runs against the bound device; its return value is compared with result.
    std::function<int(CDevice&)> command;
    Calls calls;
    int result;
};

// gtest calls this to print a parameter, so failure messages show the case name instead of a byte
// dump of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class DeviceCommandTest : public ::testing::TestWithParam<CommandCase> {};

// Each run builds its own wrapper and device, so recorded calls and preset results never carry
// over between cases.
TEST_P(DeviceCommandTest, CommandSendsItsCallsInOrder)
{
    const CommandCase& c = GetParam();
    RecordingWrapper wrapper;
    wrapper.results = c.results;
    CDevice device;
    // The command's wrapper calls go through the delegates this binds, as the binding test below
    // checks, so binding must come before the command runs.
    BindDeviceCommands(device, wrapper);
    // The command reads these two fields: the stream decides which SetStream calls are made, and
    // the model id decides values such as the P-code length.
    device.m_stream = static_cast<stream_t>(c.stream);
    device.m_modelId = c.modelId;
    // EXPECT_EQ does not stop the test, so the call list is still compared when the return value
    // is wrong.
    EXPECT_EQ(c.command(device), c.result);
    EXPECT_EQ(wrapper.calls, c.calls);
}

// A failure code preset on every SetStream call; the cases expect it to be returned unchanged.
constexpr int kMissing = -1896;
// The expected 16-byte buffer for SetPortPCode(2): byte 1 holds the code 2 and every other byte is
// FF, whatever length is passed.
const std::string kPCodeBuffer = "FF 02 FF FF FF FF FF FF FF FF FF FF FF FF FF FF";

// Only its pgn, 59904, is recorded by the wrapper; both tests pass its address.
N2KMsg_s g_message{0, 59904, 6, 255, 35, 0, 3, {0x14, 0xF0, 0x01}};

// With stream 255 and model id 0xFFFF, RequestOperatingMode asks on streams 0 and 1, and a failed
// SetStream(0) skips only stream 0's query. SetBaudRate sends 05 and then a rate code (4800 gives
// 02, 115200 gives 07, 230400 gives 08, the unlisted 1000 gives 0C) to the port, then to the
// hardware if flagged, stopping after a failed port command. Model id 0xFFFF gives P-code length
// 16 and 36 gives 2. A failed SetStream stops any command and its code is returned.
INSTANTIATE_TEST_SUITE_P(
    Operations, DeviceCommandTest,
    ::testing::Values(
        CommandCase{"OperatingModeWithoutAStreamAsksOnBothStreams", 255, 0xFFFF, {{"GetOperatingMode", 7}},
                    [](CDevice& d) { return d.RequestOperatingMode(); },
                    {"SetStream(0)", "GetOperatingMode", "SetStream(1)", "GetOperatingMode"}, 7},
        CommandCase{"OperatingModeStillAsksOnStream1WhenStream0Fails", 255, 0xFFFF, {{"SetStream(0)", -1153}},
                    [](CDevice& d) { return d.RequestOperatingMode(); },
                    {"SetStream(0)", "SetStream(1)", "GetOperatingMode"}, 0},
        CommandCase{"OperatingModeOnAKnownStreamAsksOnce", 0, 14, {},
                    [](CDevice& d) { return d.RequestOperatingMode(); }, {"SetStream(0)", "GetOperatingMode"}, 0},
        CommandCase{"PortBaudRateSendsItsCodeToThePortOnly", 0, 14, {},
                    [](CDevice& d) { return d.SetBaudRate(115200, true, false); },
                    {"SetStream(0)", "SetPortBaudCodes(2: 05 07)"}, 0},
        CommandCase{"UnlistedBaudRateIsSentAsCode12", 1, 7, {},
                    [](CDevice& d) { return d.SetBaudRate(1000, false, true); },
                    {"SetStream(1)", "SetHardwareBaudCodes(2: 05 0C)"}, 0},
        CommandCase{"BaudRateWithNeitherFlagOnlySelectsTheStream", 0, 14, {},
                    [](CDevice& d) { return d.SetBaudRate(9600, false, false); }, {"SetStream(0)"}, 0},
        CommandCase{"BaudRateStopsAfterAFailedPortCommand", 0, 14, {{"SetPortBaudCodes", -1193}},
                    [](CDevice& d) { return d.SetBaudRate(230400, true, true); },
                    {"SetStream(0)", "SetPortBaudCodes(2: 05 08)"}, -1193},
        CommandCase{"BaudRateToBothPortsSendsTheSameCodes", 0, 14, {{"SetHardwareBaudCodes", -5}},
                    [](CDevice& d) { return d.SetBaudRate(4800, true, true); },
                    {"SetStream(0)", "SetPortBaudCodes(2: 05 02)", "SetHardwareBaudCodes(2: 05 02)"}, -5},
        CommandCase{"PCodeOfAFamily0GatewayPassesLength16", 0, 0xFFFF, {},
                    [](CDevice& d) { return d.SetPortPCode(2); },
                    {"SetStream(0)", "SetPortPCodes(16: " + kPCodeBuffer + ")"}, 0},
        CommandCase{"PCodeOfAFamily2GatewayPassesLength2", 0, 36, {},
                    [](CDevice& d) { return d.SetPortPCode(2); },
                    {"SetStream(0)", "SetPortPCodes(2: " + kPCodeBuffer + ")"}, 0},
        CommandCase{"InstallationTextGoesToItsField", 0, 14, {},
                    [](CDevice& d) { return d.SetCanInfoField("Helm", 2); }, {"SetStream(0)", "SetCanInfoField2(Helm)"}, 0},
        CommandCase{"ManufacturerTextGoesToField3", 0, 14, {},
                    [](CDevice& d) { return d.SetCanInfoField("Zelvane", 3); },
                    {"SetStream(0)", "SetCanInfoField3(Zelvane)"}, 0},
        CommandCase{"TextOfAnotherFieldOnlySelectsTheStream", 0, 14, {},
                    [](CDevice& d) { return d.SetCanInfoField("Helm", 4); }, {"SetStream(0)"}, 0},
        CommandCase{"TransmitPGNPassesItsArgumentsUnchanged", 0, 14, {{"SetTxPGNEx", -3}},
                    [](CDevice& d) { return d.SetTxPGN(129025, PGN_ENABLE, 1000, 7); },
                    {"SetStream(0)", "SetTxPGNEx(129025,1,1000,7)"}, -3},
        CommandCase{"MessageGoesOutAfterTheStream", 0, 14, {},
                    [](CDevice& d) { return d.SendN2KMessage(&g_message); }, {"SetStream(0)", "N2KWrite(59904)"}, 0},
        CommandCase{"FailedStreamSelectionStopsTheCommand", 0, 14, {{"SetStream", kMissing}},
                    [](CDevice& d) { return d.SendN2KMessage(&g_message); }, {"SetStream(0)"}, kMissing},
        CommandCase{"FailedStreamSelectionStopsTheBaudRate", 255, 14, {{"SetStream", kMissing}},
                    [](CDevice& d) { return d.SetBaudRate(9600, true, true); }, {"SetStream(255)"}, kMissing}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Each bound delegate is called once with no stream selection in between, so the list shows
// exactly the operation and argument text each delegate produces; nothing is preset, so every call
// answers 0.
TEST(DeviceCommandBindingTest, EveryDelegateReachesTheWrapperOperationOfItsName)
{
    RecordingWrapper wrapper;
    CDevice d;
    BindDeviceCommands(d, wrapper);
    // Both baud delegates get the same two codes, so both are expected as "05 07".
    unsigned char codes[2] = {5, 7};
    char text[] = "Mast";
    // STREAM_N183 is expected to be recorded as "SetStream(1)".
    d.m_cmdSetStream(STREAM_N183);
    d.m_cmdGetOperatingMode();
    d.m_cmdSetOperatingMode(2);
    d.m_cmdGetRxPGNList();
    d.m_cmdGetTxPGNList();
    d.m_cmdClearRxPGNList();
    d.m_cmdClearTxPGNList();
    d.m_cmdSetRxPGNEx(127250, PGN_DISABLE, 3);
    d.m_cmdSetTxPGNEx(129025, PGN_ENABLE, 1, 2);
    d.m_cmdActivatePGNEnableLists();
    d.m_cmdCommitToEEPROM();
    d.m_cmdGetRxPGN(1);
    d.m_cmdGetTxPGN(2);
    d.m_cmdSetPortBaudCodes(2, codes);
    d.m_cmdSetHardwareBaudCodes(2, codes);
    // PGN_LIST_TX is expected to be recorded as 1.
    d.m_cmdSetDefaultPGNEnableList(PGN_LIST_TX);
    d.m_cmdGetParamsPGNEnableLists();
    d.m_cmdGetPortBaudCodes();
    d.m_cmdGetHardwareBaudCodes();
    d.m_cmdGetPortPCodes();
    d.m_cmdGetProductInfoN2K();
    d.m_cmdGetCanInfoField1();
    d.m_cmdGetCanInfoField2();
    d.m_cmdGetCanInfoField3();
    d.m_cmdSetCanInfoField1(text);
    d.m_cmdSetCanInfoField2(text);
    d.m_cmdSetCanInfoField3(text);
    d.m_cmdGetCanConfig();
    d.m_cmdSetCanConfig(35, 9, 4);
    d.m_cmdN2KWrite(&g_message);
    // Entries match the calls above one to one, so a delegate bound to the wrong operation shows
    // up as a mismatch at that position.
    EXPECT_EQ(wrapper.calls,
              (Calls{"SetStream(1)", "GetOperatingMode", "SetOperatingMode(2)", "GetRxPGNList", "GetTxPGNList",
                     "ClearRxPGNList", "ClearTxPGNList", "SetRxPGNEx(127250,0,3)", "SetTxPGNEx(129025,1,1,2)",
                     "ActivatePGNEnableLists", "CommitToEEPROM", "GetRxPGN(1)", "GetTxPGN(2)",
                     "SetPortBaudCodes(2: 05 07)", "SetHardwareBaudCodes(2: 05 07)", "SetDefaultPGNEnableList(1)",
                     "GetParamsPGNEnableLists", "GetPortBaudCodes", "GetHardwareBaudCodes", "GetPortPCodes",
                     "GetProductInfoN2K", "GetCanInfoField1", "GetCanInfoField2", "GetCanInfoField3",
                     "SetCanInfoField1(Mast)", "SetCanInfoField2(Mast)", "SetCanInfoField3(Mast)", "GetCanConfig",
                     "SetCanConfig(35,9,4)", "N2KWrite(59904)"}));
}

}  // namespace
