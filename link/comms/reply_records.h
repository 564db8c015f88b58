// The gateway's reply records (zcomms_records.h) as the program reads them: which record each reply
// id carries, and reads of their lists and texts that never go past the record, whatever the
// library put there.
#pragma once

#include "link/comms/reply_kinds.h"
#include "zcomms_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

struct ReplyRecordInfo {
    unsigned id;
    size_t size;
    const char* record;
};

// The reply ids in the order in which a connection registers them, each with its record.
inline constexpr size_t kReplyRecordCount = 0
#define KEELSIGHT_COUNT_REPLY_IDS(message, event, Record, callback, mark, read, ...) \
    +std::initializer_list<unsigned>{__VA_ARGS__}.size()
    KEELSIGHT_REPLY_KINDS(KEELSIGHT_COUNT_REPLY_IDS)
#undef KEELSIGHT_COUNT_REPLY_IDS
    ;
extern const std::array<ReplyRecordInfo, kReplyRecordCount> kReplyRecords;

// The row of the id, or nullptr.
const ReplyRecordInfo* FindReplyRecord(unsigned id);

// Entries of a PGN list reply, at most the 55 its arrays hold.
inline uint32_t ListEntryCount(const sDecodeRxPGNList& r)
{
    return r.count < ZCOMMS_PGN_LIST_CAPACITY ? r.count : ZCOMMS_PGN_LIST_CAPACITY;
}
inline uint32_t ListEntryCount(const sDecodeTxPGNList& r)
{
    return r.count < ZCOMMS_PGN_LIST_CAPACITY ? r.count : ZCOMMS_PGN_LIST_CAPACITY;
}

// Data bytes of a byte-array reply, at most the 224 its array holds.
inline uint32_t ArrayByteCount(const sDecodeArray_u8& r)
{
    return r.count < ZCOMMS_ARRAY_DATA_CAPACITY ? r.count : ZCOMMS_ARRAY_DATA_CAPACITY;
}

// A text field up to its terminator, or to the field's end when it has none.
template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    const void* end = std::memchr(field, '\0', N);
    return std::string_view(field, end ? static_cast<size_t>(static_cast<const char*>(end) - field) : N);
}
