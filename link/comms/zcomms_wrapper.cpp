/*
 * Wraps the communications library loaded through the given loader: each method looks up the
 * export it needs and forwards its arguments. Port, baud, log name, log flags and the open and
 * logging states are kept by the wrapper and changed only when the matching library call returns
 * 0. Registrations are tracked, reply identifiers in m_replyIds and the log failure callback by a
 * flag, so that ClearCallbacks or the destructor can undo exactly those. The destructor closes,
 * clears what is still registered, then destroys the handle.
 */
#include "link/comms/zcomms_wrapper.h"

#include "platform/utc_clock.h"

#include <algorithm>

// FORWARD pairs an export's function type with its index, so FORWARD(ZCommsOpen, m_port, m_baud)
// becomes Forward<ZCommsOpen_fn>(ZCOMMS_INDEX_ZCommsOpen, m_port, m_baud); __VA_OPT__ leaves out
// the comma when no arguments follow, as in FORWARD(ZCommsClose).
#define FORWARD(name, ...) Forward<name##_fn>(ZCOMMS_INDEX_##name __VA_OPT__(, ) __VA_ARGS__)

// Shared by every wrapper in the process: the first wrapper built enumerates the serial ports into
// s_serialPortBuffer, and later ones do not.
bool CZCommsWrapper::s_serialPortsEnumerated = false;
char CZCommsWrapper::s_serialPortBuffer[2056];

CZCommsWrapper::CZCommsWrapper(const CDllLoadZComms* dll) : m_dll(dll)
{
    const auto create = Entry<ZCommsCreate_fn>(ZCOMMS_INDEX_ZCommsCreate);
    // The create result, or ERR_DLL_NOT_LOADED when the create export is missing, becomes the
    // stored result.
    Store(create ? create(&m_handle) : ERR_DLL_NOT_LOADED);
    // The base name StartLogging uses until SetLogFileName replaces it.
    m_logFileName = "ZCommsLogFile";
    if (!s_serialPortsEnumerated) {
        // The flag is set before the enumeration is tried, so a missing export is not looked up
        // again by later wrappers.
        s_serialPortsEnumerated = true;
        if (const auto enumerate = Entry<ZCommsEnumerateSerialPorts_fn>(ZCOMMS_INDEX_ZCommsEnumerateSerialPorts))
            enumerate(s_serialPortBuffer);
    }
}

CZCommsWrapper::~CZCommsWrapper()
{
    // Calls the close export directly rather than Close(); as there, the open state is cleared
    // only on success, so a failed close leaves IsOpen as it was.
    if (FORWARD(ZCommsClose) == 0)
        m_open = false;
    // Already cleared by the owner, and nothing registered since: nothing to clear twice.
    if (!m_callbacksCleared) {
        // The receive callbacks are set to null while the handle still exists, before it is
        // destroyed below.
        FORWARD(ZCommsN2K_SetRxCallback, nullptr, nullptr);
        FORWARD(ZCommsN183_SetRxCallback, nullptr, nullptr);
        FORWARD(ZCommsSXP_SetRxCallback, nullptr, nullptr);
    }
    // When the destroy export is present only the handle is destroyed; the per-identifier clearing
    // runs only when that export is missing.
    if (const auto destroy = Entry<ZCommsDestroy_fn>(ZCOMMS_INDEX_ZCommsDestroy)) {
        destroy(m_handle);
    } else {
        // Without the destroy the reply callbacks would stay registered with a context that is
        // about to go away.
        for (unsigned id : m_replyIds)
            FORWARD(ZCommsDecode_SetCallback, id, nullptr, nullptr);
        // After a ClearCallbacks whose log clear succeeded, this flag is false and m_replyIds is
        // empty, so this branch then clears nothing more.
        if (m_logFailureCallbackSet)
            Log_ClearFailureCallback();
    }
}

// Undoes every registration the wrapper made while the handle is still alive: the three receive
// callbacks, each reply identifier in m_replyIds, and the log failure callback if one is set. The
// results of these clears are not returned.
void CZCommsWrapper::ClearCallbacks()
{
    FORWARD(ZCommsN2K_SetRxCallback, nullptr, nullptr);
    FORWARD(ZCommsN183_SetRxCallback, nullptr, nullptr);
    FORWARD(ZCommsSXP_SetRxCallback, nullptr, nullptr);
    for (unsigned id : m_replyIds)
        FORWARD(ZCommsDecode_SetCallback, id, nullptr, nullptr);
    // Emptied so the destructor's fallback does not clear the same identifiers again; a later
    // Decode_SetCallback starts the list afresh.
    m_replyIds.clear();
    if (m_logFailureCallbackSet)
        Log_ClearFailureCallback();
    // Read by the destructor, which then skips the receive-callback clears.
    m_callbacksCleared = true;
}

