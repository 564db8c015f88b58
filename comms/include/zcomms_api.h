/* The entry points of the communications library (libZelvaneComms.so). Every entry point returns
   an int status, 0 for success or a negative code of zcomms_errors.h, and takes the handle that
   ZCommsCreate gave first, except where the list says otherwise. No entry point lets an exception
   out, and none may be called with a record pointer that is null unless the list allows it.

   The program resolves the entry points by name, in the order of ZCOMMS_EXPORTS, and treats a name
   the library lacks as "not available". Our library leaves out those the program never calls
   (docs/gateway-protocol.md lists them).

   Threads: every open handle has one I/O thread of the library, and every callback of that handle
   runs on it (the connection log's failure callback, below, may also run on a caller's thread),
   never two at once, and never with a lock of the library held, so a callback may call
   the read entry points of its handle. Clearing a callback (null callback), ZCommsClose,
   ZCommsDestroy and ZCommsDestroyAll are barriers: when they return, no callback that they end is
   running on another thread and none starts afterwards. Called from inside a callback of the same
   handle they cannot wait for that callback (it is the caller); they still return at once and no
   further callback of the handle starts, and the I/O thread ends after the callback returns.

   ZCommsOpen and ZCommsClose of one handle may be called on several threads at once: each returns,
   and the handle then holds at most one port, that of the open that finished last (none when a
   close finished after it). The messages a port's session queued go with the port, so that once
   an open has returned nothing of another port is read; an open that fails after its own close
   leaves alone a port another thread's open gave the handle meanwhile.

   What some entry points do here:
   - ZCommsOpen opens a serial line only: a port whose device does not exist or is no serial line
     (a plain file, a folder, the master side of a pseudo-terminal such as /dev/ptmx) gives
     ERR_COMMS_PORT_NOT_EXIST.
   - ZCommsEnumerateSerialPorts is not supported: it returns ERR_COMMS_NOT_SUPPORTED and leaves an
     empty text in a buffer that is not null (the program lists its ports itself).
   - ZCommsSXP_SetRxCallback with a callback is not supported (the gateway protocol has no SXP
     stream): it returns ERR_COMMS_NOT_SUPPORTED and keeps nothing. With a null callback it clears,
     and returns 0. */
#ifndef ZCOMMS_API_H
#define ZCOMMS_API_H

#include <stdint.h>

#include "zcomms_errors.h"
#include "zcomms_messages.h"
#include "zcomms_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Data is queued: the callback reads with the Read entry point until the queue is empty. It is
   called only when at least one message is queued. */
typedef void (*ZCommsRxCallback)(void* context);
/* A reply of that id is stored; status 0 means the record may be read. A refusal by the gateway
   arrives as status 0 with the error field of the record's header set. */
typedef void (*ZCommsDecodeCallback)(void* context, unsigned id, int status);

/* The enumerations an entry point takes cross the interface as 32-bit integers, and a caller in C
   may pass any integer there. C++ sees them with that integer as their underlying type, so that
   every such value is one the library may hold and check; it refuses the values the enumeration
   does not name, as each entry point says. */
#ifdef __cplusplus
#define ZCOMMS_ENUM_BASE : int32_t
#else
#define ZCOMMS_ENUM_BASE
#endif

/* The data stream a command goes to. */
typedef enum stream_t ZCOMMS_ENUM_BASE { STREAM_N2K = 0, STREAM_N183 = 1, STREAM_UNKNOWN = 255 } stream_t;

/* The gateway's operating mode, sent as an unsigned 16-bit value. */
typedef enum OperatingMode_e {
    OPERATING_MODE_NONE = 0,
    OPERATING_MODE_TRANSFER_NORMAL = 1,
    OPERATING_MODE_TRANSFER_RECEIVE_ALL = 2,
    OPERATING_MODE_TRANSFER_RAW = 3,
    OPERATING_MODE_TRANSLATE_NORMAL = 4
} OperatingMode_e;

typedef enum PGNEnable_e ZCOMMS_ENUM_BASE { PGN_DISABLE = 0, PGN_ENABLE = 1 } PGNEnable_e;

