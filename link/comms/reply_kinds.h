// Every kind of gateway reply the program listens for, one line each, in the order the connection
// registers their callbacks. Everything else is made from this list: the callbacks given to the
// library, their registration (and so their clearing, which undoes what was registered), the
// window message each reply is posted with, the raw event of the device it fires, the purge of
// queued replies, and the table of reply records.
//
// A new reply kind is one line here, plus its record (zcomms_records.h) and the device's handler
// of its event.
//
// A line: the message it is posted with; the event it fires (DecodeEvents); its record; the
// callback the library calls, NEW where it first appears, SAME where it also serves a kind above;
// the read that fills the record, in terms of the wrapper w, the record r, the reply's identifier
// id and its place in the line, field; then its reply identifiers. A kind answered by one
// identifier fires its event with the record; a kind answered by several fires it with the record
// and the place of the identifier that answered (1 for the first).
#pragma once

#include "zcomms_records.h"

// clang-format off
#define KEELSIGHT_REPLY_KINDS(X)                                                                                      \
    X(OPERATION_MODE_MESSAGE, OperationMode, sDecodeOperatingMode, DecodeOperatingModeCallback, NEW,                  \
      w.Decode_GetOperatingMode(&r), ZCOMMS_ID_OPERATING_MODE)                                                        \
    X(STARTUP_STATUS_MESSAGE, StartupStatus, sDecodeStartupStatus, DecodeStartupStatusCallback, NEW,                  \
      w.Decode_GetStartupStatus(&r), ZCOMMS_ID_STARTUP_STATUS)                                                        \
    X(CAN_CONFIG_MESSAGE, CanConfig, sDecodeCanConfig, DecodeCanConfigCallback, NEW,                                  \
      w.Decode_GetCanConfig(&r), ZCOMMS_ID_CAN_CONFIG)                                                                \
    X(SYSTEM_STATUS_MESSAGE, SystemStatus, sDecodeSystemStatus, DecodeSystemStatusCallback, NEW,                      \
      w.Decode_GetSystemStatus(&r), ZCOMMS_ID_SYSTEM_STATUS)                                                          \
    X(HARDWARE_BAUD_CODES_MESSAGE, HardwareBaudCodes, sDecodePortBaudCodes, DecodeBaudCodesCallback, NEW,             \
      w.Decode_GetHardwareBaudCodes(&r), ZCOMMS_ID_HARDWARE_BAUD_CODES)                                               \
    X(PORT_BAUD_CODES_MESSAGE, PortBaudCodes, sDecodePortBaudCodes, DecodeBaudCodesCallback, SAME,                    \
      w.Decode_GetPortBaudCodes(&r), ZCOMMS_ID_PORT_BAUD_CODES)                                                       \
    X(RX_PGN_LIST_MESSAGE, RxPGNList, sDecodeRxPGNList, DecodeRxPGNListCallback, NEW,                                 \
      w.Decode_GetRxPGNList(&r), ZCOMMS_ID_RX_PGN_LIST)                                                               \
    X(TX_PGN_LIST_MESSAGE, TxPGNList, sDecodeTxPGNList, DecodeTxPGNListCallback, NEW,                                 \
      w.Decode_GetTxPGNList(&r), ZCOMMS_ID_TX_PGN_LIST)                                                               \
    X(RX_PGN_MESSAGE, RxPGN, sDecodeRxPGN, DecodeRxPGNCallback, NEW,                                                  \
      w.Decode_GetRxPGN(&r), ZCOMMS_ID_RX_PGN)                                                                        \
    X(TX_PGN_MESSAGE, TxPGN, sDecodeTxPGN, DecodeTxPGNCallback, NEW,                                                  \
      w.Decode_GetTxPGN(&r), ZCOMMS_ID_TX_PGN)                                                                        \
    X(ACTIVATE_PGN_LISTS, ActivatePGNLists, sDecodeTag, DecodeActivatePGNListsCallback, NEW,                          \
      w.Decode_GetTag(&r, id), ZCOMMS_ID_ACTIVATE_PGN_LISTS)                                                          \
    X(DEFAULT_PGN_LIST, DefaultPGNList, sDecodeTag, DecodeDefaultPGNListCallback, NEW,                                \
      w.Decode_GetTag(&r, id), ZCOMMS_ID_DEFAULT_PGN_LIST)                                                            \
    X(PGN_LIST_DELETED, PGNListDeleted, sDecodeTag, DecodePGNListDeletedCallback, NEW,                                \
      w.Decode_GetTag(&r, id), ZCOMMS_ID_PGN_LIST_DELETED)                                                            \
    X(COMMIT_TO_EEPROM, CommitToEEPROM, sDecodeTag, DecodeCommitToEEPROMCallback, NEW,                                \
      w.Decode_GetTag(&r, id), ZCOMMS_ID_COMMIT_TO_EEPROM)                                                            \
    X(PGN_LISTS_PARAMS, PGNListsParams, sDecodePGNEnableListStatus, DecodePGNListsParamsCallback, NEW,                \
      w.Decode_GetParamsPGNEnableLists(&r), ZCOMMS_ID_PGN_LIST_PARAMS)                                                \
    X(PRODUCT_INFO_MESSAGE, ProductInfo, sDecodeProductInfoN2K, DecodeProductInfoCallback, NEW,                       \
      w.Decode_GetProductInfoN2K(&r), ZCOMMS_ID_PRODUCT_INFO)                                                         \
    X(NEGATIVE_ACKNOWLEDGE, NegativeAcknowledge, sDecodeArray_u8, DecodeNegativeAcknowledgeCallback, NEW,             \
      w.Decode_GetTagAndData(&r, id, kTagAndDataBytes), ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE)                               \
    X(CAN_INFO_MESSAGE, CanInfo, sDecodeCanInfoField, DecodeCanInfoFieldCallback, NEW,                                \
      ReadCanInfoField(w, r, field), ZCOMMS_ID_CAN_INFO_FIELD1, ZCOMMS_ID_CAN_INFO_FIELD2, ZCOMMS_ID_CAN_INFO_FIELD3) \
    X(PORT_P_CODES_MESSAGE, PortPCodes, sDecodeArray_u8, DecodePortPCodesCallback, NEW,                               \
      w.Decode_GetTagAndData(&r, id, kTagAndDataBytes), ZCOMMS_ID_PORT_P_CODES)
// clang-format on

// The data bytes asked for when a tag-and-data reply is read (negative acknowledgement, P-codes).
inline constexpr int kTagAndDataBytes = 223;
