/*
 * Builds and parses the payloads of the gateway protocol's frames: NMEA 2000 messages, NMEA 0183
 * sentences, commands, reply headers and the reply payloads a gateway sends. Each encoder appends
 * fields through ByteWriter in a fixed order, and the matching decoder reads them back through
 * ByteReader in the same order, checking once after the reads instead of after each field.
 * Commands are looked up in one table, kCommands, which gives each code its name, its argument
 * layout and the reply id that answers it. Decoded command and reply frames keep spans into the
 * caller's payload, so they are valid only while that buffer lives.
 */
#include "comms/core/gateway_messages.h"

#include "comms/core/byte_io.h"

#include <algorithm>
#include <cstring>

namespace gateway {

// Example: PGN 0xEA23 is addressed (PF 0xEA = 234), so the destination becomes 0x23 and the PGN
// 0xEA00. PGN 127250 (0x1F112, PF 241) is broadcast and gets destination 255. An addressed PGN
// whose low byte is already 0 keeps the destination it had.
void NormaliseAddressing(N2KMsg_s& msg)
{
    if (IsAddressedPgn(msg.pgn)) {
        if (msg.pgn & 0xFF) {
            msg.destination = static_cast<uint8_t>(msg.pgn & 0xFF);
            msg.pgn &= ~0xFFu;
        }
    } else {
        msg.destination = 255;
    }
}

// The wire layout is priority, PGN, source, destination, time stamp, length, then the data: 12
// bytes plus the data, so 8 data bytes make 20. All checks run before the writer is made, so a
// refused message adds nothing to payload.
bool EncodeN2K(const N2KMsg_s& msg, std::vector<uint8_t>& payload)
{
    if (msg.priority > 7 || msg.pgn > kMaxPgn || msg.length > kN2KMaxData)
        return false;
    // Works on a copy, so normalising never changes the caller's message.
    N2KMsg_s m = msg;
    NormaliseAddressing(m);
    ByteWriter(payload)
        .U8(m.priority)
        .U32(m.pgn)
        .U8(m.source)
        .U8(m.destination)
        .U32(m.timeStamp)
        .U8(static_cast<uint8_t>(m.length))
        .Bytes({m.data, m.length});
    return true;
}

bool DecodeN2K(std::span<const uint8_t> payload, N2KMsg_s& out)
{
    // Every field is read before any check; the one test after the reads covers a payload of the
    // wrong size and out-of-range values together.
    ByteReader r(payload);
    out.priority = r.U8();
    out.pgn = r.U32();
    out.source = r.U8();
    out.destination = r.U8();
    out.reserved = 0;
    out.timeStamp = r.U32();
    out.length = r.U8();
    const auto data = r.Bytes(out.length);
    // This test comes before the copy, so a length above kN2KMaxData never writes past out.data.
    if (!r.Done() || out.priority > 7 || out.pgn > kMaxPgn || out.length > kN2KMaxData)
        return false;
    std::copy(data.begin(), data.end(), out.data);
    // Zeroes the data bytes beyond length, so a decoded message holds nothing from an earlier use
    // of out.
    std::memset(out.data + data.size(), 0, sizeof out.data - data.size());
    // Normalising on decode as well as on encode means both ends see the same PGN and destination,
    // whichever form was sent.
    NormaliseAddressing(out);
    return true;
}

namespace {

bool IsPlainSentenceText(std::string_view text)
{
    // The view is built with an explicit length of 3 so that its NUL is one of the characters
    // searched for; built from the literal alone it would end at that NUL.
    return !text.empty() && text.size() <= kN183MaxText &&
           text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

}  // namespace

// The payload is a 4-byte time stamp followed by the text, with no length field: the text runs to
// the end of the payload.
bool EncodeN183(uint32_t timeStamp, std::string_view text, std::vector<uint8_t>& payload)
{
    if (!IsPlainSentenceText(text))
        return false;
    ByteWriter(payload).U32(timeStamp).Text(text);
    return true;
}

bool DecodeN183(std::span<const uint8_t> payload, N183Msg_s& out)
{
    ByteReader r(payload);
    const uint32_t timeStamp = r.U32();
    // A payload under 4 bytes fails here; everything after the time stamp is taken as the text.
    if (!r.Ok())
        return false;
    const auto rest = r.Bytes(r.Remaining());
    std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    // Strips any number of trailing CR and LF, so "$GPGGA,...\r\n" becomes "$GPGGA,..."; a CR or
    // LF left inside the text then fails the check below.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!IsPlainSentenceText(text))
        return false;
    out.timeStamp = timeStamp;
    out.length = static_cast<uint32_t>(text.size());
    std::memcpy(out.text, text.data(), text.size());
    // The zero fill puts the terminator right after the text.
    std::memset(out.text + text.size(), 0, sizeof out.text - text.size());
    return true;
}

// ---- Commands ----

namespace {

// Argument layouts: a fixed size, or a code list / text of a 1-byte count and that many bytes.
enum class Args { Fixed, CodeList, FieldText };

// One row per command code; fixedSize is read only for Args::Fixed rows.
struct CommandInfo {
    Command code;
    const char* name;
    uint16_t replyId;  // for the configuration-field commands: the id of field 1
    Args args;
    size_t fixedSize;
};

// Both clear commands answer with the same id, 0xA04A. GetCanInfoField is listed as Fixed with one
// byte, and CommandArgsValid also limits that byte to 1 to 3.
constexpr CommandInfo kCommands[] = {
    {Command::GetOperatingMode, "GetOperatingMode", 0xA011, Args::Fixed, 0},
    {Command::SetOperatingMode, "SetOperatingMode", 0xA011, Args::Fixed, 2},
    {Command::GetRxPGNList, "GetRxPGNList", 0xA048, Args::Fixed, 0},
    {Command::GetTxPGNList, "GetTxPGNList", 0xA049, Args::Fixed, 0},
    {Command::ClearRxPGNList, "ClearRxPGNList", 0xA04A, Args::Fixed, 0},
    {Command::ClearTxPGNList, "ClearTxPGNList", 0xA04A, Args::Fixed, 0},
    {Command::SetRxPGN, "SetRxPGN", 0xA046, Args::Fixed, 9},
    {Command::SetTxPGN, "SetTxPGN", 0xA047, Args::Fixed, 13},
    {Command::GetRxPGN, "GetRxPGN", 0xA046, Args::Fixed, 4},
    {Command::GetTxPGN, "GetTxPGN", 0xA047, Args::Fixed, 4},
    {Command::ActivatePGNEnableLists, "ActivatePGNEnableLists", 0xA04B, Args::Fixed, 0},
    {Command::SetDefaultPGNEnableList, "SetDefaultPGNEnableList", 0xA04C, Args::Fixed, 1},
    {Command::GetPGNEnableListParams, "GetPGNEnableListParams", 0xA04D, Args::Fixed, 0},
    {Command::CommitToEEPROM, "CommitToEEPROM", 0xA001, Args::Fixed, 0},
    {Command::GetPortBaudCodes, "GetPortBaudCodes", 0xA012, Args::Fixed, 0},
    {Command::SetPortBaudCodes, "SetPortBaudCodes", 0xA012, Args::CodeList, 0},
    {Command::GetHardwareBaudCodes, "GetHardwareBaudCodes", 0xA016, Args::Fixed, 0},
    {Command::SetHardwareBaudCodes, "SetHardwareBaudCodes", 0xA016, Args::CodeList, 0},
    {Command::GetPortPCodes, "GetPortPCodes", 0xA013, Args::Fixed, 0},
    {Command::SetPortPCodes, "SetPortPCodes", 0xA013, Args::CodeList, 0},
    {Command::GetProductInfo, "GetProductInfo", 0xA041, Args::Fixed, 0},
    {Command::GetCanConfig, "GetCanConfig", 0xA042, Args::Fixed, 0},
    {Command::SetCanConfig, "SetCanConfig", 0xA042, Args::Fixed, 3},
    {Command::GetCanInfoField, "GetCanInfoField", 0xA043, Args::Fixed, 1},
    {Command::SetCanInfoField, "SetCanInfoField", 0xA043, Args::FieldText, 0},
};

// Linear search over the table; an unlisted code gives nullptr, which each caller turns into its
// own "unknown" result.
const CommandInfo* FindCommand(uint8_t code)
{
    for (const auto& c : kCommands)
        if (static_cast<uint8_t>(c.code) == code)
            return &c;
    return nullptr;
}

}  // namespace

// The payload is the stream byte, the command code, then the arguments as given; nothing checks
// the arguments here.
std::vector<uint8_t> EncodeCommand(uint8_t stream, Command code, std::span<const uint8_t> args)
{
    std::vector<uint8_t> payload;
    ByteWriter(payload).U8(stream).U8(static_cast<uint8_t>(code)).Bytes(args);
    return payload;
}

// args is a subspan of payload, so the frame is usable only while payload's bytes live; a 2-byte
// payload yields empty args.
std::optional<CommandFrame> DecodeCommand(std::span<const uint8_t> payload)
{
    if (payload.size() < 2)
        return std::nullopt;
    return CommandFrame{payload[0], payload[1], payload.subspan(2)};
}

const char* CommandName(uint8_t code)
{
    const CommandInfo* info = FindCommand(code);
    return info ? info->name : nullptr;
}

bool CommandArgsValid(const CommandFrame& command)
{
    const CommandInfo* info = FindCommand(command.code);
    if (!info)
        return false;
    const auto& a = command.args;
    switch (info->args) {
    case Args::Fixed:
        if (info->code == Command::GetCanInfoField)
            return a.size() == 1 && a[0] >= 1 && a[0] <= 3;
        return a.size() == info->fixedSize;
    case Args::CodeList:
        // A count byte then that many codes: {2, 0x05, 0x07} passes (count 2, size 3 = 1 + 2); {0}
        // and {2, 0x05} fail.
        return !a.empty() && a[0] >= 1 && a[0] <= kMaxCodeBytes && a.size() == 1u + a[0];
    case Args::FieldText:
        // Field number, text length, then the text: {1, 3, 'a', 'b', 'c'} passes, as its size 5 =
        // 2 + 3.
        return a.size() >= 2 && a[0] >= 1 && a[0] <= 3 && a[1] <= ZCOMMS_CAN_INFO_TEXT_MAX &&
               a.size() == 2u + a[1];
    }
    return false;
}

uint16_t ReplyIdFor(const CommandFrame& command)
{
    const CommandInfo* info = FindCommand(command.code);
    if (!info)
        return 0;
    if (info->code == Command::GetCanInfoField || info->code == Command::SetCanInfoField) {
        if (command.args.empty() || command.args[0] < 1 || command.args[0] > 3)
            return 0;
        // Field n answers with the field-1 id plus n - 1: GetCanInfoField for field 3 gives 0xA043
        // + 2 = 0xA045.
        return static_cast<uint16_t>(info->replyId + command.args[0] - 1);
    }
    return info->replyId;
}

// ---- Replies ----

std::vector<uint8_t> EncodeReply(const ReplyHeader& h, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out;
    // The header is id (2 bytes), stream (1), error (4), device (4), model (4): 15 bytes,
    // kReplyHeaderSize, followed by the payload.
    ByteWriter(out).U16(h.id).U8(h.stream).I32(h.error).U32(h.deviceId).U32(h.modelId).Bytes(payload);
    return out;
}

std::optional<ReplyFrame> DecodeReply(std::span<const uint8_t> payload)
{
    ByteReader r(payload);
    ReplyFrame f;
    f.header.id = r.U16();
    f.header.stream = r.U8();
    f.header.error = r.I32();
    f.header.deviceId = r.U32();
    f.header.modelId = r.U32();
    // A payload shorter than the 15 header bytes fails here.
    if (!r.Ok())
        return std::nullopt;
    // The payload span aliases the input, like the args of DecodeCommand.
    f.payload = payload.subspan(kReplyHeaderSize);
    return f;
}

namespace reply {

namespace {

void ShortText(ByteWriter& w, std::string_view text, size_t max)
{
    // Truncates to max characters and writes the count byte before them, so a built text never
    // exceeds the limit the record builder's ReadText checks.
    const size_t n = std::min(text.size(), max);
    w.U8(static_cast<uint8_t>(n)).Text(text.substr(0, n));
}

}  // namespace

std::vector<uint8_t> OperatingMode(uint8_t address, uint8_t mode)
{
    return {address, mode};
}

std::vector<uint8_t> CanConfig(std::span<const uint8_t, 8> name, uint8_t address, bool addressValid)
{
    // Ten bytes: the 8-byte NAME, the address, and the flag as 0 or 1, the order the CAN_CONFIG
    // case of the record builder reads.
    std::vector<uint8_t> out(name.begin(), name.end());
    out.push_back(address);
    out.push_back(addressValid ? 1 : 0);
    return out;
}

std::vector<uint8_t> SystemStatus(uint8_t busLoad)
{
    return {busLoad};
}

std::vector<uint8_t> Codes(std::span<const uint8_t> codes)
{
    std::vector<uint8_t> out;
    // A count byte then the codes, the layout ReadCodes in the record builder reads.
    ByteWriter(out).U8(static_cast<uint8_t>(codes.size())).Bytes(codes);
    return out;
}

std::vector<uint8_t> RxPGNList(std::span<const RxEntry> entries)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // Count byte, then 8 bytes per entry (PGN, mask): two entries make 17 bytes.
    w.U8(static_cast<uint8_t>(entries.size()));
    for (const auto& e : entries)
        w.U32(e.pgn).U32(e.mask);
    return out;
}

std::vector<uint8_t> TxPGNList(std::span<const TxEntry> entries)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // Count byte, then 12 bytes per entry (PGN, word1, word2).
    w.U8(static_cast<uint8_t>(entries.size()));
    for (const auto& e : entries)
        w.U32(e.pgn).U32(e.word1).U32(e.word2);
    return out;
}

std::vector<uint8_t> RxPGN(uint32_t pgn, uint8_t enable, uint32_t mask)
{
    std::vector<uint8_t> out;
    ByteWriter(out).U32(pgn).U8(enable).U32(mask);
    return out;
}

std::vector<uint8_t> TxPGN(uint32_t pgn, uint8_t enable, uint32_t word1, uint32_t word2)
{
    std::vector<uint8_t> out;
    ByteWriter(out).U32(pgn).U8(enable).U32(word1).U32(word2);
    return out;
}

std::vector<uint8_t> PGNListParams(std::span<const uint16_t, 4> rx, std::span<const uint16_t, 2> tx)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // Twelve bytes: the four receive values, then the two transmit values.
    for (uint16_t v : rx)
        w.U16(v);
    for (uint16_t v : tx)
        w.U16(v);
    return out;
}

std::vector<uint8_t> Product(const ProductInfo& info)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U16(info.databaseVersion).U16(info.productCode).U8(info.certificationLevel).U8(info.loadEquivalency);
    // The four texts follow the fixed fields in this order, each cut to ZCOMMS_PRODUCT_TEXT_SIZE -
    // 1 characters so the record's field keeps room for its terminator.
    for (const std::string* text : {&info.modelId, &info.softwareVersion, &info.modelVersion, &info.serialCode})
        ShortText(w, *text, ZCOMMS_PRODUCT_TEXT_SIZE - 1);
    return out;
}

std::vector<uint8_t> CanInfoText(std::string_view text)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    ShortText(w, text, ZCOMMS_CAN_INFO_TEXT_MAX);
    return out;
}

std::vector<uint8_t> NegativeAcknowledge(uint32_t word, std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    // The word, then a count byte and the bytes, as the NEGATIVE_ACKNOWLEDGE case of the record
    // builder reads them.
    ByteWriter(out).U32(word).U8(static_cast<uint8_t>(data.size())).Bytes(data);
    return out;
}

}  // namespace reply

}  // namespace gateway
