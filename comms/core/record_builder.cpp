/*
 * Turns a decoded reply frame into the fixed-size record the program reads for its id.
 * kReplyKindTable gives each decoded id its record size and its index; BuildRecord sizes and
 * zeroes the record from it, lets ReadPayload parse the payload into a Filled record of the right
 * type, and writes the header last so its error field shows whether parsing failed. The payload
 * layouts read here are those the reply builders of gateway_messages.cpp write.
 */
#include "comms/core/record_builder.h"

#include "comms/core/byte_io.h"
#include "zcomms_errors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace gateway {

namespace {

// One row per reply id; the row's position is the index ReplyIndex returns.
struct ReplyKind {
    uint16_t id;
    size_t size;
};

// Twenty-one rows, matching kReplyKinds; several ids share a record type, such as the three CAN
// info fields.
constexpr ReplyKind kReplyKindTable[kReplyKinds] = {
    {ZCOMMS_ID_OPERATING_MODE, sizeof(sDecodeOperatingMode)},
    {ZCOMMS_ID_STARTUP_STATUS, sizeof(sDecodeStartupStatus)},
    {ZCOMMS_ID_CAN_CONFIG, sizeof(sDecodeCanConfig)},
    {ZCOMMS_ID_SYSTEM_STATUS, sizeof(sDecodeSystemStatus)},
    {ZCOMMS_ID_HARDWARE_BAUD_CODES, sizeof(sDecodePortBaudCodes)},
    {ZCOMMS_ID_PORT_BAUD_CODES, sizeof(sDecodePortBaudCodes)},
    {ZCOMMS_ID_RX_PGN_LIST, sizeof(sDecodeRxPGNList)},
    {ZCOMMS_ID_TX_PGN_LIST, sizeof(sDecodeTxPGNList)},
    {ZCOMMS_ID_RX_PGN, sizeof(sDecodeRxPGN)},
    {ZCOMMS_ID_TX_PGN, sizeof(sDecodeTxPGN)},
    {ZCOMMS_ID_ACTIVATE_PGN_LISTS, sizeof(sDecodeTag)},
    {ZCOMMS_ID_DEFAULT_PGN_LIST, sizeof(sDecodeTag)},
    {ZCOMMS_ID_PGN_LIST_DELETED, sizeof(sDecodeTag)},
    {ZCOMMS_ID_COMMIT_TO_EEPROM, sizeof(sDecodeTag)},
    {ZCOMMS_ID_PGN_LIST_PARAMS, sizeof(sDecodePGNEnableListStatus)},
    {ZCOMMS_ID_PRODUCT_INFO, sizeof(sDecodeProductInfoN2K)},
    {ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE, sizeof(sDecodeArray_u8)},
    {ZCOMMS_ID_CAN_INFO_FIELD1, sizeof(sDecodeCanInfoField)},
    {ZCOMMS_ID_CAN_INFO_FIELD2, sizeof(sDecodeCanInfoField)},
    {ZCOMMS_ID_CAN_INFO_FIELD3, sizeof(sDecodeCanInfoField)},
    {ZCOMMS_ID_PORT_P_CODES, sizeof(sDecodeArray_u8)},
};

// Counts the rows whose record has the given size, at compile time for the check below.
constexpr size_t KindsOfSize(size_t size)
{
    size_t n = 0;
    for (const ReplyKind& k : kReplyKindTable)
        n += k.size == size;
    return n;
}

// The tag and byte-array readers tell a record of another kind by its size.
static_assert(KindsOfSize(sizeof(sDecodeTag)) == 4 && KindsOfSize(sizeof(sDecodeArray_u8)) == 2,
              "no other record has the size of a tag or a byte array");

}  // namespace

int ReplyIndex(uint32_t id)
{
    const auto* end = std::end(kReplyKindTable);
    // Linear search; the position of the matching row in the table is the index.
    const auto* it = std::find_if(std::begin(kReplyKindTable), end, [id](const ReplyKind& k) { return k.id == id; });
    return it == end ? -1 : static_cast<int>(it - std::begin(kReplyKindTable));
}

size_t RecordSize(uint32_t id)
{
    const int index = ReplyIndex(id);
    // 0 doubles as "no definition" for BuildRecord.
    return index < 0 ? 0 : kReplyKindTable[index].size;
}

