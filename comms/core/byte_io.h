// Little-endian writing and bounds-checked reading of the gateway protocol's payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace gateway {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

    ByteWriter& U8(uint8_t v)
    {
        m_out.push_back(v);
        return *this;
    }
    ByteWriter& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    ByteWriter& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    ByteWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    ByteWriter& Bytes(std::span<const uint8_t> bytes) { return Append(bytes.data(), bytes.size()); }
    ByteWriter& Text(std::string_view text) { return Append(text.data(), text.size()); }

private:
    // Grows the payload once by `size` bytes and copies them in (the bytes never lie in the payload).
    ByteWriter& Append(const void* data, std::size_t size)
    {
        if (size == 0)
            return *this;
        const std::size_t at = m_out.size();
        m_out.resize(at + size);
        std::memcpy(m_out.data() + at, data, size);
        return *this;
    }

    std::vector<uint8_t>& m_out;
};

// Reads fail softly: once a read runs past the end, Ok() is false and every further read gives 0.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> in) : m_in(in) {}

    uint8_t U8()
    {
        if (!Take(1))
            return 0;
        return m_in[m_pos - 1];
    }
    uint16_t U16()
    {
        const uint16_t lo = U8();
        return static_cast<uint16_t>(lo | U8() << 8);
    }
    uint32_t U32()
    {
        const uint32_t lo = U16();
        return lo | static_cast<uint32_t>(U16()) << 16;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    std::span<const uint8_t> Bytes(size_t n)
    {
        if (!Take(n))
            return {};
        return m_in.subspan(m_pos - n, n);
    }

    bool Ok() const { return m_ok; }
    size_t Remaining() const { return m_ok ? m_in.size() - m_pos : 0; }
    // All read, nothing left over, nothing read past the end.
    bool Done() const { return m_ok && m_pos == m_in.size(); }

private:
    bool Take(size_t n)
    {
        if (!m_ok || n > m_in.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }

    std::span<const uint8_t> m_in;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace gateway