// Only stored, always returning 0; the library sees the baud at the next Open.
int CZCommsWrapper::SetBaud(int baud)
{
    m_baud = baud;
    return 0;
}

// Likewise only stored; port 0 makes the next Open close without reopening.
int CZCommsWrapper::SetPort(int port)
{
    m_port = port;
    return 0;
}

int CZCommsWrapper::GetBaud()
{
    return m_baud;
}

int CZCommsWrapper::GetPort()
{
    return m_port;
}

// The wrapper's own record from the last successful Open or Close, not a query of the library.
bool CZCommsWrapper::IsOpen()
{
    return m_open;
}

// Always closes first, storing the close result, so reopening with a new port or baud needs no
// separate Close. With port 0 it stops after the close, e.g. SetPort(0) then Open() leaves the
// connection closed. Otherwise the open result is returned and m_open is set only when it is 0.
int CZCommsWrapper::Open()
{
    const int closed = Store(Close());
    if (m_port == 0)
        return closed;
    const int result = FORWARD(ZCommsOpen, m_port, m_baud);
    if (result == 0)
        m_open = true;
    return result;
}

int CZCommsWrapper::Close()
{
    const int result = FORWARD(ZCommsClose);
    if (result == 0)
        m_open = false;
    return result;
}

int CZCommsWrapper::GetRxLoading(int* load) { return FORWARD(ZCommsGetRxLoading, load); }
int CZCommsWrapper::GetTxLoading(int32_t value) { return FORWARD(ZCommsGetTxLoading, value); }

int CZCommsWrapper::SXP_Write(int32_t value) { return FORWARD(ZCommsSXP_Write, value); }
int CZCommsWrapper::SXP_Read(int32_t value) { return FORWARD(ZCommsSXP_Read, value); }
int CZCommsWrapper::SXP_GetRxQSize(int32_t value) { return FORWARD(ZCommsSXP_GetRxQSize, value); }
int CZCommsWrapper::SXP_FlushRx() { return FORWARD(ZCommsSXP_FlushRx); }
int CZCommsWrapper::SXP_FlushTx() { return FORWARD(ZCommsSXP_FlushTx); }
// Registering is told of the callback before the export is called; the clear variant below
// forwards null directly without calling Registering.
int CZCommsWrapper::SXP_SetRxCallback(ZCommsRxCallback callback, void* context)
{
    Registering(callback);
    return FORWARD(ZCommsSXP_SetRxCallback, callback, context);
}
int CZCommsWrapper::SXP_ClearRxCallback() { return FORWARD(ZCommsSXP_SetRxCallback, nullptr, nullptr); }

