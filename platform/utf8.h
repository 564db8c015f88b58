// UTF-8 texts as Linux hands them over (device descriptions, paths, settings), one code point at a
// time. Strict: an overlong form, a surrogate, a value above U+10FFFF, a stray continuation byte and
// a sequence cut short are all invalid.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::utf8 {

// The code point that starts at `at`, which then moves past it. Nothing for an invalid sequence;
// `at` then moves one byte on, so a caller can go on with the next byte. `at` must be inside the text.
std::optional<char32_t> Next(std::string_view text, std::size_t& at);

}  // namespace platform::utf8
