// The loader and the wrapper against a table of fake entry points: what is forwarded, in which
// order, what is stored, and what happens when the library or one of its entry points is missing.
#include "link/comms/dll_load.h"
#include "link/comms/zcomms_wrapper.h"
#include "platform/utc_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Each fake appends one label per call; tests clear this and compare the whole sequence with
// ElementsAre, so both the order and the count of forwarded calls are checked.
std::vector<std::string> g_calls;
// Returned by FakeOpen and FakeLogEnable, so a test can force a failure code; the fixture resets
// it to 0 before each test.
int g_result = 0;
// Last arguments given to the log entry point, kept so tests can check what the wrapper built.
std::string g_logName;
int g_logFlags = -1;

// The handle 7 written here shows up in the "Open 7 ..." label, which proves the wrapper passes on
// the handle it got from Create.
int FakeCreate(int* handle)
{
    g_calls.push_back("Create");
    *handle = 7;
    return 0;
}
int FakeEnumerate(void*)
{
    g_calls.push_back("EnumerateSerialPorts");
    return 0;
}
int FakeOpen(int handle, int port, int baud)
{
    g_calls.push_back("Open " + std::to_string(handle) + " " + std::to_string(port) + " " + std::to_string(baud));
    return g_result;
}
int FakeClose(int)
{
    g_calls.push_back("Close");
    return 0;
}
int FakeDestroy(int)
{
    g_calls.push_back("Destroy");
    return 0;
}
int FakeDestroyAll()
{
    g_calls.push_back("DestroyAll");
    return 0;
}
int FakeSetN2KCallback(int, ZCommsRxCallback cb, void*)
{
    // A null callback is recorded as "clear", so tests can tell clearing apart from setting.
    g_calls.push_back(cb ? "N2K callback" : "N2K clear");
    return 0;
}
int FakeSetN183Callback(int, ZCommsRxCallback cb, void*)
{
    g_calls.push_back(cb ? "N183 callback" : "N183 clear");
    return 0;
}
int FakeSetSXPCallback(int, ZCommsRxCallback cb, void*)
{
    g_calls.push_back(cb ? "SXP callback" : "SXP clear");
    return 0;
}
int FakeDecodeSetCallback(int, unsigned id, ZCommsDecodeCallback cb, void*)
{
    g_calls.push_back((cb ? "Decode callback " : "Decode clear ") + std::to_string(id));
    // Only id 0xBAD fails, so a test can place the failing id first or last and see which result
    // the wrapper returns.
    return id == 0xBAD ? -1139 : 0;
}
int FakeLogEnable(int, const char* name, int flags)
{
    g_logName = name;
    g_logFlags = flags;
    return g_result;
}
int FakeSetStream(int, stream_t stream)
{
    // Streams up to 1 are accepted and larger values fail with -1153, which lets a test check that
    // library errors pass through unchanged.
    return stream <= 1 ? 0 : -1153;
}
const char* FakeModelName(int32_t, int32_t)
{
    return "Gateway 36";
}

// Any function pointer is stored as a ZCommsProc; the wrapper must cast each slot back to the
// right signature before calling it.
template <class Fn>
void Fill(CDllLoadZComms& dll, ZCommsExportIndex index, Fn fn)
{
    dll.ZCommsExportTable[index] = reinterpret_cast<ZCommsProc>(fn);
}

// A loader that finds no file, then gets the fakes put in its table by hand.
class FakeLibrary : public ::testing::Test {
protected:
    // The file name is never found, so the loader starts with every table slot empty, as the
    // MissingLibrary test checks; the fixture then fills the slots by hand.
    FakeLibrary() : dll("libKeelsightNoSuchLibrary.so")
    {
        g_calls.clear();
        g_result = 0;
        // Marking enumeration as done keeps constructors from calling EnumerateSerialPorts; only
        // the enumeration test resets this to false.
        CZCommsWrapper::s_serialPortsEnumerated = true;
        Fill(dll, ZCOMMS_INDEX_ZCommsCreate, FakeCreate);
        Fill(dll, ZCOMMS_INDEX_ZCommsEnumerateSerialPorts, FakeEnumerate);
        Fill(dll, ZCOMMS_INDEX_ZCommsOpen, FakeOpen);
        Fill(dll, ZCOMMS_INDEX_ZCommsClose, FakeClose);
        Fill(dll, ZCOMMS_INDEX_ZCommsDestroy, FakeDestroy);
        Fill(dll, ZCOMMS_INDEX_ZCommsN2K_SetRxCallback, FakeSetN2KCallback);
        Fill(dll, ZCOMMS_INDEX_ZCommsN183_SetRxCallback, FakeSetN183Callback);
        Fill(dll, ZCOMMS_INDEX_ZCommsSXP_SetRxCallback, FakeSetSXPCallback);
        Fill(dll, ZCOMMS_INDEX_ZCommsDecode_SetCallback, FakeDecodeSetCallback);
        Fill(dll, ZCOMMS_INDEX_ZCommsLog_Enable, FakeLogEnable);
        Fill(dll, ZCOMMS_INDEX_ZCommsCommand_SetStream, FakeSetStream);
        Fill(dll, ZCOMMS_INDEX_ZCommsDecode_GetModelIDName, FakeModelName);
    }