// Each command forwards its arguments unchanged to the export of the same name and returns that
// result; none changes the wrapper's own state.
int CZCommsWrapper::Command_SetStream(stream_t stream) { return FORWARD(ZCommsCommand_SetStream, stream); }
int CZCommsWrapper::Command_SetN2KAddress(int32_t value) { return FORWARD(ZCommsCommand_SetN2KAddress, value); }
int CZCommsWrapper::Command_GetStream(int32_t value) { return FORWARD(ZCommsCommand_GetStream, value); }
int CZCommsWrapper::Command_GetN2KAddress(int32_t value) { return FORWARD(ZCommsCommand_GetN2KAddress, value); }
int CZCommsWrapper::Command_Reboot() { return FORWARD(ZCommsCommand_Reboot); }
int CZCommsWrapper::Command_ReInitMainApp() { return FORWARD(ZCommsCommand_ReInitMainApp); }
int CZCommsWrapper::Command_CommitToEEPROM() { return FORWARD(ZCommsCommand_CommitToEEPROM); }
int CZCommsWrapper::Command_CommitToFlash() { return FORWARD(ZCommsCommand_CommitToFlash); }
int CZCommsWrapper::Command_GetHardwareInfo() { return FORWARD(ZCommsCommand_GetHardwareInfo); }
int CZCommsWrapper::Command_GetOperatingMode() { return FORWARD(ZCommsCommand_GetOperatingMode); }
int CZCommsWrapper::Command_SetOperatingMode(uint16_t mode) { return FORWARD(ZCommsCommand_SetOperatingMode, mode); }
int CZCommsWrapper::Command_GetHardwareBaudCodes() { return FORWARD(ZCommsCommand_GetHardwareBaudCodes); }
// length and codes are passed through as given; the wrapper neither copies nor checks the buffer.
int CZCommsWrapper::Command_SetHardwareBaudCodes(int length, unsigned char* codes)
{
    return FORWARD(ZCommsCommand_SetHardwareBaudCodes, length, codes);
}
int CZCommsWrapper::Command_GetPortBaudCodes() { return FORWARD(ZCommsCommand_GetPortBaudCodes); }
int CZCommsWrapper::Command_SetPortBaudCodes(int length, unsigned char* codes)
{
    return FORWARD(ZCommsCommand_SetPortBaudCodes, length, codes);
}
int CZCommsWrapper::Command_GetPortPCodes() { return FORWARD(ZCommsCommand_GetPortPCodes); }
int CZCommsWrapper::Command_SetPortPCodes(int length, unsigned char* codes)
{
    return FORWARD(ZCommsCommand_SetPortPCodes, length, codes);
}
int CZCommsWrapper::Command_GetPortDupDelete() { return FORWARD(ZCommsCommand_GetPortDupDelete); }
int CZCommsWrapper::Command_SetPortDupDelete(int32_t first, int32_t second)
{
    return FORWARD(ZCommsCommand_SetPortDupDelete, first, second);
}
int CZCommsWrapper::Command_GetTotalTime() { return FORWARD(ZCommsCommand_GetTotalTime); }
int CZCommsWrapper::Command_SetTotalTime(int32_t first, int32_t second)
{
    return FORWARD(ZCommsCommand_SetTotalTime, first, second);
}
int CZCommsWrapper::Command_GetProductInfoN2K() { return FORWARD(ZCommsCommand_GetProductInfoN2K); }
int CZCommsWrapper::Command_GetCanConfig() { return FORWARD(ZCommsCommand_GetCanConfig); }
int CZCommsWrapper::Command_SetCanConfig(int address, int systemInstance, int deviceInstance)
{
    return FORWARD(ZCommsCommand_SetCanConfig, address, systemInstance, deviceInstance);
}
int CZCommsWrapper::Command_SetCanInfoField1(const char* text) { return FORWARD(ZCommsCommand_SetCanInfoField1, text); }
int CZCommsWrapper::Command_SetCanInfoField2(const char* text) { return FORWARD(ZCommsCommand_SetCanInfoField2, text); }
int CZCommsWrapper::Command_SetCanInfoField3(const char* text) { return FORWARD(ZCommsCommand_SetCanInfoField3, text); }
int CZCommsWrapper::Command_GetCanInfoField1() { return FORWARD(ZCommsCommand_GetCanInfoField1); }
int CZCommsWrapper::Command_GetCanInfoField2() { return FORWARD(ZCommsCommand_GetCanInfoField2); }
int CZCommsWrapper::Command_GetCanInfoField3() { return FORWARD(ZCommsCommand_GetCanInfoField3); }
int CZCommsWrapper::Command_SetRxPGN(int32_t first, int32_t second) { return FORWARD(ZCommsCommand_SetRxPGN, first, second); }
int CZCommsWrapper::Command_SetRxPGNEx(uint32_t pgn, PGNEnable_e enable, uint32_t mask)
{
    return FORWARD(ZCommsCommand_SetRxPGNEx, pgn, enable, mask);
}
int CZCommsWrapper::Command_GetRxPGN(uint32_t pgn) { return FORWARD(ZCommsCommand_GetRxPGN, pgn); }
int CZCommsWrapper::Command_SetTxPGN(int32_t first, int32_t second) { return FORWARD(ZCommsCommand_SetTxPGN, first, second); }
int CZCommsWrapper::Command_SetTxPGNEx(uint32_t pgn, PGNEnable_e enable, uint32_t word1, uint32_t word2)
{
    return FORWARD(ZCommsCommand_SetTxPGNEx, pgn, enable, word1, word2);
}
int CZCommsWrapper::Command_GetTxPGN(uint32_t pgn) { return FORWARD(ZCommsCommand_GetTxPGN, pgn); }
int CZCommsWrapper::Command_GetRxPGNList() { return FORWARD(ZCommsCommand_GetRxPGNList); }
int CZCommsWrapper::Command_GetTxPGNList() { return FORWARD(ZCommsCommand_GetTxPGNList); }
int CZCommsWrapper::Command_ClearPGNList(int32_t value) { return FORWARD(ZCommsCommand_ClearPGNList, value); }
int CZCommsWrapper::Command_ClearRxPGNList() { return FORWARD(ZCommsCommand_ClearRxPGNList); }
int CZCommsWrapper::Command_ClearTxPGNList() { return FORWARD(ZCommsCommand_ClearTxPGNList); }
int CZCommsWrapper::Command_ActivatePGNEnableLists() { return FORWARD(ZCommsCommand_ActivatePGNEnableLists); }
int CZCommsWrapper::Command_SetDefaultPGNEnableList(PGNEnableList_e list)
{
    return FORWARD(ZCommsCommand_SetDefaultPGNEnableList, list);
}
int CZCommsWrapper::Command_GetParamsPGNEnableLists() { return FORWARD(ZCommsCommand_GetParamsPGNEnableLists); }

