// The extern "C" entry points: each finds its handle, calls into C++ and lets no exception out.
#include "comms/core/byte_io.h"
#include "comms/lib/connection.h"
#include "zcomms_api.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using zcomms::Connection;

// Counts live handles only: a destroyed handle frees room, but its number is not given out again,
// since m_next only grows.
constexpr size_t kMaxHandles = 32;

class Registry {
public:
    int Create(int* handle)
    {
        // Built before the lock is taken, so constructing it never holds up other lookups; at the
        // limit it is simply discarded.
        auto connection = std::make_shared<Connection>();
        std::lock_guard lock(m_mutex);
        if (m_connections.size() >= kMaxHandles)
            return ERR_COMMS_TOO_MANY_HANDLES;
        // Handles start at 1: the program takes 0 for "none".
        *handle = m_next++;
        m_connections.emplace(*handle, std::move(connection));
        return 0;
    }

    std::shared_ptr<Connection> Find(int handle)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_connections.find(handle);
        // The shared pointer keeps the connection alive for the whole call, even if another thread
        // destroys the handle meanwhile.
        return it == m_connections.end() ? nullptr : it->second;
    }

    std::shared_ptr<Connection> Remove(int handle)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_connections.find(handle);
        if (it == m_connections.end())
            return nullptr;
        // Moved out and erased under the lock, so no later Find returns it; the caller shuts it
        // down outside the registry lock.
        auto connection = std::move(it->second);
        m_connections.erase(it);
        return connection;
    }

    std::vector<std::shared_ptr<Connection>> RemoveAll()
    {
        std::vector<std::shared_ptr<Connection>> all;
        std::lock_guard lock(m_mutex);
        for (auto& [handle, connection] : m_connections)
            all.push_back(std::move(connection));
        m_connections.clear();
        return all;
    }

    ~Registry()
    {
        // The library is unloading: whoever registered the callbacks of a handle still here may be
        // gone, so nothing is told.
        for (auto& connection : RemoveAll())
            connection->Shutdown(false);
        // Sessions ended from their own I/O threads are joined here, on the unloading thread.
        zcomms::JoinEndedSessions();
    }

private:
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<Connection>> m_connections;
    int m_next = 1;
};

Registry& Handles()
{
    // Built on its first use and destroyed with the library's other statics.
    static Registry registry;
    return registry;
}

template <class F>
int Guarded(F&& f) noexcept
{
    // No exception leaves an entry point: any that is thrown becomes ERR_COMMS_UNSPECIFIED.
    try {
        return f();
    } catch (...) {
        return ERR_COMMS_UNSPECIFIED;
    }
}

template <class F>
int With(int handle, F&& f) noexcept
{
    return Guarded([&] {
        const auto connection = Handles().Find(handle);
        // An unknown handle, including 0 and any destroyed one, gives ERR_COMMS_INVALID_HANDLE
        // without calling f.
        return connection ? f(*connection) : ERR_COMMS_INVALID_HANDLE;
    });
}

int Command(int handle, gateway::Command code, std::vector<uint8_t> args = {})
{
    return With(handle, [&](Connection& c) { return c.SendCommand(code, args); });
}

int CodeListCommand(int handle, gateway::Command code, int length, const uint8_t* codes)
{
    // Bad arguments still go through With, so an unknown handle reports ERR_COMMS_INVALID_HANDLE
    // before ERR_COMMS_DATA_OUT_OF_RANGE; the checks below follow the same order.
    if (!codes || length < 1 || length > static_cast<int>(gateway::kMaxCodeBytes))
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    std::vector<uint8_t> args;
    // The command's arguments are the count byte followed by the codes: length 3 with codes a, b,
    // c gives a, b, c preceded by 3.
    gateway::ByteWriter(args).U8(static_cast<uint8_t>(length)).Bytes({codes, static_cast<size_t>(length)});
    return Command(handle, code, std::move(args));
}

int GetTextCommand(int handle, uint8_t field)
{
    return Command(handle, gateway::Command::GetCanInfoField, {field});
}