    CDllLoadZComms dll;
};

// No-op callbacks; the fakes look only at whether the pointer is null.
void Callback(void*) {}
void DecodeCallback(void*, unsigned, int) {}

TEST_F(FakeLibrary, OpenWithPortZeroOnlyClosesAndReturnsTheCloseResult)
{
    CZCommsWrapper w(&dll);
    // Drops the Create record from construction so only the calls made by Open remain.
    g_calls.clear();
    // With port 0, Open only closes and returns the result of Close, and the port does not count
    // as open.
    w.SetPort(0);
    EXPECT_EQ(w.Open(), 0);
    EXPECT_THAT(g_calls, ElementsAre("Close"));
    EXPECT_FALSE(w.IsOpen());
}

TEST_F(FakeLibrary, OpenClosesFirstThenOpensTheStoredPortAndBaud)
{
    CZCommsWrapper w(&dll);
    g_calls.clear();
    // Defaults before any setter is called: port -1 and baud 115200.
    EXPECT_EQ(w.GetPort(), -1);
    EXPECT_EQ(w.GetBaud(), 115200);
    w.SetPort(5);
    w.SetBaud(38400);
    EXPECT_EQ(w.Open(), 0);
    // Close always comes before Open, even when nothing was open.
    EXPECT_THAT(g_calls, ElementsAre("Close", "Open 7 5 38400"));
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.Close(), 0);
    EXPECT_FALSE(w.IsOpen());
}

TEST_F(FakeLibrary, FailedOpenReturnsTheCodeAndLeavesThePortClosed)
{
    CZCommsWrapper w(&dll);
    w.SetPort(3);
    // Set after construction so only Open fails; the code is returned and also stored as
    // LastResult.
    g_result = -1175;
    EXPECT_EQ(w.Open(), -1175);
    EXPECT_EQ(w.LastResult(), -1175);
    EXPECT_FALSE(w.IsOpen());
}

TEST_F(FakeLibrary, DestructionClosesClearsTheReceiveCallbacksThenEndsTheHandle)
{
    {
        CZCommsWrapper w(&dll);
        g_calls.clear();
    }
    // Teardown order: close the port, clear the three receive callbacks, then destroy the handle.
    EXPECT_THAT(g_calls, ElementsAre("Close", "N2K clear", "N183 clear", "SXP clear", "Destroy"));
}

TEST_F(FakeLibrary, LibraryWithoutDestroyGetsItsReplyCallbacksClearedInstead)
{
    // With no Destroy entry, the wrapper instead clears every decode id it registered;
    // std::to_string prints them in decimal, so 0xA011 becomes 40977 and 0xA0F2 becomes 41202.
    dll.ZCommsExportTable[ZCOMMS_INDEX_ZCommsDestroy] = nullptr;
    {
        CZCommsWrapper w(&dll);
        const unsigned ids[] = {0xA011, 0xA0F2};
        w.Decode_SetCallbacks(ids, 2, DecodeCallback, &w);
        g_calls.clear();
    }
    EXPECT_THAT(g_calls, ElementsAre("Close", "N2K clear", "N183 clear", "SXP clear", "Decode clear 40977",
                                     "Decode clear 41202"));
}

