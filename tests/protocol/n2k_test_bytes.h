// Builds message data for tests field by field, little-endian as on the bus.
#pragma once

#include "protocol/n2k_decode.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TestBytes {
public:
    TestBytes& U8(uint64_t v) { return Le(v, 1); }
    TestBytes& U16(uint64_t v) { return Le(v, 2); }
    TestBytes& U24(uint64_t v) { return Le(v, 3); }
    TestBytes& U32(uint64_t v) { return Le(v, 4); }
    TestBytes& I16(int64_t v) { return Le(static_cast<uint64_t>(v), 2); }
    TestBytes& I32(int64_t v) { return Le(static_cast<uint64_t>(v), 4); }
    TestBytes& I64(int64_t v) { return Le(static_cast<uint64_t>(v), 8); }
    TestBytes& Raw(std::initializer_list<uint8_t> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    TestBytes& Fill(uint8_t b, size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, b);
        return *this;
    }
    // A fixed-length text field: the text, then padding up to size bytes.
    TestBytes& Fixed(std::string_view text, size_t size, uint8_t pad)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return Fill(pad, size - text.size());
    }
    // A length-prefixed 8-bit text: length (counting itself and the encoding byte), 1, the text.
    TestBytes& Prefixed(std::string_view text)
    {
        U8(text.size() + 2).U8(1);
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }

    const std::vector<uint8_t>& Get() const { return m_bytes; }
    operator std::vector<uint8_t>() const { return m_bytes; }

private:
    TestBytes& Le(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};

inline N2KMsgView_s MakeView(uint32_t pgn, const std::vector<uint8_t>& data, uint32_t length, uint8_t priority = 6,
                             uint8_t source = 3, uint8_t destination = 255)
{
    return N2KMsgView_s{0, pgn, priority, source, destination, length, 224, data.data()};
}
