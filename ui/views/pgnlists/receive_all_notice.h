// When the receive list covers itself with its "Attention" notice: at most once in seven full days,
// counted from the last time it appeared, which the settings store keeps (ui::settings::kShowTime).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

inline constexpr int64_t kReceiveAllNoticeIntervalSeconds = 7 * 86400;

inline constexpr std::string_view kReceiveAllNoticeTitle = "Attention";
inline constexpr std::string_view kReceiveAllNoticeText =
    "Keelsight uses the KZT-1's \"Receive All\" mode to allow all NMEA 2000 messages to be visible. In this mode "
    "the Receive PGN List is disabled so any user changes made here will not affect what messages Keelsight shows "
    "in its Data View.\n\nHowever, Keelsight does offer the option of changing the Receive PGN List because other PC "
    "programs can use this to determine what messages they receive.";
inline constexpr std::string_view kReceiveAllNoticeButton = "Accept";

// The stored image of a time: seconds since 1970-01-01 UTC as 8 bytes, little-endian.
std::vector<uint8_t> EncodeShowTime(int64_t seconds);
// Nothing when the value holds fewer than 8 bytes.
std::optional<int64_t> DecodeShowTime(const std::vector<uint8_t>& bytes);

// True when no usable time is stored or the stored one lies seven days or more before now; a
// stored time in the future keeps the notice away.
bool ReceiveAllNoticeDue(int64_t now, const std::optional<std::vector<uint8_t>>& stored);