TEST_F(FakeLibrary, SetCallbacksReturnsOnlyTheLastResult)
{
    CZCommsWrapper w(&dll);
    const unsigned ids[] = {0xBAD, 0xA011};
    // 0xBAD fails first, but 0xA011 then succeeds, so 0 is returned because only the last result
    // counts.
    EXPECT_EQ(w.Decode_SetCallbacks(ids, 2, DecodeCallback, nullptr), 0);
    const unsigned bad[] = {0xA011, 0xBAD};
    EXPECT_EQ(w.Decode_SetCallbacks(bad, 2, DecodeCallback, nullptr), -1139);
    g_calls.clear();
    // A count of 0 makes no library call and returns the previous result, -1139.
    EXPECT_EQ(w.Decode_SetCallbacks(ids, 0, DecodeCallback, nullptr), -1139);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(FakeLibrary, ToggleStartsALogWithAUtcSuffixAndStopsItWithAnEmptyName)
{
    // Its destructor restores the real clock on any exit from this test, so later tests do not see
    // the fixed time.
    struct RealClockAfterwards {
        ~RealClockAfterwards() { platform::SetUtcNowForTesting(nullptr); }
    } restore;
    CZCommsWrapper w(&dll);
    // The suffix is _YYYYMMDD_HHMMSS taken from this time, and the milliseconds are dropped.
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2024, 3, 7, 9, 15, 2, 731}; });
    // Passing true adds the UTC suffix; the later test passes false and the name "log" reaches the
    // library unchanged.
    w.SetLogFileName("/home/u/Documents/COM3 USB Serial Por", true);
    EXPECT_EQ(w.ToggleLogging(), 0);
    EXPECT_EQ(g_logName, "/home/u/Documents/COM3 USB Serial Por_20240307_091502");
    // Flags default to 3, the same value LogFlags reports after a rejected SetLogFlags.
    EXPECT_EQ(g_logFlags, 3);
    EXPECT_TRUE(w.IsLogging());

    EXPECT_EQ(w.ToggleLogging(), 0);
    // Stopping sends an empty name with flags 0.
    EXPECT_EQ(g_logName, "");
    EXPECT_EQ(g_logFlags, 0);
    EXPECT_FALSE(w.IsLogging());

    // Each start reads the clock again, so a restart one second later gets a new suffix.
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2024, 3, 7, 9, 15, 3, 0}; });
    w.ToggleLogging();
    EXPECT_EQ(g_logName, "/home/u/Documents/COM3 USB Serial Por_20240307_091503");
}

TEST_F(FakeLibrary, FailedLogStartLeavesLoggingOff)
{
    CZCommsWrapper w(&dll);
    w.SetLogFileName("log", false);
    g_result = -1147;
    EXPECT_EQ(w.ToggleLogging(), -1147);
    EXPECT_EQ(g_logName, "log");
    EXPECT_FALSE(w.IsLogging());
}

TEST_F(FakeLibrary, LogFlagsAreKeptOnlyWhenTheyHoldADirection)
{
    CZCommsWrapper w(&dll);
    // The value 4 is not stored and 3 remains; the value 1 is stored.
    w.SetLogFlags(4);
    EXPECT_EQ(w.LogFlags(), 3);
    w.SetLogFlags(1);
    EXPECT_EQ(w.LogFlags(), 1);
}

TEST_F(FakeLibrary, OnlyTheFirstWrapperOfTheProcessEnumeratesPorts)
{
    // With the flag false, the first wrapper enumerates right after Create and sets the flag, so
    // the second wrapper only creates.
    CZCommsWrapper::s_serialPortsEnumerated = false;
    g_calls.clear();
    CZCommsWrapper first(&dll);
    CZCommsWrapper second(&dll);
    EXPECT_THAT(g_calls, ElementsAre("Create", "EnumerateSerialPorts", "Create"));
}

TEST_F(FakeLibrary, NameLookUpsReturnTheLibraryTextOrEmpty)
{
    CZCommsWrapper w(&dll);
    EXPECT_STREQ(w.Decode_GetModelIDName(36, 0), "Gateway 36");
    // The data-type name slot was never filled, so the wrapper returns empty text rather than a
    // null pointer.
    EXPECT_STREQ(w.Decode_GetDataTypeName(1, 0), "");
}

TEST_F(FakeLibrary, MissingEntryPointGivesDllNotLoadedWhileTheOthersWork)
{
    CZCommsWrapper w(&dll);
    EXPECT_EQ(w.Command_SetStream(STREAM_N2K), 0);
    // A missing slot yields ERR_DLL_NOT_LOADED and stores it as LastResult, while filled slots
    // keep working.
    EXPECT_EQ(w.Command_GetOperatingMode(), ERR_DLL_NOT_LOADED);
    EXPECT_EQ(w.LastResult(), ERR_DLL_NOT_LOADED);
    EXPECT_EQ(w.Command_SetStream(static_cast<stream_t>(255)), -1153);
}

