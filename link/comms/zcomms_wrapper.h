// One handle of the communications library. Each operation forwards to the entry point of its name
// (with the "ZComms" prefix) with the handle first: when the entry point is not available it
// stores and returns ERR_DLL_NOT_LOADED; otherwise it stores the library's result as the last
// result and returns it. The receive and reply reads run on the library's thread inside its
// callbacks, every other operation on the user-interface thread.
#pragma once

#include "link/comms/dll_load.h"
#include "zcomms_api.h"

#include <atomic>
#include <string>
#include <vector>

class CZCommsWrapper {
public:
    // Creates the handle (its failure is only stored as the last result); the first wrapper of the
    // process also lets the library enumerate its serial ports.
    explicit CZCommsWrapper(const CDllLoadZComms* dll = g_ZCommsDll);
    // Closes the port, clears the receive callbacks (unless ClearCallbacks has, with none registered
    // since) and ends the handle.
    virtual ~CZCommsWrapper();
    // Clears every callback registered through this wrapper with the library: the receive
    // callbacks, each reply callback and the log's failure callback. Each clear is the library's barrier, so afterwards no
    // callback runs or starts. An owner calls it before any part of the wrapper is destroyed: a
    // derived wrapper's part goes before this destructor runs.
    void ClearCallbacks();
    CZCommsWrapper(const CZCommsWrapper&) = delete;
    CZCommsWrapper& operator=(const CZCommsWrapper&) = delete;

    virtual int SetBaud(int baud);
    virtual int SetPort(int port);  // 0: no port
    virtual int GetBaud();
    virtual int GetPort();
    virtual bool IsOpen();
    // Closes, then opens the stored port at the stored baud rate; with port 0 only closes.
    virtual int Open();
    virtual int Close();
    virtual int GetRxLoading(int* load);  // thousandths of a percent
    virtual int GetTxLoading(int32_t value);

    virtual int SXP_Write(int32_t value);
    virtual int SXP_Read(int32_t value);
    virtual int SXP_GetRxQSize(int32_t value);
    virtual int SXP_FlushRx();
    virtual int SXP_FlushTx();
    virtual int SXP_SetRxCallback(ZCommsRxCallback callback, void* context);
    virtual int SXP_ClearRxCallback();

    virtual int Command_SetStream(stream_t stream);
    virtual int Command_SetN2KAddress(int32_t value);
    virtual int Command_GetStream(int32_t value);
    virtual int Command_GetN2KAddress(int32_t value);
    virtual int Command_Reboot();
    virtual int Command_ReInitMainApp();
    virtual int Command_CommitToEEPROM();
    virtual int Command_CommitToFlash();
    virtual int Command_GetHardwareInfo();
    virtual int Command_GetOperatingMode();
    virtual int Command_SetOperatingMode(uint16_t mode);
    virtual int Command_GetHardwareBaudCodes();
    virtual int Command_SetHardwareBaudCodes(int length, unsigned char* codes);
    virtual int Command_GetPortBaudCodes();
    virtual int Command_SetPortBaudCodes(int length, unsigned char* codes);
    virtual int Command_GetPortPCodes();
    virtual int Command_SetPortPCodes(int length, unsigned char* codes);
    virtual int Command_GetPortDupDelete();
    virtual int Command_SetPortDupDelete(int32_t first, int32_t second);
    virtual int Command_GetTotalTime();
    virtual int Command_SetTotalTime(int32_t first, int32_t second);
    virtual int Command_GetProductInfoN2K();
    virtual int Command_GetCanConfig();
    virtual int Command_SetCanConfig(int address, int systemInstance, int deviceInstance);
    virtual int Command_SetCanInfoField1(const char* text);
    virtual int Command_SetCanInfoField2(const char* text);
    virtual int Command_SetCanInfoField3(const char* text);
    virtual int Command_GetCanInfoField1();
    virtual int Command_GetCanInfoField2();
    virtual int Command_GetCanInfoField3();
    virtual int Command_SetRxPGN(int32_t first, int32_t second);
    virtual int Command_SetRxPGNEx(uint32_t pgn, PGNEnable_e enable, uint32_t mask);
    virtual int Command_GetRxPGN(uint32_t pgn);
    virtual int Command_SetTxPGN(int32_t first, int32_t second);
    virtual int Command_SetTxPGNEx(uint32_t pgn, PGNEnable_e enable, uint32_t word1, uint32_t word2);
    virtual int Command_GetTxPGN(uint32_t pgn);
    virtual int Command_GetRxPGNList();
    virtual int Command_GetTxPGNList();
    virtual int Command_ClearPGNList(int32_t value);
    virtual int Command_ClearRxPGNList();
    virtual int Command_ClearTxPGNList();
    virtual int Command_ActivatePGNEnableLists();
    virtual int Command_SetDefaultPGNEnableList(PGNEnableList_e list);
    virtual int Command_GetParamsPGNEnableLists();

    // Stores the base name of the connection-data log and whether the UTC time is appended to it.
    virtual int SetLogFileName(const char* name, bool timeStamp);
    // Stores the flags only when (flags & 3) is not 0; returns the last result.
    virtual int SetLogFlags(int flags);
    // ZCommsLog_Enable with the name (plus "_yyyymmdd_hhmmss" in UTC when time-stamped) and the flags.
    virtual int StartLogging();
    // ZCommsLog_Enable with "" and 0.
    virtual int StopLogging();
    virtual int ToggleLogging();
    virtual bool IsLogging();
    // The callback the library calls when a write of its connection log failed and ended the log
    // (ZCommsLog_SetFailureCallback); ERR_DLL_NOT_LOADED when the library does not offer it.
    virtual int Log_SetFailureCallback(ZCommsLogFailureCallback callback, void* context);
    virtual int Log_ClearFailureCallback();
    // The library's log state (ZCommsLog_GetState); when it is read, the logging flag follows
    // whether the library's log runs.
    virtual int Log_GetState(ZCommsLogState_s* state);

