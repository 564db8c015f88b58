/*
 * Stores the time the notice last showed as eight little-endian bytes, reads it back, and decides
 * from it whether the notice is due again.
 */
#include "ui/views/pgnlists/receive_all_notice.h"

std::vector<uint8_t> EncodeShowTime(int64_t seconds)
{
    // The cast keeps the two's-complement bits, so negative times round-trip. For example, 258 is
    // stored as 02 01 followed by six zero bytes.
    const auto bits = static_cast<uint64_t>(seconds);
    std::vector<uint8_t> bytes(8);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return bytes;
}

std::optional<int64_t> DecodeShowTime(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    uint64_t bits = 0;
    // Any bytes past the eighth are ignored.
    for (std::size_t i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<int64_t>(bits);
}

bool ReceiveAllNoticeDue(int64_t now, const std::optional<std::vector<uint8_t>>& stored)
{
    const std::optional<int64_t> shown = stored ? DecodeShowTime(*stored) : std::nullopt;
    if (!shown)
        return true;
    if (*shown > now)
        return false;
    // Exact for any two times, however far apart.
    const uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(*shown);
    return elapsed >= static_cast<uint64_t>(kReceiveAllNoticeIntervalSeconds);
}