TEST_F(FakeLibrary, LoaderEndsAllHandlesAtExitOnlyWhenTheLibraryHasDestroyAll)
{
    {
        CDllLoadZComms withDestroyAll("libKeelsightNoSuchLibrary.so");
        // Only a loader whose table holds DestroyAll calls it when destroyed; the fixture's loader
        // leaves that slot empty.
        Fill(withDestroyAll, ZCOMMS_INDEX_ZCommsDestroyAll, FakeDestroyAll);
        g_calls.clear();
    }
    EXPECT_THAT(g_calls, ElementsAre("DestroyAll"));
    g_calls.clear();
    { CDllLoadZComms without("libKeelsightNoSuchLibrary.so"); }
    EXPECT_TRUE(g_calls.empty());
}

TEST(MissingLibrary, LoaderStateIsNotFoundAndEveryEntryIsEmpty)
{
    CDllLoadZComms dll("libKeelsightNoSuchLibrary.so");
    EXPECT_EQ(dll.State(), ERR_DLL_NOT_FOUND);
    for (ZCommsProc entry : dll.ZCommsExportTable)
        EXPECT_EQ(entry, nullptr);
    // Unloading a loader that never loaded anything leaves its state at not found.
    dll.Unload();
    EXPECT_EQ(dll.State(), ERR_DLL_NOT_FOUND);  // nothing was loaded, so nothing is unloaded
}

TEST(MissingLibrary, EveryWrapperOperationReturnsDllNotLoadedAndNamesAreEmpty)
{
    CDllLoadZComms dll("libKeelsightNoSuchLibrary.so");
    CZCommsWrapper w(&dll);
    // Create is missing, so the error is already stored once construction ends.
    EXPECT_EQ(w.LastResult(), ERR_DLL_NOT_LOADED);
    N2KMsg_s n2k{};
    N183Msg_s n183{};
    sDecodeOperatingMode mode{};
    sDecodeTag tag{};
    sDecodeArray_u8 array{};
    int value = 0;
    unsigned char codes[2] = {5, 7};
    // The operations are kept in a vector so a failure message can name the index of the one that
    // broke.
    const std::vector<std::function<int()>> operations = {
        [&] { return w.Open(); },
        [&] { return w.Close(); },
        [&] { return w.GetRxLoading(&value); },
        [&] { return w.Command_SetStream(STREAM_N2K); },
        [&] { return w.Command_GetOperatingMode(); },
        [&] { return w.Command_SetOperatingMode(2); },
        [&] { return w.Command_SetPortBaudCodes(2, codes); },
        [&] { return w.Command_SetRxPGNEx(127250, PGN_ENABLE, 1); },
        [&] { return w.Command_SetCanInfoField1("x"); },
        [&] { return w.Command_SetCanConfig(35, 1, 2); },
        [&] { return w.StartLogging(); },
        [&] { return w.StopLogging(); },
        [&] { return w.Decode_SetCallback(0xA011, DecodeCallback, nullptr); },
        [&] { return w.Decode_GetTag(&tag, 0xA04B); },
        [&] { return w.Decode_GetTagAndData(&array, 0xA013, 223); },
        [&] { return w.Decode_GetOperatingMode(&mode); },
        [&] { return w.N2K_SetRxCallback(Callback, nullptr); },
        [&] { return w.N2K_Read(&n2k); },
        [&] { return w.N2K_GetRxQSize(&value); },
        [&] { return w.N2K_Write(&n2k); },
        [&] { return w.N183_SetRxCallback(Callback, nullptr); },
        [&] { return w.N183_Read(&n183); },
    };
    for (size_t i = 0; i < operations.size(); ++i)
        EXPECT_EQ(operations[i](), ERR_DLL_NOT_LOADED) << "operation " << i;
    // Even with a nonzero port, Open returns the error and the port is never marked open.
    w.SetPort(4);
    EXPECT_EQ(w.Open(), ERR_DLL_NOT_LOADED);
    EXPECT_FALSE(w.IsOpen());
    EXPECT_STREQ(w.Decode_GetModelIDName(36, 0), "");
    EXPECT_STREQ(w.Decode_GetUARTBaudCodeName(7, 0), "");
    EXPECT_STREQ(w.Decode_GetCANBaudCodeName(16, 0), "");
    EXPECT_STREQ(w.Decode_GetDataTypeName(1, 0), "");
}

}  // namespace