    virtual int Decode_GetAge(int32_t value);
    // The library's text unchanged, "" when the entry point is not available.
    virtual const char* Decode_GetDataTypeName(int32_t first, int32_t second);
    virtual const char* Decode_GetUARTBaudCodeName(int32_t first, int32_t second);
    virtual const char* Decode_GetCANBaudCodeName(int32_t first, int32_t second);
    virtual const char* Decode_GetModelIDName(int32_t first, int32_t second);
    virtual int Decode_SetCallback(unsigned id, ZCommsDecodeCallback callback, void* context);
    // Decode_SetCallback for each id in turn; the result of the last (an earlier failure is not
    // kept), or the last result when there are none.
    virtual int Decode_SetCallbacks(const unsigned* ids, int count, ZCommsDecodeCallback callback, void* context);
    virtual int Decode_GetTag(sDecodeTag* record, unsigned id);
    virtual int Decode_GetTagAndData(sDecodeArray_u8* record, unsigned id, int maxBytes);

    virtual int Decode_GetHardwareInfo(void* record);
    virtual int Decode_GetOperatingMode(sDecodeOperatingMode* record);
    virtual int Decode_GetHardwareBaudCodes(sDecodePortBaudCodes* record);
    virtual int Decode_GetPortBaudCodes(sDecodePortBaudCodes* record);
    virtual int Decode_GetPortPCodes(void* record);
    virtual int Decode_GetPortDupDelete(void* record);
    virtual int Decode_GetTotalTime(void* record);
    virtual int Decode_GetProductInfoN2K(sDecodeProductInfoN2K* record);
    virtual int Decode_GetCanConfig(sDecodeCanConfig* record);
    virtual int Decode_GetCanInfoField1(sDecodeCanInfoField* record);
    virtual int Decode_GetCanInfoField2(sDecodeCanInfoField* record);
    virtual int Decode_GetCanInfoField3(sDecodeCanInfoField* record);
    virtual int Decode_GetRxPGN(sDecodeRxPGN* record);
    virtual int Decode_GetTxPGN(sDecodeTxPGN* record);
    virtual int Decode_GetRxPGNList(sDecodeRxPGNList* record);
    virtual int Decode_GetTxPGNList(sDecodeTxPGNList* record);
    virtual int Decode_GetParamsPGNEnableLists(sDecodePGNEnableListStatus* record);
    virtual int Decode_GetStartupStatus(sDecodeStartupStatus* record);
    virtual int Decode_GetSystemStatus(sDecodeSystemStatus* record);
    virtual int Decode_GetDbgTimeProfiler(void* record);

    virtual int N183_Write(const N183Msg_s* message);
    virtual int N183_Read(N183Msg_s* message);
    virtual int N183_GetRxQSize(int* pending);
    virtual int N183_FlushRx();
    virtual int N183_FlushTx();
    virtual int N183_SetRxCallback(ZCommsRxCallback callback, void* context);
    virtual int N183_ClearRxCallback();

    virtual int N2K_Write(const N2KMsg_s* message);
    virtual int N2K_Read(N2KMsg_s* message);
    virtual int N2K_GetRxQSize(int* pending);
    virtual int N2K_FlushRx();
    virtual int N2K_FlushTx();
    virtual int N2K_SetRxCallback(ZCommsRxCallback callback, void* context);
    virtual int N2K_ClearRxCallback();

    int Handle() const { return m_handle; }
    // Written by both threads; read it only for diagnostics.
    int LastResult() const { return m_lastResult.load(std::memory_order_relaxed); }
    const std::string& LogFileName() const { return m_logFileName; }
    bool LogTimeStamp() const { return m_logTimeStamp; }
    int LogFlags() const { return m_logFlags; }

    static bool s_serialPortsEnumerated;
    static char s_serialPortBuffer[2056];

private:
    template <class Fn>
    Fn Entry(ZCommsExportIndex index) const
    {
        return m_dll ? m_dll->Entry<Fn>(index) : nullptr;
    }
    int Store(int result)
    {
        m_lastResult.store(result, std::memory_order_relaxed);
        return result;
    }
    template <class Fn, class... Args>
    int Forward(ZCommsExportIndex index, Args... args)
    {
        const Fn fn = Entry<Fn>(index);
        return Store(fn ? fn(m_handle, args...) : ERR_DLL_NOT_LOADED);
    }
    template <class Fn, class... Args>
    int ForwardExtension(ZCommsExtensionIndex index, Args... args)
    {
        const Fn fn = m_dll ? m_dll->Extension<Fn>(index) : nullptr;
        return Store(fn ? fn(m_handle, args...) : ERR_DLL_NOT_LOADED);
    }
    template <class Fn>
    const char* Name(ZCommsExportIndex index, int32_t first, int32_t second) const;
    // A registration of a callback (not a clear) undoes ClearCallbacks.
    template <class Callback>
    void Registering(Callback callback)
    {
        if (callback)
            m_callbacksCleared = false;
    }

    const CDllLoadZComms* m_dll;
    int m_handle = 0;
    std::atomic<int> m_lastResult{0};
    bool m_open = false;
    int m_port = -1;
    int m_baud = 115200;
    bool m_logging = false;
    bool m_logTimeStamp = true;
    int m_logFlags = 3;
    std::string m_logFileName;
    // Reply ids registered here, cleared at destruction should the library lack ZCommsDestroy.
    std::vector<unsigned> m_replyIds;
    bool m_logFailureCallbackSet = false;
    // ClearCallbacks ran and no callback was registered since.
    bool m_callbacksCleared = false;
};
