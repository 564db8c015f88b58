// A growable printf-style text buffer. The format must be a literal of ours: texts from the tables
// and from messages go in as arguments ("%s"), never as the format, since some of them hold "%".
#pragma once

#include <cstdarg>
#include <cstdint>

class SafeFormat {
public:
    SafeFormat() = default;
    virtual ~SafeFormat();
    SafeFormat(const SafeFormat&) = delete;
    SafeFormat& operator=(const SafeFormat&) = delete;

    // The text, or an empty text when nothing has been formatted (or an allocation failed).
    const char* Get() const;
    // Characters held including the terminating zero; 0 when empty.
    uint32_t Length() const { return m_length; }

    // Makes room for n bytes (n + 1 when empty), keeping the contents. When the allocation fails,
    // or n + 1 would not fit in 32 bits, the object is left empty.
    void Reserve(uint32_t n);

    const char* FormatV(const char* format, va_list args);
    const char* Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* AppendFormatV(const char* format, va_list args);
    const char* AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void Clear();

    char* m_buffer = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
};
