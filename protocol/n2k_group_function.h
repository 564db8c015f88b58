// The request messages this system and its simulated devices send to one another: the ISO Request
// (PGN 59904), its acknowledgement (PGN 59392) and the group functions of PGN 126208, written
// through the composer. The function code and the PGN it concerns stand where the PGN table puts
// them; what follows is laid out field after field, each value in the size of the field it names.
#pragma once

#include "protocol/n2k_compose.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr uint32_t kN2KISOAcknowledgmentPGN = 59392;
inline constexpr uint32_t kN2KISORequestPGN = 59904;
inline constexpr uint32_t kN2KGroupFunctionPGN = 126208;

// The fields of the ISO Address Claim (PGN 60928), numbered from 1, that a Command may write.
inline constexpr uint8_t kN2KDeviceInstanceLowerField = 3;
inline constexpr uint8_t kN2KDeviceInstanceUpperField = 4;
inline constexpr uint8_t kN2KSystemInstanceField = 8;

enum class N2KGroupFunction_e : uint8_t {
    Request = 0,
    Command = 1,
    Acknowledge = 2,
    ReadFields = 3,
    ReadFieldsReply = 4,
    WriteFields = 5,
    WriteFieldsReply = 6,
};

// One field of the PGN a group function concerns, numbered from 1. A length-prefixed text field
// takes `text`; any other field takes `value`, which must fit the field's size rounded up to
// whole bytes.
struct N2KParameter_s {
    uint8_t fieldNumber;
    uint64_t value = 0;
    std::string_view text = {};
};

// Asks for `requestedPgn`: its three bytes and nothing else.
N2KComposer ISORequest(uint32_t requestedPgn);

// The negative acknowledgement of a request for a PGN the device does not send.
N2KComposer ISONegativeAcknowledgment(uint32_t requestedPgn);

// Writes `parameters` into `pgn` of the receiving device, its transmission priority left unchanged.
N2KComposer GroupFunctionCommand(uint32_t pgn, std::span<const N2KParameter_s> parameters);

// Picks the receiving device's message of `pgn` whose fields hold `selections` and writes
// `parameters` into it.
N2KComposer WriteFieldsCommand(uint32_t pgn, std::span<const N2KParameter_s> selections,
                               std::span<const N2KParameter_s> parameters);

// Answers a Command for `pgn`: the PGN's own error code and a four-bit error code per parameter,
// padded with ones to at least eight bytes.
N2KComposer GroupFunctionAcknowledge(uint32_t pgn, uint8_t pgnError, std::span<const uint8_t> parameterErrors);
