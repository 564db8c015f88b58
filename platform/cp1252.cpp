/*
 * Converts between bytes and code points. Decoding looks up 0x80 to 0x9F in the table and widens
 * every other byte as it is. Encoding goes through Lookup, which answers -1 for a code point with
 * no byte, and Encode then substitutes '?'. The text and field functions apply these one character
 * at a time.
 */
#include "platform/cp1252.h"

#include <algorithm>
#include <array>

namespace platform::cp1252 {

namespace {

// 0x80 to 0x9F; the rest of the code page is the same as the first 256 code points.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int Lookup(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    // A code point at index i of the table is byte 0x80 + i; a code point in 0x80 to 0x9F that is
    // not in the table, such as U+0080, has no byte.
    const auto* found = std::find(kHighControls.begin(), kHighControls.end(), codePoint);
    return found == kHighControls.end() ? -1 : 0x80 + static_cast<int>(found - kHighControls.begin());
}

}  // namespace

char32_t Decode(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t{byte};
}

char Encode(char32_t codePoint)
{
    const int byte = Lookup(codePoint);
    return byte < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(byte));
}

bool CanEncode(char32_t codePoint)
{
    return Lookup(codePoint) >= 0;
}

std::u32string DecodeText(std::string_view text)
{
    std::u32string decoded;
    // Decoding gives exactly one code point per byte, so the size is known in advance.
    decoded.reserve(text.size());
    for (const char c : text)
        decoded.push_back(Decode(static_cast<unsigned char>(c)));
    return decoded;
}

std::string EncodeText(std::u32string_view text)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (const char32_t c : text)
        encoded.push_back(Encode(c));
    return encoded;
}

std::size_t EncodeToField(std::u32string_view text, char* field, std::size_t size)
{
    // Returning here keeps size - 1 from wrapping around to the largest size_t.
    if (size == 0)
        return 0;
    // Leaves room for the terminator: size 4 with a 10-character text writes 3 characters and a
    // zero at field[3].
    const std::size_t count = std::min(text.size(), size - 1);
    for (std::size_t i = 0; i < count; ++i)
        field[i] = Encode(text[i]);
    field[count] = '\0';
    return count;
}

}  // namespace platform::cp1252
