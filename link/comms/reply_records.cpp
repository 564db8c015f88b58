#include "link/comms/reply_records.h"

const ReplyRecordInfo kReplyRecords[kReplyRecordCount] = {
    {ZCOMMS_ID_OPERATING_MODE, sizeof(sDecodeOperatingMode), "sDecodeOperatingMode"},
    {ZCOMMS_ID_STARTUP_STATUS, sizeof(sDecodeStartupStatus), "sDecodeStartupStatus"},
    {ZCOMMS_ID_CAN_CONFIG, sizeof(sDecodeCanConfig), "sDecodeCanConfig"},
    {ZCOMMS_ID_SYSTEM_STATUS, sizeof(sDecodeSystemStatus), "sDecodeSystemStatus"},
    {ZCOMMS_ID_HARDWARE_BAUD_CODES, sizeof(sDecodePortBaudCodes), "sDecodePortBaudCodes"},
    {ZCOMMS_ID_PORT_BAUD_CODES, sizeof(sDecodePortBaudCodes), "sDecodePortBaudCodes"},
    {ZCOMMS_ID_RX_PGN_LIST, sizeof(sDecodeRxPGNList), "sDecodeRxPGNList"},
    {ZCOMMS_ID_TX_PGN_LIST, sizeof(sDecodeTxPGNList), "sDecodeTxPGNList"},
    {ZCOMMS_ID_RX_PGN, sizeof(sDecodeRxPGN), "sDecodeRxPGN"},
    {ZCOMMS_ID_TX_PGN, sizeof(sDecodeTxPGN), "sDecodeTxPGN"},
    {ZCOMMS_ID_ACTIVATE_PGN_LISTS, sizeof(sDecodeTag), "sDecodeTag"},
    {ZCOMMS_ID_DEFAULT_PGN_LIST, sizeof(sDecodeTag), "sDecodeTag"},
    {ZCOMMS_ID_PGN_LIST_DELETED, sizeof(sDecodeTag), "sDecodeTag"},
    {ZCOMMS_ID_COMMIT_TO_EEPROM, sizeof(sDecodeTag), "sDecodeTag"},
    {ZCOMMS_ID_PGN_LIST_PARAMS, sizeof(sDecodePGNEnableListStatus), "sDecodePGNEnableListStatus"},
    {ZCOMMS_ID_PRODUCT_INFO, sizeof(sDecodeProductInfoN2K), "sDecodeProductInfoN2K"},
    {ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE, sizeof(sDecodeArray_u8), "sDecodeArray_u8"},
    {ZCOMMS_ID_CAN_INFO_FIELD1, sizeof(sDecodeCanInfoField), "sDecodeCanInfoField"},
    {ZCOMMS_ID_CAN_INFO_FIELD2, sizeof(sDecodeCanInfoField), "sDecodeCanInfoField"},
    {ZCOMMS_ID_CAN_INFO_FIELD3, sizeof(sDecodeCanInfoField), "sDecodeCanInfoField"},
    {ZCOMMS_ID_PORT_P_CODES, sizeof(sDecodeArray_u8), "sDecodeArray_u8"},
};

const ReplyRecordInfo* FindReplyRecord(unsigned id)
{
    for (const auto& row : kReplyRecords)
        if (row.id == id)
            return &row;
    return nullptr;
}