// The library is not called: the name and time-stamp choice are only kept for the next
// StartLogging, a null name being kept as an empty one, and the stored result is set to 0.
int CZCommsWrapper::SetLogFileName(const char* name, bool timeStamp)
{
    m_logFileName = name ? name : "";
    m_logTimeStamp = timeStamp;
    return Store(0);
}

// Flags with neither of the two low bits set are ignored and the stored flags kept, e.g. 4 changes
// nothing while 5 is stored whole. Returns the last stored result rather than one of its own.
int CZCommsWrapper::SetLogFlags(int flags)
{
    if (flags & 3)
        m_logFlags = flags;
    return LastResult();
}

// With time stamping on, the name becomes the base, an underscore and the current UTC stamp, e.g.
// ZCommsLogFile_ followed by the stamp; the flags from SetLogFlags go with it, and m_logging turns
// true only when the library returns 0.
int CZCommsWrapper::StartLogging()
{
    std::string name = m_logFileName;
    if (m_logTimeStamp)
        name.append("_").append(platform::UtcStamp(platform::UtcNow()));
    const int result = FORWARD(ZCommsLog_Enable, name.c_str(), m_logFlags);
    if (result == 0)
        m_logging = true;
    return result;
}

int CZCommsWrapper::StopLogging()
{
    // Logging is stopped through the same export StartLogging uses, with an empty name and no
    // flags.
    const int result = FORWARD(ZCommsLog_Enable, "", 0);
    if (result == 0)
        m_logging = false;
    return result;
}

// The choice rests on m_logging, the wrapper's record, which Log_GetState can bring back in line
// with the library; the result is stored.
int CZCommsWrapper::ToggleLogging()
{
    return Store(m_logging ? StopLogging() : StartLogging());
}

bool CZCommsWrapper::IsLogging()
{
    return m_logging;
}

// Goes through the extension export table rather than FORWARD. The flag follows only a successful
// call: true after a non-null callback, false after null, unchanged on failure.
int CZCommsWrapper::Log_SetFailureCallback(ZCommsLogFailureCallback callback, void* context)
{
    Registering(callback);
    const int result = ForwardExtension<ZCommsLog_SetFailureCallback_fn>(
        ZCOMMS_EXTENSION_INDEX_ZCommsLog_SetFailureCallback, callback, context);
    if (result == 0)
        m_logFailureCallbackSet = callback != nullptr;
    return result;
}

int CZCommsWrapper::Log_ClearFailureCallback()
{
    return Log_SetFailureCallback(nullptr, nullptr);
}

// On success the logging state is taken from the library's report, so state must point to a
// record; on failure m_logging is left alone.
int CZCommsWrapper::Log_GetState(ZCommsLogState_s* state)
{
    const int result = ForwardExtension<ZCommsLog_GetState_fn>(ZCOMMS_EXTENSION_INDEX_ZCommsLog_GetState, state);
    if (result == 0)
        m_logging = state->running != 0;
    return result;
}

// Looks up and calls the export itself; a missing export yields ERR_DLL_NOT_LOADED, which is
// stored like the call's own result.
int CZCommsWrapper::Decode_GetAge(int32_t value)
{
    const auto fn = Entry<ZCommsDecode_GetAge_fn>(ZCOMMS_INDEX_ZCommsDecode_GetAge);
    return Store(fn ? fn(value) : ERR_DLL_NOT_LOADED);
}

