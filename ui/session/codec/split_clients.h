// The width of each connection frame's client when the session was saved, which the blob has no
// room for: without it a split restored in a client of another width (a maximised frame is first
// laid out in its normal size) would drift at every restart. Kept as text beside the blob, each
// width written "%d " in the blob's frame order; 0 for a width not known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui::session {

std::string SplitClientsText(std::span<const int32_t> widths);

// One width for each of `frames` frames, or nothing at all (every split then restored without its
// client) when the text does not hold exactly that many whole numbers from 0 up: a text from
// another save, or a damaged one.
std::vector<int32_t> ParseSplitClients(std::string_view text, std::size_t frames);

}  // namespace ui::session