int SetTextCommand(int handle, uint8_t field, const char* text)
{
    // Looks no further than one character past the longest text, terminated or not.
    const size_t n = text ? strnlen(text, ZCOMMS_CAN_INFO_TEXT_MAX + 1) : 0;
    if (!text || n > ZCOMMS_CAN_INFO_TEXT_MAX)
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    std::vector<uint8_t> args;
    // The field number, then the text's length n, then its n characters; an empty text gives
    // length 0.
    gateway::ByteWriter(args).U8(field).U8(static_cast<uint8_t>(n)).Text({text, n});
    return Command(handle, gateway::Command::SetCanInfoField, std::move(args));
}

std::vector<uint8_t> PgnArgs(uint32_t pgn)
{
    std::vector<uint8_t> args;
    gateway::ByteWriter(args).U32(pgn);
    return args;
}

bool ValidPgn(uint32_t pgn)
{
    return pgn <= gateway::kMaxPgn;
}

// The integer a caller passed for an enumeration, checked as an integer.
bool IsEnable(PGNEnable_e enable)
{
    // The value is checked as an integer because a C caller can pass any number for the
    // enumeration, not only its named values.
    const auto value = static_cast<int32_t>(enable);
    return value == PGN_DISABLE || value == PGN_ENABLE;
}

bool IsList(PGNEnableList_e list)
{
    const auto value = static_cast<int32_t>(list);
    return value == PGN_LIST_RX || value == PGN_LIST_TX;
}

template <class Record>
int ReadRecord(int handle, unsigned id, Record* record)
{
    // The record's size goes with it, so the connection knows how much it may fill in.
    return With(handle, [&](Connection& c) { return c.ReadRecord(id, record, sizeof(Record)); });
}

}  // namespace