typedef enum PGNEnableList_e ZCOMMS_ENUM_BASE { PGN_LIST_RX = 0, PGN_LIST_TX = 1 } PGNEnableList_e;

/* ZCommsLog_Enable flags: which direction of traffic the connection log records. */
#define ZCOMMS_LOG_RECEIVED 1
#define ZCOMMS_LOG_SENT 2

/* X(return type, name, parameters), in the program's load order (index 0 to 100). */
#define ZCOMMS_EXPORTS(X) \
    X(int, ZCommsCreate, (int* handle)) \
    X(int, ZCommsDestroy, (int handle)) \
    X(int, ZCommsDestroyAll, (void)) \
    X(int, ZCommsOpen, (int handle, int port, int baud)) \
    X(int, ZCommsClose, (int handle)) \
    X(int, ZCommsEnumerateSerialPorts, (void* buffer)) \
    X(const char*, ZCommsEnumerateSerialPortsGetName, (int32_t index)) \
    X(int, ZCommsGetRxLoading, (int handle, int* load)) \
    X(int, ZCommsGetTxLoading, (int handle, int32_t value)) \
    X(int, ZCommsSXP_Write, (int handle, int32_t value)) \
    X(int, ZCommsSXP_Read, (int handle, int32_t value)) \
    X(int, ZCommsSXP_GetRxQSize, (int handle, int32_t value)) \
    X(int, ZCommsSXP_FlushRx, (int handle)) \
    X(int, ZCommsSXP_FlushTx, (int handle)) \
    X(int, ZCommsSXP_SetRxCallback, (int handle, ZCommsRxCallback callback, void* context)) \
    X(int, ZCommsCommand_SetStream, (int handle, stream_t stream)) \
    X(int, ZCommsCommand_SetN2KAddress, (int handle, int32_t value)) \
    X(int, ZCommsCommand_GetStream, (int handle, int32_t value)) \
    X(int, ZCommsCommand_GetN2KAddress, (int handle, int32_t value)) \
    X(int, ZCommsCommand_Reboot, (int handle)) \
    X(int, ZCommsCommand_ReInitMainApp, (int handle)) \
    X(int, ZCommsCommand_CommitToEEPROM, (int handle)) \
    X(int, ZCommsCommand_CommitToFlash, (int handle)) \
    X(int, ZCommsCommand_GetHardwareInfo, (int handle)) \
    X(int, ZCommsCommand_GetOperatingMode, (int handle)) \
    X(int, ZCommsCommand_SetOperatingMode, (int handle, uint16_t mode)) \
    X(int, ZCommsCommand_GetHardwareBaudCodes, (int handle)) \
    X(int, ZCommsCommand_SetHardwareBaudCodes, (int handle, int length, const uint8_t* codes)) \
    X(int, ZCommsCommand_GetPortBaudCodes, (int handle)) \
    X(int, ZCommsCommand_SetPortBaudCodes, (int handle, int length, const uint8_t* codes)) \
    X(int, ZCommsCommand_GetPortPCodes, (int handle)) \
    X(int, ZCommsCommand_SetPortPCodes, (int handle, int length, const uint8_t* codes)) \
    X(int, ZCommsCommand_GetPortDupDelete, (int handle)) \
    X(int, ZCommsCommand_SetPortDupDelete, (int handle, int32_t first, int32_t second)) \
    X(int, ZCommsCommand_GetTotalTime, (int handle)) \
    X(int, ZCommsCommand_SetTotalTime, (int handle, int32_t first, int32_t second)) \
    X(int, ZCommsCommand_GetProductInfoN2K, (int handle)) \
    X(int, ZCommsCommand_GetCanConfig, (int handle)) \
    X(int, ZCommsCommand_SetCanConfig, (int handle, int address, int systemInstance, int deviceInstance)) \
    X(int, ZCommsCommand_SetCanInfoField1, (int handle, const char* text)) \
    X(int, ZCommsCommand_SetCanInfoField2, (int handle, const char* text)) \
    X(int, ZCommsCommand_SetCanInfoField3, (int handle, const char* text)) \
    X(int, ZCommsCommand_GetCanInfoField1, (int handle)) \
    X(int, ZCommsCommand_GetCanInfoField2, (int handle)) \
    X(int, ZCommsCommand_GetCanInfoField3, (int handle)) \
    X(int, ZCommsCommand_SetRxPGN, (int handle, int32_t first, int32_t second)) \
    X(int, ZCommsCommand_SetRxPGNEx, (int handle, uint32_t pgn, PGNEnable_e enable, uint32_t mask)) \
    X(int, ZCommsCommand_GetRxPGN, (int handle, uint32_t pgn)) \
    X(int, ZCommsCommand_SetTxPGN, (int handle, int32_t first, int32_t second)) \
    X(int, ZCommsCommand_SetTxPGNEx, (int handle, uint32_t pgn, PGNEnable_e enable, uint32_t word1, uint32_t word2)) \
    X(int, ZCommsCommand_GetTxPGN, (int handle, uint32_t pgn)) \
    X(int, ZCommsCommand_GetRxPGNList, (int handle)) \
    X(int, ZCommsCommand_GetTxPGNList, (int handle)) \
    X(int, ZCommsCommand_ClearPGNList, (int handle, int32_t value)) \
    X(int, ZCommsCommand_ClearRxPGNList, (int handle)) \
    X(int, ZCommsCommand_ClearTxPGNList, (int handle)) \
    X(int, ZCommsCommand_ActivatePGNEnableLists, (int handle)) \
    X(int, ZCommsCommand_SetDefaultPGNEnableList, (int handle, PGNEnableList_e list)) \
    X(int, ZCommsCommand_GetParamsPGNEnableLists, (int handle)) \
    X(int, ZCommsLog_Enable, (int handle, const char* name, int flags)) \
    X(int, ZCommsDecode_GetAge, (int32_t value)) \
    X(const char*, ZCommsDecode_GetDataTypeName, (int32_t first, int32_t second)) \
    X(const char*, ZCommsDecode_GetUARTBaudCodeName, (int32_t first, int32_t second)) \
    X(const char*, ZCommsDecode_GetCANBaudCodeName, (int32_t first, int32_t second)) \
    X(const char*, ZCommsDecode_GetModelIDName, (int32_t first, int32_t second)) \
    X(int, ZCommsDecode_SetCallback, (int handle, unsigned id, ZCommsDecodeCallback callback, void* context)) \
    X(int, ZCommsDecode_SetCallbackGroup, (int handle, unsigned group, ZCommsDecodeCallback callback, void* context)) \
    X(int, ZCommsDecode_GetTag, (int handle, sDecodeTag* record, unsigned id)) \
    X(int, ZCommsDecode_GetTagAndData, (int handle, sDecodeArray_u8* record, unsigned id, int maxBytes)) \
    X(int, ZCommsDecode_GetHardwareInfo, (int handle, void* record)) \
    X(int, ZCommsDecode_GetOperatingMode, (int handle, sDecodeOperatingMode* record)) \
    X(int, ZCommsDecode_GetHardwareBaudCodes, (int handle, sDecodePortBaudCodes* record)) \
    X(int, ZCommsDecode_GetPortBaudCodes, (int handle, sDecodePortBaudCodes* record)) \
    X(int, ZCommsDecode_GetPortPCodes, (int handle, void* record)) \
    X(int, ZCommsDecode_GetPortDupDelete, (int handle, void* record)) \
    X(int, ZCommsDecode_GetTotalTime, (int handle, void* record)) \
    X(int, ZCommsDecode_GetProductInfoN2K, (int handle, sDecodeProductInfoN2K* record)) \
    X(int, ZCommsDecode_GetCanConfig, (int handle, sDecodeCanConfig* record)) \
    X(int, ZCommsDecode_GetCanInfoField1, (int handle, sDecodeCanInfoField* record)) \
    X(int, ZCommsDecode_GetCanInfoField2, (int handle, sDecodeCanInfoField* record)) \
    X(int, ZCommsDecode_GetCanInfoField3, (int handle, sDecodeCanInfoField* record)) \
    X(int, ZCommsDecode_GetRxPGN, (int handle, sDecodeRxPGN* record)) \
    X(int, ZCommsDecode_GetTxPGN, (int handle, sDecodeTxPGN* record)) \
    X(int, ZCommsDecode_GetRxPGNList, (int handle, sDecodeRxPGNList* record)) \
    X(int, ZCommsDecode_GetTxPGNList, (int handle, sDecodeTxPGNList* record)) \
    X(int, ZCommsDecode_GetParamsPGNEnableLists, (int handle, sDecodePGNEnableListStatus* record)) \
    X(int, ZCommsDecode_GetStartupStatus, (int handle, sDecodeStartupStatus* record)) \
    X(int, ZCommsDecode_GetSystemStatus, (int handle, sDecodeSystemStatus* record)) \
    X(int, ZCommsDecode_GetDbgTimeProfiler, (int handle, void* record)) \
    X(int, ZCommsN183_Write, (int handle, const N183Msg_s* message)) \
    X(int, ZCommsN183_Read, (int handle, N183Msg_s* message)) \
    X(int, ZCommsN183_GetRxQSize, (int handle, int* pending)) \
    X(int, ZCommsN183_FlushRx, (int handle)) \
    X(int, ZCommsN183_FlushTx, (int handle)) \
    X(int, ZCommsN183_SetRxCallback, (int handle, ZCommsRxCallback callback, void* context)) \
    X(int, ZCommsN2K_Write, (int handle, const N2KMsg_s* message)) \
    X(int, ZCommsN2K_Read, (int handle, N2KMsg_s* message)) \
    X(int, ZCommsN2K_GetRxQSize, (int handle, int* pending)) \
    X(int, ZCommsN2K_FlushRx, (int handle)) \
    X(int, ZCommsN2K_FlushTx, (int handle)) \
    X(int, ZCommsN2K_SetRxCallback, (int handle, ZCommsRxCallback callback, void* context))

