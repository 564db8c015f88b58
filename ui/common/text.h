// Text across the widget boundary: the protocol and link layers' Windows-1252 bytes to QString and
// back, through the one converter of platform/cp1252.h. Never Latin-1, never UTF-8, for those texts.
// A character the code page cannot hold (a surrogate pair counts as one) becomes '?'.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

QString FromCp1252(std::string_view text);
std::string ToCp1252(const QString& text);
// The bytes of a text the code page holds whole; nothing when any character has no byte there, for
// an input that must send exactly what the user sees.
std::optional<std::string> ToCp1252Exact(const QString& text);

// Into a fixed field of `size` bytes: at most size - 1 characters and a terminating zero, always.
// Returns the characters written, the terminator not counted.
std::size_t ToCp1252Field(const QString& text, char* field, std::size_t size);

template <std::size_t N>
std::size_t ToCp1252Field(const QString& text, char (&field)[N])
{
    return ToCp1252Field(text, field, N);
}

}  // namespace ui
