#include "tests/ui/support/fake_library.h"

#include "zcomms_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace ui_test {

FakeLibraryState& FakeLibrary()
{
    // Built on first use and shared by every fake and by every library that MakeFakeLibrary
    // returns.
    static FakeLibraryState state;
    return state;
}

namespace {

void Call(std::string text)
{
    FakeLibrary().calls.push_back(std::move(text));
}

int FakeCreate(int* handle)
{
    *handle = 7;
    return 0;
}
int FakeDestroy(int)
{
    return 0;
}
int FakeEnumerate(void*)
{
    return 0;
}
int FakeOpen(int, int port, int baud)
{
    Call("Open " + std::to_string(port) + " " + std::to_string(baud));
    // With openResultOf holding {3: 5}, opening port 3 returns 5 and every other port returns
    // openResult.
    const auto found = FakeLibrary().openResultOf.find(port);
    return found != FakeLibrary().openResultOf.end() ? found->second : FakeLibrary().openResult;
}
// A running log that the call just made could not write ends, and the call tells so.
void FailRunningLog(bool& when)
{
    FakeLibraryState& library = FakeLibrary();
    // std::exchange clears the flag even when no log is running, so a requested failure fires at
    // most once.
    if (!std::exchange(when, false) || library.logState.running == 0)
        return;
    library.logState.running = 0;
    library.logState.failure = ERR_COMMS_LOG_FILE_ERROR;
    library.logState.osError = ENOSPC;
    // The path is built from the current logName, so a logName of "trip" gives "trip.log".
    // snprintf truncates to the buffer size.
    std::snprintf(library.logState.path, sizeof library.logState.path, "%s.log", library.logName.c_str());
    std::snprintf(library.logState.reason, sizeof library.logState.reason, "%s", std::strerror(ENOSPC));
    if (library.logFailureCallback != nullptr)
        library.logFailureCallback(library.logFailureContext, ERR_COMMS_LOG_FILE_ERROR);
}

int FakeClose(int)
{
    FailRunningLog(FakeLibrary().logFailsAtClose);
    return 0;
}
int FakeSetRxCallback(int, ZCommsRxCallback, void*)
{
    return 0;
}
int FakeDecodeSetCallback(int, unsigned, ZCommsDecodeCallback, void*)
{
    return FakeLibrary().decodeCallbackResult;
}
int FakeLogEnable(int, const char* name, int flags)
{
    // A non-empty name starts a log and an empty name stops it. A failing start returns before any
    // state changes.
    if (name[0] != '\0' && FakeLibrary().logStartResult != 0)
        return FakeLibrary().logStartResult;
    if (name[0] == '\0')
        FailRunningLog(FakeLibrary().logFailsAtStop);
    FakeLibrary().logName = name;
    FakeLibrary().logFlags = flags;
    FakeLibrary().logState.running = name[0] != '\0' ? 1 : 0;
    return 0;
}
int FakeLogSetFailureCallback(int, ZCommsLogFailureCallback callback, void* context)
{
    FakeLibrary().logFailureCallback = callback;
    FakeLibrary().logFailureContext = context;
    return 0;
}
int FakeLogGetState(int, ZCommsLogState_s* state)
{
    *state = FakeLibrary().logState;
    return 0;
}
int FakeSend(int)
{
    return 0;
}
int FakeSetStream(int, stream_t)
{
    return 0;
}
int FakeGetRxLoading(int, int* load)
{
    // On error, *load is left unwritten.
    if (FakeLibrary().rxLoadingResult != 0)
        return FakeLibrary().rxLoadingResult;
    *load = FakeLibrary().rxLoading;
    return 0;
}
int FakeSetOperatingMode(int, uint16_t mode)
{
    Call("SetOperatingMode " + std::to_string(mode));
    return 0;
}

template <class Fn>
void Fill(CDllLoadZComms& dll, ZCommsExportIndex index, Fn fn)
{
    // Every entry is stored as the common ZCommsProc type, so the caller must cast it back to the
    // matching signature.
    dll.ZCommsExportTable[index] = reinterpret_cast<ZCommsProc>(fn);
}

}  // namespace

std::unique_ptr<CDllLoadZComms> MakeFakeLibrary()
{
    auto dll = std::make_unique<CDllLoadZComms>("libKeelsightNoSuchLibrary.so");
    Fill(*dll, ZCOMMS_INDEX_ZCommsCreate, FakeCreate);
    Fill(*dll, ZCOMMS_INDEX_ZCommsDestroy, FakeDestroy);
    Fill(*dll, ZCOMMS_INDEX_ZCommsEnumerateSerialPorts, FakeEnumerate);
    Fill(*dll, ZCOMMS_INDEX_ZCommsOpen, FakeOpen);
    Fill(*dll, ZCOMMS_INDEX_ZCommsClose, FakeClose);
    Fill(*dll, ZCOMMS_INDEX_ZCommsN2K_SetRxCallback, FakeSetRxCallback);
    Fill(*dll, ZCOMMS_INDEX_ZCommsN183_SetRxCallback, FakeSetRxCallback);
    Fill(*dll, ZCOMMS_INDEX_ZCommsSXP_SetRxCallback, FakeSetRxCallback);
    Fill(*dll, ZCOMMS_INDEX_ZCommsDecode_SetCallback, FakeDecodeSetCallback);
    Fill(*dll, ZCOMMS_INDEX_ZCommsLog_Enable, FakeLogEnable);
    Fill(*dll, ZCOMMS_INDEX_ZCommsCommand_SetStream, FakeSetStream);
    // GetOperatingMode only needs a handle and a zero return, so FakeSend serves it.
    Fill(*dll, ZCOMMS_INDEX_ZCommsCommand_GetOperatingMode, FakeSend);
    Fill(*dll, ZCOMMS_INDEX_ZCommsCommand_SetOperatingMode, FakeSetOperatingMode);
    Fill(*dll, ZCOMMS_INDEX_ZCommsGetRxLoading, FakeGetRxLoading);
    // The log failure callback and the state query sit in the extension table, not in the export
    // table.
    dll->ZCommsExtensionTable[ZCOMMS_EXTENSION_INDEX_ZCommsLog_SetFailureCallback] =
        reinterpret_cast<ZCommsProc>(FakeLogSetFailureCallback);
    dll->ZCommsExtensionTable[ZCOMMS_EXTENSION_INDEX_ZCommsLog_GetState] =
        reinterpret_cast<ZCommsProc>(FakeLogGetState);
    return dll;
}

}  // namespace ui_test
