// The messages the gateway protocol carries inside its frames (docs/gateway-protocol.md): NMEA 2000
// messages and NMEA 0183 sentences both ways, commands to the gateway and its replies. Builders and
// parsers for both ends, so that the library and a gateway simulator speak from one definition.
#pragma once

#include "zcomms_messages.h"
#include "zcomms_records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gateway {

enum class FrameKind : uint8_t {
    N2KFromBus = 0x01,    // gateway -> host: an NMEA 2000 message taken off the bus, reassembled
    N2KToBus = 0x02,      // host -> gateway: an NMEA 2000 message to send
    N183FromLine = 0x03,  // gateway -> host: an NMEA 0183 sentence
    N183ToLine = 0x04,    // host -> gateway: an NMEA 0183 sentence to send
    Command = 0x10,       // host -> gateway
    Reply = 0x11,         // gateway -> host: the answer to a command, or a status sent unasked
};

inline constexpr uint8_t KindByte(FrameKind kind) { return static_cast<uint8_t>(kind); }

// ---- NMEA 2000 ----
inline constexpr uint32_t kN2KMaxData = 223;
inline constexpr uint32_t kMaxPgn = 0x3FFFF;

// PDU1 PGNs (PF byte below 240) are addressed: their low byte is the destination.
inline constexpr bool IsAddressedPgn(uint32_t pgn) { return ((pgn >> 8) & 0xFF) < 240; }

// Addressed PGNs end with the low byte 0 and the destination in its own field (a low byte that is
// not 0 is taken as the destination); broadcast PGNs get destination 255.
void NormaliseAddressing(N2KMsg_s& msg);

// False, with nothing appended, when the message cannot travel: priority above 7, PGN beyond 18
// bits or more than kN2KMaxData bytes.
bool EncodeN2K(const N2KMsg_s& msg, std::vector<uint8_t>& payload);
// Fills out (zeroing the unused data) and normalises its addressing; false for a payload that does
// not parse, in which case out is unspecified.
bool DecodeN2K(std::span<const uint8_t> payload, N2KMsg_s& out);

// ---- NMEA 0183 ----
inline constexpr size_t kN183MaxText = 299;

// The text travels without CR/LF. False when it is empty, longer than kN183MaxText, or holds a NUL,
// CR or LF.
bool EncodeN183(uint32_t timeStamp, std::string_view text, std::vector<uint8_t>& payload);
// A sentence the gateway sent with CR/LF still on it loses them; the text is zero-terminated and
// the rest of the buffer zeroed.
bool DecodeN183(std::span<const uint8_t> payload, N183Msg_s& out);

// ---- Commands ----
enum class Command : uint8_t {
    GetOperatingMode = 0x01,
    SetOperatingMode = 0x02,
    GetRxPGNList = 0x10,
    GetTxPGNList = 0x11,
    ClearRxPGNList = 0x12,
    ClearTxPGNList = 0x13,
    SetRxPGN = 0x14,
    SetTxPGN = 0x15,
    GetRxPGN = 0x16,
    GetTxPGN = 0x17,
    ActivatePGNEnableLists = 0x18,
    SetDefaultPGNEnableList = 0x19,
    GetPGNEnableListParams = 0x1A,
    CommitToEEPROM = 0x20,
    GetPortBaudCodes = 0x30,
    SetPortBaudCodes = 0x31,
    GetHardwareBaudCodes = 0x32,
    SetHardwareBaudCodes = 0x33,
    GetPortPCodes = 0x34,
    SetPortPCodes = 0x35,
    GetProductInfo = 0x40,
    GetCanConfig = 0x41,
    SetCanConfig = 0x42,
    GetCanInfoField = 0x43,
    SetCanInfoField = 0x44,
};

// Largest code list of the baud-code and P-code commands and replies.
inline constexpr size_t kMaxCodeBytes = 16;

struct CommandFrame {
    uint8_t stream = 0;
    uint8_t code = 0;  // a Command, or an unknown code
    std::span<const uint8_t> args;
};

std::vector<uint8_t> EncodeCommand(uint8_t stream, Command code, std::span<const uint8_t> args = {});
std::optional<CommandFrame> DecodeCommand(std::span<const uint8_t> payload);

// The command's name, or nullptr for an unknown code.
const char* CommandName(uint8_t code);
// True when the code is known and its arguments have the documented layout.
bool CommandArgsValid(const CommandFrame& command);
// The reply id that answers the command, or 0 for an unknown code or a bad configuration field.
uint16_t ReplyIdFor(const CommandFrame& command);

// ---- Replies ----
struct ReplyHeader {
    uint16_t id = 0;
    uint8_t stream = 0;
    int32_t error = 0;
    uint32_t deviceId = 0;
    uint32_t modelId = 0;
};

inline constexpr size_t kReplyHeaderSize = 15;

struct ReplyFrame {
    ReplyHeader header;
    std::span<const uint8_t> payload;
};

std::vector<uint8_t> EncodeReply(const ReplyHeader& header, std::span<const uint8_t> payload = {});
std::optional<ReplyFrame> DecodeReply(std::span<const uint8_t> payload);

// Reply payloads, for the gateway's side.
namespace reply {

struct RxEntry {
    uint32_t pgn;
    uint32_t mask;
};
struct TxEntry {
    uint32_t pgn;
    uint32_t word1;
    uint32_t word2;
};
struct ProductInfo {
    uint16_t databaseVersion = 0;
    uint16_t productCode = 0;
    std::string modelId, softwareVersion, modelVersion, serialCode;  // at most 32 characters each
    uint8_t certificationLevel = 0;
    uint8_t loadEquivalency = 0;
};

std::vector<uint8_t> OperatingMode(uint8_t address, uint8_t mode);
std::vector<uint8_t> CanConfig(std::span<const uint8_t, 8> name, uint8_t address, bool addressValid);
std::vector<uint8_t> SystemStatus(uint8_t busLoad);
std::vector<uint8_t> Codes(std::span<const uint8_t> codes);  // baud codes and P-codes
std::vector<uint8_t> RxPGNList(std::span<const RxEntry> entries);
std::vector<uint8_t> TxPGNList(std::span<const TxEntry> entries);
std::vector<uint8_t> RxPGN(uint32_t pgn, uint8_t enable, uint32_t mask);
std::vector<uint8_t> TxPGN(uint32_t pgn, uint8_t enable, uint32_t word1, uint32_t word2);
std::vector<uint8_t> PGNListParams(std::span<const uint16_t, 4> rx, std::span<const uint16_t, 2> tx);
std::vector<uint8_t> Product(const ProductInfo& info);
std::vector<uint8_t> CanInfoText(std::string_view text);
std::vector<uint8_t> NegativeAcknowledge(uint32_t word, std::span<const uint8_t> data);

}  // namespace reply

}  // namespace gateway
