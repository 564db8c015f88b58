/*
 * Tests that platform::utf8::Next decodes sequences of one to four bytes and that, on any invalid
 * input, it returns no value and advances exactly one byte, so decoding resumes at the following
 * byte. Steps drives Next across a whole string and records each result with the position after
 * it, and the test compares those records against expected tables.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Sits above the highest code point, 0x10FFFF, so it can never collide with a decoded value in the
// expected tables.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Each code point read, or kInvalid for each invalid step, with the position after it.
std::vector<std::pair<char32_t, std::size_t>> Steps(std::string_view text)
{
    std::vector<std::pair<char32_t, std::size_t>> steps;
    // Only Next moves at, through its reference parameter, so the loop ends only because each call
    // advances it.
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = platform::utf8::Next(text, at);
        steps.emplace_back(c.value_or(kInvalid), at);
    }
    return steps;
}

TEST(Utf8, ReadsEachLengthAndStepsOneByteOverWhatIsInvalid)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<std::pair<char32_t, std::size_t>> steps;
    } cases[] = {
        {"ascii", "Ab", {{U'A', 1}, {U'b', 2}}},
        {"two bytes", "\xC3\xA4", {{0xE4, 2}}},
        {"three bytes", "\xE2\x82\xAC", {{0x20AC, 3}}},
        {"four bytes", "\xF0\x9F\x9A\xA2", {{0x1F6A2, 4}}},
        {"stray continuation", "\x80" "A", {{kInvalid, 1}, {U'A', 2}}},
        {"cut short", "A\xE2\x82", {{U'A', 1}, {kInvalid, 2}, {kInvalid, 3}}},
        {"broken continuation", "\xC3" "A", {{kInvalid, 1}, {U'A', 2}}},
        {"overlong", "\xC1\x81", {{kInvalid, 1}, {kInvalid, 2}}},
        {"surrogate", "\xED\xA0\x80", {{kInvalid, 1}, {kInvalid, 2}, {kInvalid, 3}}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {{kInvalid, 1}, {kInvalid, 2}, {kInvalid, 3}, {kInvalid, 4}}},
        {"no such lead", "\xF8", {{kInvalid, 1}}},
    };
    // Trace of "cut short": A ends at 1, the unfinished lead at 1 fails and moves to 2, then the
    // lone continuation fails and moves to 3.
    for (const auto& c : cases)
        EXPECT_EQ(Steps(c.text), c.steps) << c.name;
}

}  // namespace
