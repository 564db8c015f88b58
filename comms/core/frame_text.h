// One line of readable text for a frame of the gateway protocol, for traffic logs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace gateway {

// Hex bytes separated by blanks: "0A FF 12".
std::string HexBytes(std::span<const uint8_t> bytes);

// For example "N2K pri 2 pgn 127250 src 35 dst 255 time 1000 len 8: FF 00 00 FF 7F FF 7F FD",
// "0183 time 1000 $GPGGA,...", "CMD stream 0 SetOperatingMode: 02 00",
// "REPLY 0xA011 stream 0 error 0 device 0x00C0FFEE model 14: 23 02". A payload that does not
// parse is shown as its kind and bytes, marked "(malformed)".
std::string DescribeFrame(uint8_t kind, std::span<const uint8_t> payload);

}  // namespace gateway
