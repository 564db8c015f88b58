/*
 * Decodes one UTF-8 code point at a caller-held byte offset. It classes the lead byte by its high
 * bits, folds in six bits from each continuation byte, then rejects overlong forms, surrogates and
 * values above U+10FFFF.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace platform::utf8 {

std::optional<char32_t> Next(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<uint8_t>(text[at]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        ++at;
        return std::nullopt;
    }
    // Since at is inside the text, this subtraction cannot wrap. A lead byte of 0xE2 with only two
    // bytes left fails here.
    if (text.size() - at < length) {
        ++at;
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Indexed by length, this is the smallest code point that needs that many bytes. So C0 80,
    // which encodes 0 in two bytes, is overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return codePoint;
}

}  // namespace platform::utf8