extern "C" {

// ---- Handles and port ----

int ZCommsCreate(int* handle)
{
    return Guarded([&] {
        if (!handle)
            return ERR_COMMS_DATA_OUT_OF_RANGE;
        // Joins sessions that ended on their own I/O threads before a new handle is made.
        zcomms::JoinEndedSessions();
        return Handles().Create(handle);
    });
}

int ZCommsDestroy(int handle)
{
    return Guarded([&] {
        // Removed from the registry before it shuts down, so no call that starts after this can
        // find it.
        const auto connection = Handles().Remove(handle);
        if (!connection)
            return ERR_COMMS_INVALID_HANDLE;
        // Unlike the unload in ~Registry, this passes true.
        connection->Shutdown(true);
        return 0;
    });
}

int ZCommsDestroyAll(void)
{
    return Guarded([&] {
        for (auto& connection : Handles().RemoveAll())
            connection->Shutdown(true);
        // Joined after every connection has shut down.
        zcomms::JoinEndedSessions();
        return 0;
    });
}

int ZCommsOpen(int handle, int port, int baud)
{
    return With(handle, [&](Connection& c) { return c.Open(port, baud); });
}

int ZCommsClose(int handle)
{
    return With(handle, [&](Connection& c) { return c.Close(); });
}

int ZCommsEnumerateSerialPorts(void* buffer)
{
    // The buffer's size is not given, so no list is written into it; a caller that reads it anyway
    // finds an empty text.
    if (buffer)
        *static_cast<char*>(buffer) = '\0';
    // Always ERR_COMMS_NOT_SUPPORTED, whether or not a buffer was given.
    return ERR_COMMS_NOT_SUPPORTED;
}

int ZCommsGetRxLoading(int handle, int* load)
{
    // Zeroed first, so an invalid handle or a failed call still leaves the caller with a load of
    // 0.
    if (load)
        *load = 0;
    return With(handle, [&](Connection& c) { return c.RxLoad(load); });
}

int ZCommsGetStatistics(int handle, ZCommsStatistics_s* out)
{
    return With(handle, [&](Connection& c) { return c.Statistics(out); });
}

int ZCommsSXP_SetRxCallback(int handle, ZCommsRxCallback callback, void*)
{
    // The gateway protocol has no SXP stream: there is nothing to call a callback for, and a clear
    // has nothing to wait for.
    return With(handle, [&](Connection&) { return callback ? ERR_COMMS_NOT_SUPPORTED : 0; });
}

int ZCommsLog_Enable(int handle, const char* name, int flags)
{
    return With(handle, [&](Connection& c) { return c.EnableLog(name, flags); });
}

int ZCommsLog_SetFailureCallback(int handle, ZCommsLogFailureCallback callback, void* context)
{
    return With(handle, [&](Connection& c) { return c.SetLogFailureCallback(callback, context); });
}

int ZCommsLog_GetState(int handle, ZCommsLogState_s* out)
{
    return With(handle, [&](Connection& c) { return c.LogState(out); });
}

// ---- Commands ----

int ZCommsCommand_SetStream(int handle, stream_t stream)
{
    // The caller's stream value is passed on as a 32-bit integer for the connection to check.
    return With(handle, [&](Connection& c) { return c.SelectStream(static_cast<int32_t>(stream)); });
}

int ZCommsCommand_GetOperatingMode(int handle)
{
    return Command(handle, gateway::Command::GetOperatingMode);
}

int ZCommsCommand_SetOperatingMode(int handle, uint16_t mode)
{
    std::vector<uint8_t> args;
    // The mode is the command's only argument, two bytes long.
    gateway::ByteWriter(args).U16(mode);
    return Command(handle, gateway::Command::SetOperatingMode, std::move(args));
}

int ZCommsCommand_CommitToEEPROM(int handle)
{
    return Command(handle, gateway::Command::CommitToEEPROM);
}

int ZCommsCommand_GetHardwareBaudCodes(int handle)
{
    return Command(handle, gateway::Command::GetHardwareBaudCodes);
}

int ZCommsCommand_SetHardwareBaudCodes(int handle, int length, const uint8_t* codes)
{
    return CodeListCommand(handle, gateway::Command::SetHardwareBaudCodes, length, codes);
}

int ZCommsCommand_GetPortBaudCodes(int handle)
{
    return Command(handle, gateway::Command::GetPortBaudCodes);
}

int ZCommsCommand_SetPortBaudCodes(int handle, int length, const uint8_t* codes)
{
    return CodeListCommand(handle, gateway::Command::SetPortBaudCodes, length, codes);
}

int ZCommsCommand_GetPortPCodes(int handle)
{
    return Command(handle, gateway::Command::GetPortPCodes);
}

int ZCommsCommand_SetPortPCodes(int handle, int length, const uint8_t* codes)
{
    return CodeListCommand(handle, gateway::Command::SetPortPCodes, length, codes);
}

int ZCommsCommand_GetProductInfoN2K(int handle)
{
    return Command(handle, gateway::Command::GetProductInfo);
}

int ZCommsCommand_GetCanConfig(int handle)
{
    return Command(handle, gateway::Command::GetCanConfig);
}

int ZCommsCommand_SetCanConfig(int handle, int address, int systemInstance, int deviceInstance)
{
    // Each value must fit one byte; the system instance is limited further, to 0 to 15.
    if (address < 0 || address > 255 || systemInstance < 0 || systemInstance > 15 || deviceInstance < 0 ||
        deviceInstance > 255)
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    return Command(handle, gateway::Command::SetCanConfig,
                   {static_cast<uint8_t>(address), static_cast<uint8_t>(systemInstance),
                    static_cast<uint8_t>(deviceInstance)});
}

int ZCommsCommand_SetCanInfoField1(int handle, const char* text)
{
    return SetTextCommand(handle, 1, text);
}

int ZCommsCommand_SetCanInfoField2(int handle, const char* text)
{
    return SetTextCommand(handle, 2, text);
}

int ZCommsCommand_SetCanInfoField3(int handle, const char* text)
{
    return SetTextCommand(handle, 3, text);
}

int ZCommsCommand_GetCanInfoField1(int handle)
{
    return GetTextCommand(handle, 1);
}

int ZCommsCommand_GetCanInfoField2(int handle)
{
    return GetTextCommand(handle, 2);
}

int ZCommsCommand_GetCanInfoField3(int handle)
{
    return GetTextCommand(handle, 3);
}

int ZCommsCommand_SetRxPGNEx(int handle, uint32_t pgn, PGNEnable_e enable, uint32_t mask)
{
    if (!ValidPgn(pgn) || !IsEnable(enable))
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    std::vector<uint8_t> args;
    // The PGN, then the enable byte, then the mask, 9 bytes in all.
    gateway::ByteWriter(args).U32(pgn).U8(static_cast<uint8_t>(enable)).U32(mask);
    return Command(handle, gateway::Command::SetRxPGN, std::move(args));
}

int ZCommsCommand_GetRxPGN(int handle, uint32_t pgn)
{
    if (!ValidPgn(pgn))
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    return Command(handle, gateway::Command::GetRxPGN, PgnArgs(pgn));
}

int ZCommsCommand_SetTxPGNEx(int handle, uint32_t pgn, PGNEnable_e enable, uint32_t word1, uint32_t word2)
{
    if (!ValidPgn(pgn) || !IsEnable(enable))
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    std::vector<uint8_t> args;
    // The PGN, the enable byte and the two words, 13 bytes in all.
    gateway::ByteWriter(args).U32(pgn).U8(static_cast<uint8_t>(enable)).U32(word1).U32(word2);
    return Command(handle, gateway::Command::SetTxPGN, std::move(args));
}

int ZCommsCommand_GetTxPGN(int handle, uint32_t pgn)
{
    if (!ValidPgn(pgn))
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    return Command(handle, gateway::Command::GetTxPGN, PgnArgs(pgn));
}

int ZCommsCommand_GetRxPGNList(int handle)
{
    return Command(handle, gateway::Command::GetRxPGNList);
}

int ZCommsCommand_GetTxPGNList(int handle)
{
    return Command(handle, gateway::Command::GetTxPGNList);
}

int ZCommsCommand_ClearRxPGNList(int handle)
{
    return Command(handle, gateway::Command::ClearRxPGNList);
}

int ZCommsCommand_ClearTxPGNList(int handle)
{
    return Command(handle, gateway::Command::ClearTxPGNList);
}

int ZCommsCommand_ActivatePGNEnableLists(int handle)
{
    return Command(handle, gateway::Command::ActivatePGNEnableLists);
}

int ZCommsCommand_SetDefaultPGNEnableList(int handle, PGNEnableList_e list)
{
    if (!IsList(list))
        return With(handle, [](Connection&) { return ERR_COMMS_DATA_OUT_OF_RANGE; });
    // The list value passed IsList above, so it fits the one argument byte.
    return Command(handle, gateway::Command::SetDefaultPGNEnableList, {static_cast<uint8_t>(list)});
}

int ZCommsCommand_GetParamsPGNEnableLists(int handle)
{
    return Command(handle, gateway::Command::GetPGNEnableListParams);
}

// ---- Replies ----

int ZCommsDecode_SetCallback(int handle, unsigned id, ZCommsDecodeCallback callback, void* context)
{
    return With(handle, [&](Connection& c) { return c.SetDecodeCallback(id, callback, context); });
}

int ZCommsDecode_GetTag(int handle, sDecodeTag* record, unsigned id)
{
    return With(handle, [&](Connection& c) { return c.ReadTag(id, record); });
}

int ZCommsDecode_GetTagAndData(int handle, sDecodeArray_u8* record, unsigned id, int maxBytes)
{
    return With(handle, [&](Connection& c) { return c.ReadArray(id, record, maxBytes); });
}

int ZCommsDecode_GetOperatingMode(int handle, sDecodeOperatingMode* record)
{
    return ReadRecord(handle, ZCOMMS_ID_OPERATING_MODE, record);
}

int ZCommsDecode_GetHardwareBaudCodes(int handle, sDecodePortBaudCodes* record)
{
    return ReadRecord(handle, ZCOMMS_ID_HARDWARE_BAUD_CODES, record);
}

int ZCommsDecode_GetPortBaudCodes(int handle, sDecodePortBaudCodes* record)
{
    return ReadRecord(handle, ZCOMMS_ID_PORT_BAUD_CODES, record);
}

int ZCommsDecode_GetProductInfoN2K(int handle, sDecodeProductInfoN2K* record)
{
    return ReadRecord(handle, ZCOMMS_ID_PRODUCT_INFO, record);
}

int ZCommsDecode_GetCanConfig(int handle, sDecodeCanConfig* record)
{
    return ReadRecord(handle, ZCOMMS_ID_CAN_CONFIG, record);
}

int ZCommsDecode_GetCanInfoField1(int handle, sDecodeCanInfoField* record)
{
    return ReadRecord(handle, ZCOMMS_ID_CAN_INFO_FIELD1, record);
}

int ZCommsDecode_GetCanInfoField2(int handle, sDecodeCanInfoField* record)
{
    return ReadRecord(handle, ZCOMMS_ID_CAN_INFO_FIELD2, record);
}

int ZCommsDecode_GetCanInfoField3(int handle, sDecodeCanInfoField* record)
{
    return ReadRecord(handle, ZCOMMS_ID_CAN_INFO_FIELD3, record);
}

int ZCommsDecode_GetRxPGN(int handle, sDecodeRxPGN* record)
{
    return ReadRecord(handle, ZCOMMS_ID_RX_PGN, record);
}

int ZCommsDecode_GetTxPGN(int handle, sDecodeTxPGN* record)
{
    return ReadRecord(handle, ZCOMMS_ID_TX_PGN, record);
}

int ZCommsDecode_GetRxPGNList(int handle, sDecodeRxPGNList* record)
{
    return ReadRecord(handle, ZCOMMS_ID_RX_PGN_LIST, record);
}

int ZCommsDecode_GetTxPGNList(int handle, sDecodeTxPGNList* record)
{
    return ReadRecord(handle, ZCOMMS_ID_TX_PGN_LIST, record);
}

int ZCommsDecode_GetParamsPGNEnableLists(int handle, sDecodePGNEnableListStatus* record)
{
    return ReadRecord(handle, ZCOMMS_ID_PGN_LIST_PARAMS, record);
}

int ZCommsDecode_GetStartupStatus(int handle, sDecodeStartupStatus* record)
{
    return ReadRecord(handle, ZCOMMS_ID_STARTUP_STATUS, record);
}

int ZCommsDecode_GetSystemStatus(int handle, sDecodeSystemStatus* record)
{
    return ReadRecord(handle, ZCOMMS_ID_SYSTEM_STATUS, record);
}

// ---- Traffic ----

int ZCommsN183_Write(int handle, const N183Msg_s* message)
{
    return With(handle, [&](Connection& c) { return c.WriteN183(message); });
}

int ZCommsN183_Read(int handle, N183Msg_s* message)
{
    return With(handle, [&](Connection& c) { return c.ReadN183(message); });
}

int ZCommsN183_GetRxQSize(int handle, int* pending)
{
    return With(handle, [&](Connection& c) { return c.N183Pending(pending); });
}

int ZCommsN183_SetRxCallback(int handle, ZCommsRxCallback callback, void* context)
{
    return With(handle, [&](Connection& c) { return c.SetN183Callback(callback, context); });
}

int ZCommsN2K_Write(int handle, const N2KMsg_s* message)
{
    return With(handle, [&](Connection& c) { return c.WriteN2K(message); });
}

int ZCommsN2K_Read(int handle, N2KMsg_s* message)
{
    return With(handle, [&](Connection& c) { return c.ReadN2K(message); });
}

int ZCommsN2K_GetRxQSize(int handle, int* pending)
{
    return With(handle, [&](Connection& c) { return c.N2KPending(pending); });
}

int ZCommsN2K_SetRxCallback(int handle, ZCommsRxCallback callback, void* context)
{
    return With(handle, [&](Connection& c) { return c.SetN2KCallback(callback, context); });
}

}  // extern "C"