// Never returns null: a missing export or a null text both give an empty string, so callers can
// use the result directly.
template <class Fn>
const char* CZCommsWrapper::Name(ZCommsExportIndex index, int32_t first, int32_t second) const
{
    const Fn fn = Entry<Fn>(index);
    const char* text = fn ? fn(first, second) : nullptr;
    return text ? text : "";
}

const char* CZCommsWrapper::Decode_GetDataTypeName(int32_t first, int32_t second)
{
    return Name<ZCommsDecode_GetDataTypeName_fn>(ZCOMMS_INDEX_ZCommsDecode_GetDataTypeName, first, second);
}
const char* CZCommsWrapper::Decode_GetUARTBaudCodeName(int32_t first, int32_t second)
{
    return Name<ZCommsDecode_GetUARTBaudCodeName_fn>(ZCOMMS_INDEX_ZCommsDecode_GetUARTBaudCodeName, first, second);
}
const char* CZCommsWrapper::Decode_GetCANBaudCodeName(int32_t first, int32_t second)
{
    return Name<ZCommsDecode_GetCANBaudCodeName_fn>(ZCOMMS_INDEX_ZCommsDecode_GetCANBaudCodeName, first, second);
}
const char* CZCommsWrapper::Decode_GetModelIDName(int32_t first, int32_t second)
{
    return Name<ZCommsDecode_GetModelIDName_fn>(ZCOMMS_INDEX_ZCommsDecode_GetModelIDName, first, second);
}

// An identifier is remembered only after a successful registration of a non-null callback, and
// only once however often it is registered; registering null leaves it in m_replyIds, where
// ClearCallbacks or the destructor clears it again.
int CZCommsWrapper::Decode_SetCallback(unsigned id, ZCommsDecodeCallback callback, void* context)
{
    Registering(callback);
    const int result = FORWARD(ZCommsDecode_SetCallback, id, callback, context);
    if (result == 0 && callback && std::find(m_replyIds.begin(), m_replyIds.end(), id) == m_replyIds.end())
        m_replyIds.push_back(id);
    return result;
}

// Every identifier is tried even after a failure; each result is stored and the last one returned.
// With count 0 nothing is registered and the last stored result comes back.
int CZCommsWrapper::Decode_SetCallbacks(const unsigned* ids, int count, ZCommsDecodeCallback callback, void* context)
{
    int result = LastResult();
    for (int i = 0; i < count; ++i)
        result = Store(Decode_SetCallback(ids[i], callback, context));
    return result;
}

int CZCommsWrapper::Decode_GetTag(sDecodeTag* record, unsigned id) { return FORWARD(ZCommsDecode_GetTag, record, id); }
// maxBytes is the count of data bytes asked for, kTagAndDataBytes (223) for the negative
// acknowledgement and P-code replies.
int CZCommsWrapper::Decode_GetTagAndData(sDecodeArray_u8* record, unsigned id, int maxBytes)
{
    return FORWARD(ZCommsDecode_GetTagAndData, record, id, maxBytes);
}

