/*
 * Implements SafeFormat over a malloc'd buffer: Format measures the output on a copy of the
 * argument list, reserves room for it and the terminator, then prints into it. AppendFormat does
 * the same but writes from the old terminator onward. m_length counts the terminating zero, so 0
 * means nothing is held, and a failed allocation empties the object.
 */
#include "protocol/safe_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Output length of a format with its arguments, or -1 when the format cannot be printed.
int MeasuredLength(const char* format, va_list args)
{
    // vsnprintf consumes the list it is given, so measuring works on a copy and leaves args intact
    // for the real print.
    va_list copy;
    va_copy(copy, args);
    const int count = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    return count;
}

}  // namespace

SafeFormat::~SafeFormat()
{
    std::free(m_buffer);
}

const char* SafeFormat::Get() const
{
    return m_buffer ? m_buffer : "";
}

void SafeFormat::Clear()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void SafeFormat::Reserve(uint32_t n)
{
    // Only an empty buffer adds a byte for the terminator; FormatV zeroes m_length first, so it
    // asks for count + 2 bytes.
    if (m_length == 0) {
        if (n == UINT32_MAX) {
            // n + 1 bytes cannot be counted: as for a failed allocation.
            Clear();
            return;
        }
        ++n;
    }
    // A block that is already large enough is kept as it is, contents included.
    if (m_buffer && m_capacity >= n)
        return;
    char* block = static_cast<char*>(std::malloc(n));
    if (!block) {
        Clear();
        return;
    }
    // A held text is copied with its terminator; a fresh block starts as an empty text of length
    // 1, e.g. Reserve(10) on an empty object gives capacity 11 and length 1.
    if (m_length != 0) {
        std::memcpy(block, m_buffer, m_length);
    } else {
        block[0] = '\0';
        m_length = 1;
    }
    std::free(m_buffer);
    m_buffer = block;
    m_capacity = n;
}

const char* SafeFormat::FormatV(const char* format, va_list args)
{
    const int count = MeasuredLength(format, args);
    m_length = 0;
    // The + 2 keeps count + 1, and the extra byte Reserve adds for an empty object, within 32
    // bits.
    if (count < 0 || static_cast<uint64_t>(count) + 2 > UINT32_MAX) {
        if (m_buffer)
            m_buffer[0] = '\0';
        return "";
    }
    const uint32_t size = static_cast<uint32_t>(count) + 1;
    Reserve(size);
    if (!m_buffer)
        return "";
    // The original args are still unread here, because MeasuredLength only consumed its copy.
    std::vsnprintf(m_buffer, size, format, args);
    m_length = size;
    return m_buffer;
}

const char* SafeFormat::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatV(format, args);
    va_end(args);
    return text;
}

const char* SafeFormat::AppendFormatV(const char* format, va_list args)
{
    const int count = MeasuredLength(format, args);
    // An unprintable or oversized append leaves the existing text unchanged.
    if (count < 0 || static_cast<uint64_t>(m_length) + static_cast<uint64_t>(count) + 2 > UINT32_MAX)
        return Get();
    Reserve(m_length + static_cast<uint32_t>(count) + 1);
    if (!m_buffer)
        return "";
    // Writing starts on the old terminator, which is overwritten: "ab" (length 3) plus "cd" writes
    // at offset 2, and the length becomes 5.
    const uint32_t end = m_length == 0 ? 0 : m_length - 1;
    std::vsnprintf(m_buffer + end, static_cast<uint32_t>(count) + 1, format, args);
    m_length = end + static_cast<uint32_t>(count) + 1;
    return m_buffer;
}

const char* SafeFormat::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = AppendFormatV(format, args);
    va_end(args);
    return text;
}