namespace {

// Reads a text of a 1-byte length and that many bytes into a zero-filled field of fieldSize
// bytes; the text must leave room for its terminator and hold no NUL.
bool ReadText(ByteReader& r, char* field, size_t fieldSize, size_t maxChars)
{
    const uint8_t n = r.U8();
    const auto bytes = r.Bytes(n);
    // n >= fieldSize leaves at least one byte for the terminator; the copy does not write one, so
    // it comes from the zero fill Filled made.
    if (!r.Ok() || n > maxChars || n >= fieldSize || std::find(bytes.begin(), bytes.end(), 0) != bytes.end())
        return false;
    std::copy(bytes.begin(), bytes.end(), field);
    return true;
}

// A zeroed record of the reply's type with the header in place, copied out when it is complete.
template <class Record>
class Filled {
public:
    Filled(DecodedRecord& out, const sDecodeHeader& header) : m_out(out)
    {
        // Keeps the record within DecodedRecord::bytes, which the destructor copies it into.
        static_assert(sizeof(Record) <= kLargestRecord);
        std::memset(&rec, 0, sizeof rec);
        rec.header = header;
    }
    // Copies the record out on every exit from the scope, including a false return from
    // ReadPayload, which is why BuildRecord zeroes the bytes again after a failure.
    ~Filled() { std::memcpy(m_out.bytes, &rec, sizeof rec); }
    Filled(const Filled&) = delete;
    Filled& operator=(const Filled&) = delete;

    Record rec;

private:
    DecodedRecord& m_out;
};

bool ReadCodes(ByteReader& r, uint8_t* codes, size_t capacity, uint32_t& count)
{
    const uint8_t n = r.U8();
    const auto bytes = r.Bytes(n);
    // The count is checked against capacity before the copy, so a count above capacity never
    // writes past codes.
    if (!r.Ok() || n > capacity)
        return false;
    std::copy(bytes.begin(), bytes.end(), codes);
    count = n;
    return true;
}

// A PGN list's entry count, which must fit the record's arrays.
bool ReadListCount(ByteReader& r, uint32_t& count)
{
    const uint8_t n = r.U8();
    count = n;
    // The list cases index the record's arrays up to count, so this bound keeps those loops inside
    // the arrays.
    return n <= ZCOMMS_PGN_LIST_CAPACITY;
}

// Fills the payload part of the record; false when the reply's payload does not parse.
bool ReadPayload(const sDecodeHeader& h, std::span<const uint8_t> payload, DecodedRecord& out)
{
    // Fields are read without a check after each; for the cases that do not return early, the
    // r.Done() at the end decides.
    ByteReader r(payload);
    const uint32_t id = h.replyId;
    switch (id) {
    case ZCOMMS_ID_OPERATING_MODE: {
        Filled<sDecodeOperatingMode> f(out, h);
        auto& rec = f.rec;
        rec.address = r.U8();
        rec.mode = r.U8();
        break;
    }
    // These replies carry nothing beyond the header: no field is read and no Filled is made, so
    // the record is the zeroed bytes plus the header BuildRecord writes, and r.Done() judges the
    // payload as it came.
    case ZCOMMS_ID_STARTUP_STATUS:
    case ZCOMMS_ID_ACTIVATE_PGN_LISTS:
    case ZCOMMS_ID_DEFAULT_PGN_LIST:
    case ZCOMMS_ID_PGN_LIST_DELETED:
    case ZCOMMS_ID_COMMIT_TO_EEPROM:
        break;
    case ZCOMMS_ID_CAN_CONFIG: {
        Filled<sDecodeCanConfig> f(out, h);
        auto& rec = f.rec;
        const auto name = r.Bytes(8);
        // Copies the NAME only when the eight bytes were read; otherwise the zero fill stays in
        // place.
        if (r.Ok())
            std::memcpy(rec.name, name.data(), 8);
        rec.address = r.U8();
        // Any nonzero byte is stored as 1.
        rec.addressValid = r.U8() ? 1 : 0;
        break;
    }
    case ZCOMMS_ID_SYSTEM_STATUS: {
        Filled<sDecodeSystemStatus> f(out, h);
        f.rec.busLoad = r.U8();
        break;
    }
    case ZCOMMS_ID_HARDWARE_BAUD_CODES:
    case ZCOMMS_ID_PORT_BAUD_CODES: {
        Filled<sDecodePortBaudCodes> f(out, h);
        auto& rec = f.rec;
        // The capacity is the record's array size, so more codes than it holds fail the parse.
        if (!ReadCodes(r, rec.codes, sizeof rec.codes, rec.count))
            return false;
        break;
    }
    case ZCOMMS_ID_RX_PGN_LIST: {
        Filled<sDecodeRxPGNList> f(out, h);
        auto& rec = f.rec;
        if (!ReadListCount(r, rec.count))
            return false;
        // At most ZCOMMS_PGN_LIST_CAPACITY entries, as ReadListCount checked.
        for (unsigned i = 0; i < rec.count; ++i) {
            rec.pgn[i] = r.U32();
            rec.mask[i] = r.U32();
        }
        break;
    }
    case ZCOMMS_ID_TX_PGN_LIST: {
        Filled<sDecodeTxPGNList> f(out, h);
        auto& rec = f.rec;
        if (!ReadListCount(r, rec.count))
            return false;
        for (unsigned i = 0; i < rec.count; ++i) {
            rec.pgn[i] = r.U32();
            rec.word1[i] = r.U32();
            rec.word2[i] = r.U32();
        }
        break;
    }
    case ZCOMMS_ID_RX_PGN: {
        Filled<sDecodeRxPGN> f(out, h);
        auto& rec = f.rec;
        rec.pgn = r.U32();
        rec.enable = r.U8();
        rec.mask = r.U32();
        break;
    }
    case ZCOMMS_ID_TX_PGN: {
        Filled<sDecodeTxPGN> f(out, h);
        auto& rec = f.rec;
        rec.pgn = r.U32();
        rec.enable = r.U8();
        rec.word1 = r.U32();
        rec.word2 = r.U32();
        break;
    }
    case ZCOMMS_ID_PGN_LIST_PARAMS: {
        Filled<sDecodePGNEnableListStatus> f(out, h);
        auto& rec = f.rec;
        for (uint16_t& v : rec.rx)
            v = r.U16();
        for (uint16_t& v : rec.tx)
            v = r.U16();
        break;
    }
    case ZCOMMS_ID_PRODUCT_INFO: {
        Filled<sDecodeProductInfoN2K> f(out, h);
        auto& rec = f.rec;
        rec.databaseVersion = r.U16();
        rec.productCode = r.U16();
        rec.certificationLevel = r.U8();
        rec.loadEquivalency = r.U8();
        // Texts are read in the order the reply builder writes them; the first one that fails ends
        // the parse.
        for (char* field : {rec.modelId, rec.softwareVersion, rec.modelVersion, rec.serialCode})
            if (!ReadText(r, field, ZCOMMS_PRODUCT_TEXT_SIZE, ZCOMMS_PRODUCT_TEXT_SIZE - 1))
                return false;
        break;
    }
    case ZCOMMS_ID_CAN_INFO_FIELD1:
    case ZCOMMS_ID_CAN_INFO_FIELD2:
    case ZCOMMS_ID_CAN_INFO_FIELD3: {
        Filled<sDecodeCanInfoField> f(out, h);
        auto& rec = f.rec;
        if (!ReadText(r, rec.text, sizeof rec.text, ZCOMMS_CAN_INFO_TEXT_MAX))
            return false;
        break;
    }
    case ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE: {
        Filled<sDecodeArray_u8> f(out, h);
        auto& rec = f.rec;
        rec.word = r.U32();
        if (!ReadCodes(r, rec.data, sizeof rec.data, rec.count))
            return false;
        break;
    }
    case ZCOMMS_ID_PORT_P_CODES: {
        Filled<sDecodeArray_u8> f(out, h);
        auto& rec = f.rec;
        // Reads at most 16 codes, the same number as kMaxCodeBytes.
        if (!ReadCodes(r, rec.data, 16, rec.count))
            return false;
        break;
    }
    // Not reached from BuildRecord, which turns away any id outside the table first, and every
    // table row has a case above.
    default:
        return false;
    }
    return r.Done();
}

}  // namespace

