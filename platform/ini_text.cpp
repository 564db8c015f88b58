#include "platform/ini_text.h"

#include <cstddef>

namespace platform {

namespace {

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The reader passes over these at a line's start; no other character is taken as a space.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || IsLineEnd(c);
}

std::size_t EndOfLine(std::string_view text, std::size_t at)
{
    while (at < text.size() && !IsLineEnd(text[at]))
        ++at;
    return at;
}

// Whether the line would be read as a section header or a key if it stood alone.
bool IsKeyOrSection(std::string_view line)
{
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at < line.size() && line[at] == '[')
        return true;
    bool quoted = false;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '\\')
            ++at;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            return false;
        else if (c == '=' && !quoted)
            return true;
    }
    return false;
}

}  // namespace

bool IniTextReadsAcrossLines(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at < text.size() && text[at] == ';') {
            at = EndOfLine(text, at);
            continue;
        }
        bool quoted = false;
        while (at < text.size() && !IsLineEnd(text[at])) {
            const char c = text[at++];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ';' && !quoted) {
                at = EndOfLine(text, at);
            } else if (c == '\\' && at < text.size()) {
                const char escaped = text[at++];
                if (!IsLineEnd(escaped))
                    continue;
                // "\r\n" and "\n\r" are one line end.
                if (at < text.size() && IsLineEnd(text[at]) && text[at] != escaped)
                    ++at;
                if (IsKeyOrSection(text.substr(at, EndOfLine(text, at) - at)))
                    return true;
            }
        }
        if (quoted)
            return true;
    }
    return false;
}

}  // namespace platform
