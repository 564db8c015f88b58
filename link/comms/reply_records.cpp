/*
 * Builds at compile time a row per reply identifier, in reply-kind order, and finds a row by its
 * identifier.
 */
#include "link/comms/reply_records.h"

constexpr std::array<ReplyRecordInfo, kReplyRecordCount> kReplyRecords = [] {
    std::array<ReplyRecordInfo, kReplyRecordCount> rows{};
    size_t row = 0;
// A kind with several identifiers adds a row for each, e.g. CAN_INFO_MESSAGE adds three sharing
// sDecodeCanInfoField.
#define KEELSIGHT_REPLY_RECORDS(message, event, Record, callback, mark, read, ...) \
    for (unsigned id : {__VA_ARGS__})                                             \
        rows[row++] = {id, sizeof(Record), #Record};
    KEELSIGHT_REPLY_KINDS(KEELSIGHT_REPLY_RECORDS)
#undef KEELSIGHT_REPLY_RECORDS
    return rows;
}();

const ReplyRecordInfo* FindReplyRecord(unsigned id)
{
    for (const auto& row : kReplyRecords)
        if (row.id == id)
            return &row;
    return nullptr;
}
