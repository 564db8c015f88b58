// The Windows-1252 code page of the protocol and link layers' texts, both ways. Every byte decodes
// to one code point: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// decode to the control characters of the same number, so no byte is lost on a round trip. A code
// point the code page cannot hold encodes as '?'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::cp1252 {

char32_t Decode(unsigned char byte);
// '?' for a code point the code page cannot hold.
char Encode(char32_t codePoint);
bool CanEncode(char32_t codePoint);

std::u32string DecodeText(std::string_view text);
std::string EncodeText(std::u32string_view text);

// Encodes into a fixed field of `size` bytes: at most size - 1 characters, then a terminating zero,
// always, so the field never overflows (a field of size 0 is left alone). Returns how many
// characters were written, the terminator not counted.
std::size_t EncodeToField(std::u32string_view text, char* field, std::size_t size);

}  // namespace platform::cp1252