/* A pointer type per entry point: ZCommsOpen_fn and so on. */
#define ZCOMMS_DECLARE_FN_TYPE(ret, name, params) typedef ret(*name##_fn) params;
ZCOMMS_EXPORTS(ZCOMMS_DECLARE_FN_TYPE)
#undef ZCOMMS_DECLARE_FN_TYPE

/* Index of each entry point in the load order: ZCOMMS_INDEX_ZCommsOpen and so on. */
#define ZCOMMS_DECLARE_INDEX(ret, name, params) ZCOMMS_INDEX_##name,
enum ZCommsExportIndex { ZCOMMS_EXPORTS(ZCOMMS_DECLARE_INDEX) ZCOMMS_EXPORT_COUNT };
#undef ZCOMMS_DECLARE_INDEX

#if defined(ZCOMMS_BUILDING_LIBRARY)
#define ZCOMMS_API __attribute__((visibility("default")))
#else
#define ZCOMMS_API
#endif

#define ZCOMMS_DECLARE_ENTRY(ret, name, params) ZCOMMS_API ret name params;
ZCOMMS_EXPORTS(ZCOMMS_DECLARE_ENTRY)
#undef ZCOMMS_DECLARE_ENTRY

/* What one handle's reader has counted since the handle was created. Not part of the program's
   table: diagnostics and tests look it up by name. */
