// Turns a gateway reply into the fixed-size record the program reads (zcomms_records.h).
#pragma once

#include "comms/core/gateway_messages.h"
#include "zcomms_records.h"

#include <cstddef>
#include <cstdint>

namespace gateway {

inline constexpr size_t kReplyKinds = 21;
inline constexpr size_t kLargestRecord = sizeof(sDecodeTxPGNList);

// Position of the id among the reply ids the library decodes, in the order in which the program
// registers them; -1 for an id the library does not decode.
int ReplyIndex(uint32_t id);
// Size of the id's record, or 0 for an id the library does not decode.
size_t RecordSize(uint32_t id);

struct DecodedRecord {
    uint16_t id = 0;
    size_t size = 0;
    alignas(8) uint8_t bytes[kLargestRecord];
};

// Builds the record of a reply, all bytes it does not set zero. Returns 0; or
// ERR_COMMS_DECODE_NO_DEFINITION for an id the library does not decode (nothing is built); or
// ERR_COMMS_DECODE_BAD_DATA for a payload that does not parse, in which case the record holds only
// its header, with that code as its error, so that the program learns of the failed command. A
// reply that carries an error of its own yields the header alone; its payload is not read.
int BuildRecord(const ReplyFrame& reply, uint32_t timeStamp, DecodedRecord& out);

}  // namespace gateway
