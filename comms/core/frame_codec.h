// Framing of the gateway protocol (docs/gateway-protocol.md): each frame is a flag byte, the
// byte-stuffed body (kind, 16-bit payload length, payload, CRC-16) and a closing flag. The decoder
// takes bytes as they come, in pieces of any size, delivers every good frame once and counts and
// drops the others; it never needs more than one frame of memory and resynchronises on the next flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gateway {

inline constexpr uint8_t kFlag = 0x7E;
inline constexpr uint8_t kEscape = 0x7D;
inline constexpr uint8_t kEscapeXor = 0x20;
// Largest payload of any frame; a longer frame is dropped as oversized.
inline constexpr size_t kMaxPayload = 1024;
// Kind, length and checksum around the payload.
inline constexpr size_t kFrameOverhead = 5;

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
uint16_t Crc16(std::span<const uint8_t> bytes, uint16_t crc = 0xFFFF);

// Appends one whole frame (flags included) to out. The payload must not exceed kMaxPayload.
void AppendFrame(std::vector<uint8_t>& out, uint8_t kind, std::span<const uint8_t> payload);
std::vector<uint8_t> EncodeFrame(uint8_t kind, std::span<const uint8_t> payload);

enum class FrameError {
    BadChecksum,  // the checksum does not match, or the length field is less than the payload
    Truncated,    // the frame ended before its length field said, or was aborted
    Oversized,    // longer than kFrameOverhead + kMaxPayload
    BadEscape,    // an escape byte followed by a byte other than an escaped flag or escape
};

struct FrameCounters {
    uint64_t frames = 0;        // good frames delivered
    uint64_t garbageBytes = 0;  // bytes before the first flag, or skipped after an oversized or badly escaped frame
    uint64_t badChecksum = 0;
    uint64_t truncated = 0;
    uint64_t oversized = 0;
    uint64_t badEscape = 0;
};

class FrameSink {
public:
    // The payload is valid only during the call.
    virtual void OnFrame(uint8_t kind, std::span<const uint8_t> payload) = 0;
    virtual void OnFrameError(FrameError /*error*/) {}

protected:
    ~FrameSink() = default;
};

class FrameDecoder {
public:
    void Feed(std::span<const uint8_t> bytes, FrameSink& sink);
    // The line has ended: a frame begun and not closed is dropped as truncated.
    void Finish(FrameSink& sink);
    // Forget any partial frame and wait for the next flag; the counters stay.
    void Reset();

    const FrameCounters& Counters() const { return m_counters; }

private:
    enum class State { Hunt, Body, Escaped, Discard };

    void CloseFrame(FrameSink& sink);
    void Drop(FrameError error, FrameSink& sink);
    void Store(uint8_t byte, FrameSink& sink);

    State m_state = State::Hunt;
    size_t m_length = 0;
    FrameCounters m_counters;
    uint8_t m_body[kMaxPayload + kFrameOverhead];
};

}  // namespace gateway