int CZCommsWrapper::Decode_GetHardwareInfo(void* record) { return FORWARD(ZCommsDecode_GetHardwareInfo, record); }
int CZCommsWrapper::Decode_GetOperatingMode(sDecodeOperatingMode* record) { return FORWARD(ZCommsDecode_GetOperatingMode, record); }
int CZCommsWrapper::Decode_GetHardwareBaudCodes(sDecodePortBaudCodes* record)
{
    return FORWARD(ZCommsDecode_GetHardwareBaudCodes, record);
}
int CZCommsWrapper::Decode_GetPortBaudCodes(sDecodePortBaudCodes* record) { return FORWARD(ZCommsDecode_GetPortBaudCodes, record); }
int CZCommsWrapper::Decode_GetPortPCodes(void* record) { return FORWARD(ZCommsDecode_GetPortPCodes, record); }
int CZCommsWrapper::Decode_GetPortDupDelete(void* record) { return FORWARD(ZCommsDecode_GetPortDupDelete, record); }
int CZCommsWrapper::Decode_GetTotalTime(void* record) { return FORWARD(ZCommsDecode_GetTotalTime, record); }
int CZCommsWrapper::Decode_GetProductInfoN2K(sDecodeProductInfoN2K* record) { return FORWARD(ZCommsDecode_GetProductInfoN2K, record); }
int CZCommsWrapper::Decode_GetCanConfig(sDecodeCanConfig* record) { return FORWARD(ZCommsDecode_GetCanConfig, record); }
int CZCommsWrapper::Decode_GetCanInfoField1(sDecodeCanInfoField* record) { return FORWARD(ZCommsDecode_GetCanInfoField1, record); }
int CZCommsWrapper::Decode_GetCanInfoField2(sDecodeCanInfoField* record) { return FORWARD(ZCommsDecode_GetCanInfoField2, record); }
int CZCommsWrapper::Decode_GetCanInfoField3(sDecodeCanInfoField* record) { return FORWARD(ZCommsDecode_GetCanInfoField3, record); }
int CZCommsWrapper::Decode_GetRxPGN(sDecodeRxPGN* record) { return FORWARD(ZCommsDecode_GetRxPGN, record); }
int CZCommsWrapper::Decode_GetTxPGN(sDecodeTxPGN* record) { return FORWARD(ZCommsDecode_GetTxPGN, record); }
int CZCommsWrapper::Decode_GetRxPGNList(sDecodeRxPGNList* record) { return FORWARD(ZCommsDecode_GetRxPGNList, record); }
int CZCommsWrapper::Decode_GetTxPGNList(sDecodeTxPGNList* record) { return FORWARD(ZCommsDecode_GetTxPGNList, record); }
int CZCommsWrapper::Decode_GetParamsPGNEnableLists(sDecodePGNEnableListStatus* record)
{
    return FORWARD(ZCommsDecode_GetParamsPGNEnableLists, record);
}
int CZCommsWrapper::Decode_GetStartupStatus(sDecodeStartupStatus* record) { return FORWARD(ZCommsDecode_GetStartupStatus, record); }
int CZCommsWrapper::Decode_GetSystemStatus(sDecodeSystemStatus* record) { return FORWARD(ZCommsDecode_GetSystemStatus, record); }
int CZCommsWrapper::Decode_GetDbgTimeProfiler(void* record) { return FORWARD(ZCommsDecode_GetDbgTimeProfiler, record); }

int CZCommsWrapper::N183_Write(const N183Msg_s* message) { return FORWARD(ZCommsN183_Write, message); }
int CZCommsWrapper::N183_Read(N183Msg_s* message) { return FORWARD(ZCommsN183_Read, message); }
int CZCommsWrapper::N183_GetRxQSize(int* pending) { return FORWARD(ZCommsN183_GetRxQSize, pending); }
int CZCommsWrapper::N183_FlushRx() { return FORWARD(ZCommsN183_FlushRx); }
int CZCommsWrapper::N183_FlushTx() { return FORWARD(ZCommsN183_FlushTx); }
// As with the SXP callback, Registering sees the callback first, and the clear below forwards null
// without it.
int CZCommsWrapper::N183_SetRxCallback(ZCommsRxCallback callback, void* context)
{
    Registering(callback);
    return FORWARD(ZCommsN183_SetRxCallback, callback, context);
}
int CZCommsWrapper::N183_ClearRxCallback() { return FORWARD(ZCommsN183_SetRxCallback, nullptr, nullptr); }

int CZCommsWrapper::N2K_Write(const N2KMsg_s* message) { return FORWARD(ZCommsN2K_Write, message); }
// Fills the caller's message with the pending received message; the connection's receive callbacks
// read through the wrapper this way.
int CZCommsWrapper::N2K_Read(N2KMsg_s* message) { return FORWARD(ZCommsN2K_Read, message); }
int CZCommsWrapper::N2K_GetRxQSize(int* pending) { return FORWARD(ZCommsN2K_GetRxQSize, pending); }
int CZCommsWrapper::N2K_FlushRx() { return FORWARD(ZCommsN2K_FlushRx); }
int CZCommsWrapper::N2K_FlushTx() { return FORWARD(ZCommsN2K_FlushTx); }
int CZCommsWrapper::N2K_SetRxCallback(ZCommsRxCallback callback, void* context)
{
    Registering(callback);
    return FORWARD(ZCommsN2K_SetRxCallback, callback, context);
}
int CZCommsWrapper::N2K_ClearRxCallback() { return FORWARD(ZCommsN2K_SetRxCallback, nullptr, nullptr); }