int BuildRecord(const ReplyFrame& reply, uint32_t timeStamp, DecodedRecord& out)
{
    const uint32_t id = reply.header.id;
    const size_t size = RecordSize(id);
    // An id outside the table builds nothing and leaves out untouched.
    if (size == 0)
        return ERR_COMMS_DECODE_NO_DEFINITION;
    out.id = static_cast<uint16_t>(id);
    out.size = size;
    // Zeroes the record's own size bytes only; bytes beyond size are left as they were.
    std::memset(out.bytes, 0, size);
    sDecodeHeader h{};
    h.replyId = id;
    h.timeStamp = timeStamp;
    h.error = reply.header.error;
    h.deviceId = reply.header.deviceId;
    h.modelId = reply.header.modelId;
    h.stream = reply.header.stream;
    int result = 0;
    // A reply with its own error skips the payload and keeps the gateway's error; the result then
    // stays 0.
    if (h.error == 0 && !ReadPayload(h, reply.payload, out)) {
        // Clears what Filled's destructor copied in from the partial parse, so a failed record
        // holds only its header.
        std::memset(out.bytes, 0, size);
        h.error = result = ERR_COMMS_DECODE_BAD_DATA;
    }
    // Written last, over the start of the record, so the header carries the final error,
    // ERR_COMMS_DECODE_BAD_DATA after a failed parse, in place of the one Filled wrote; this rests
    // on the header being each record's first bytes.
    std::memcpy(out.bytes, &h, sizeof h);
    return result;
}

}  // namespace gateway