typedef struct ZCommsStatistics_s {
    uint64_t bytesReceived;
    uint64_t framesReceived;      /* frames with a good checksum */
    uint64_t framesSent;
    uint64_t garbageBytes;        /* bytes outside any frame */
    uint64_t badChecksum;         /* frames dropped: checksum wrong */
    uint64_t truncated;           /* frames dropped: shorter than their length field says, or cut off */
    uint64_t oversized;           /* frames dropped: longer than the largest payload */
    uint64_t badEscape;           /* frames dropped: an escape byte followed by a byte it may not escape */
    uint64_t malformed;           /* good frames dropped: unknown kind or a payload that does not parse */
    uint64_t n2kOverflow;         /* NMEA 2000 messages dropped because the queue was full */
    uint64_t n183Overflow;        /* NMEA 0183 sentences dropped because the queue was full */
    uint64_t writeErrors;         /* writes to the port that failed */
    uint64_t callbackFaults;      /* callbacks that threw */
} ZCommsStatistics_s;

typedef int (*ZCommsGetStatistics_fn)(int handle, ZCommsStatistics_s* out);
ZCOMMS_API int ZCommsGetStatistics(int handle, ZCommsStatistics_s* out);

/* A connection log whose file cannot be written: a write that fails (a full disk, an I/O error,
   the file removed while it is written) ends the handle's log at once, as a stop would, keeping
   in the file the whole lines the system took before the failure: a line it took only in part
   is cut off again, so the file ends with a whole line. The program learns of it through the
   callback below and reads why with ZCommsLog_GetState. Neither entry point is in ZCOMMS_EXPORTS:
   a program looks them up by name apart, and does without them when the library lacks them. */

/* Called once for each log that a failed write ended, with ERR_COMMS_LOG_FILE_ERROR. It is a
   callback of the handle like the others: never alongside another of them, with no lock of the
   library held, and clearing it (a null callback) is a barrier. It runs on the handle's I/O thread,
   or, when the failed write was one of a call (a send, an open, a close, a stop, or the destroy of
   the handle, ZCommsDestroy or ZCommsDestroyAll, which writes the log's last line), on that call's
   thread just before the call returns. A failure found when a log starts is that start's result
   instead. What the log holds reaches its file within a second, whether more traffic comes or
   not, so a disk that fills while the line is quiet is told of within a second too. */
typedef void (*ZCommsLogFailureCallback)(void* context, int code);

#define ZCOMMS_LOG_PATH_MAX 4096
#define ZCOMMS_LOG_REASON_MAX 256

typedef struct ZCommsLogState_s {
    int32_t running;  /* 1 while the handle's log is written, else 0 */
    /* 0 while no log of the handle has failed; else the code of the last failure:
       ERR_COMMS_LOG_FILE_ERROR (a write failed), or ERR_COMMS_LOG_CANNOT_OPEN (the file could not
       be created), and the fields below tell it. */
    int32_t failure;
    int32_t osError;                    /* the system's error number */
    char path[ZCOMMS_LOG_PATH_MAX];     /* the log's file */
    char reason[ZCOMMS_LOG_REASON_MAX]; /* the system's text for osError, in the locale's encoding */
} ZCommsLogState_s;

/* Entry points a program may look up beyond ZCOMMS_EXPORTS, X(return type, name, parameters):
   ZCommsLog_SetFailureCallback registers the callback above (null clears it); ZCommsLog_GetState
   fills the state. */
#define ZCOMMS_EXTENSIONS(X) \
    X(int, ZCommsLog_SetFailureCallback, (int handle, ZCommsLogFailureCallback callback, void* context)) \
    X(int, ZCommsLog_GetState, (int handle, ZCommsLogState_s* out))

#define ZCOMMS_DECLARE_EXTENSION(ret, name, params) typedef ret(*name##_fn) params; ZCOMMS_API ret name params;
ZCOMMS_EXTENSIONS(ZCOMMS_DECLARE_EXTENSION)
#undef ZCOMMS_DECLARE_EXTENSION

#define ZCOMMS_DECLARE_EXTENSION_INDEX(ret, name, params) ZCOMMS_EXTENSION_INDEX_##name,
enum ZCommsExtensionIndex { ZCOMMS_EXTENSIONS(ZCOMMS_DECLARE_EXTENSION_INDEX) ZCOMMS_EXTENSION_COUNT };
#undef ZCOMMS_DECLARE_EXTENSION_INDEX

/* Capacity of the receive queues of one handle; once full, the oldest message is dropped. */
#define ZCOMMS_N2K_QUEUE_CAPACITY 4096
#define ZCOMMS_N183_QUEUE_CAPACITY 1024

#ifdef __cplusplus
}
static_assert(sizeof(stream_t) == 4 && sizeof(PGNEnable_e) == 4 && sizeof(PGNEnableList_e) == 4,
              "enumerations cross the interface as 32-bit values");
static_assert(ZCOMMS_EXPORT_COUNT == 101, "the program loads 101 entry points");
#endif

#endif
