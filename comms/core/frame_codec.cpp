/*
 * Encodes and decodes gateway frames. AppendFrame computes the CRC over the kind and length head
 * and then the payload, byte-stuffs everything between two flags, and reserves room so that
 * appending many frames to one buffer stays cheap. FrameDecoder::Feed is a byte-at-a-time state
 * machine: Hunt and Discard wait for a flag, Body unstuffs bytes into m_body through Store, and
 * Escaped handles the byte after an escape. A flag in Body calls CloseFrame, which checks the
 * length and CRC before handing the payload to the sink. Drop counts each failure and clears the
 * partial frame, and Finish does the same at the end of the line.
 */
#include "comms/core/frame_codec.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace gateway {

namespace {

// Entry i is the CRC register after shifting byte i through eight MSB-first steps of the
// polynomial, so Crc16 can consume a whole byte with one lookup.
constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// A flag or escape byte inside a frame is sent as an escape followed by the byte XOR 0x20, so 0x7E
// becomes 0x7D 0x5E and a bare flag only ever marks a frame boundary.
void AppendStuffed(std::vector<uint8_t>& out, uint8_t byte)
{
    if (byte == kFlag || byte == kEscape) {
        out.push_back(kEscape);
        out.push_back(static_cast<uint8_t>(byte ^ kEscapeXor));
    } else {
        out.push_back(byte);
    }
}

}  // namespace

// The crc parameter lets a caller chain pieces: AppendFrame checksums the head and then continues
// over the payload without joining the two buffers.
uint16_t Crc16(std::span<const uint8_t> bytes, uint16_t crc)
{
    for (uint8_t b : bytes)
        crc = static_cast<uint16_t>(crc << 8 ^ kCrcTable[(crc >> 8 ^ b) & 0xFF]);
    return crc;
}

void AppendFrame(std::vector<uint8_t>& out, uint8_t kind, std::span<const uint8_t> payload)
{
    assert(payload.size() <= kMaxPayload);
    // The length is stored little-endian in two bytes; kMaxPayload of 1024 fits easily.
    const uint8_t head[3] = {kind, static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
    // The CRC covers kind, length and payload but not the flags, and is written low byte first
    // below.
    const uint16_t crc = Crc16(payload, Crc16(head));
    // At most every byte stuffed, plus the two flags. Growth stays geometric: a buffer grown by
    // exactly one frame would copy itself at every frame of a long stream.
    const size_t most = 2 * (payload.size() + kFrameOverhead) + 2;
    // Example: an empty buffer and an 8-byte payload give most = 2 * (8 + 5) + 2 = 28, so 28 bytes
    // are reserved; later frames at least double the capacity.
    if (out.capacity() - out.size() < most)
        out.reserve(std::max(out.size() + most, 2 * out.capacity()));
    out.push_back(kFlag);
    for (uint8_t b : head)
        AppendStuffed(out, b);
    for (uint8_t b : payload)
        AppendStuffed(out, b);
    AppendStuffed(out, static_cast<uint8_t>(crc));
    AppendStuffed(out, static_cast<uint8_t>(crc >> 8));
    out.push_back(kFlag);
}

std::vector<uint8_t> EncodeFrame(uint8_t kind, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out;
    AppendFrame(out, kind, payload);
    return out;
}

void FrameDecoder::Reset()
{
    m_state = State::Hunt;
    m_length = 0;
}

// Only the length is cleared here; each caller sets the state that follows the error.
void FrameDecoder::Drop(FrameError error, FrameSink& sink)
{
    switch (error) {
    case FrameError::BadChecksum: ++m_counters.badChecksum; break;
    case FrameError::Truncated: ++m_counters.truncated; break;
    case FrameError::Oversized: ++m_counters.oversized; break;
    case FrameError::BadEscape: ++m_counters.badEscape; break;
    }
    m_length = 0;
    sink.OnFrameError(error);
}

void FrameDecoder::Store(uint8_t byte, FrameSink& sink)
{
    // A full body means more than kMaxPayload + kFrameOverhead bytes; Discard then counts every
    // byte up to the next flag as garbage.
    if (m_length == sizeof m_body) {
        Drop(FrameError::Oversized, sink);
        m_state = State::Discard;
        return;
    }
    m_body[m_length++] = byte;
    // Once the length field is in, a frame announcing more than the largest payload is dropped at
    // once rather than read to its end.
    if (m_length == 3 && (m_body[1] | m_body[2] << 8) > static_cast<int>(kMaxPayload)) {
        Drop(FrameError::Oversized, sink);
        m_state = State::Discard;
        return;
    }
    // Setting Body here also returns from Escaped once the unescaped byte is stored.
    m_state = State::Body;
}

void FrameDecoder::CloseFrame(FrameSink& sink)
{
    if (m_length == 0)
        return;  // back-to-back flags: idle fill, or the opening flag of the next frame
    // Fewer than 5 bytes cannot hold the kind, the length and the CRC.
    if (m_length < kFrameOverhead) {
        Drop(FrameError::Truncated, sink);
        return;
    }
    const size_t declared = static_cast<size_t>(m_body[1] | m_body[2] << 8);
    const size_t actual = m_length - kFrameOverhead;
    if (actual < declared) {
        Drop(FrameError::Truncated, sink);
        return;
    }
    // The received CRC is the last two body bytes, low byte first; the check runs over everything
    // before them.
    const uint16_t crc = static_cast<uint16_t>(m_body[m_length - 2] | m_body[m_length - 1] << 8);
    if (actual > declared || Crc16({m_body, m_length - 2}) != crc) {
        Drop(FrameError::BadChecksum, sink);
        return;
    }
    ++m_counters.frames;
    m_length = 0;
    // The payload points into m_body and is overwritten by the next frame. The state stays Body,
    // so this closing flag also opens the next frame.
    sink.OnFrame(m_body[0], {m_body + 3, declared});
}

void FrameDecoder::Feed(std::span<const uint8_t> bytes, FrameSink& sink)
{
    for (uint8_t byte : bytes) {
        switch (m_state) {
        case State::Hunt:
        case State::Discard:
            // Both Hunt and Discard resynchronise on the next flag; every other byte only adds to
            // the garbage count.
            if (byte == kFlag) {
                m_state = State::Body;
                m_length = 0;
            } else {
                ++m_counters.garbageBytes;
            }
            break;
        case State::Body:
            if (byte == kFlag)
                CloseFrame(sink);
            else if (byte == kEscape)
                m_state = State::Escaped;
            else
                Store(byte, sink);
            break;
        case State::Escaped:
            if (byte == kFlag) {
                // An escape right before a flag aborts the frame; the flag opens the next one.
                Drop(FrameError::Truncated, sink);
                m_state = State::Body;
            } else if (byte == (kFlag ^ kEscapeXor) || byte == (kEscape ^ kEscapeXor)) {
                Store(static_cast<uint8_t>(byte ^ kEscapeXor), sink);
            } else {
                Drop(FrameError::BadEscape, sink);
                m_state = State::Discard;
            }
            break;
        }
    }
}

void FrameDecoder::Finish(FrameSink& sink)
{
    // Body with a length of 0 means only a flag has been seen, so nothing is counted as truncated.
    if ((m_state == State::Body && m_length > 0) || m_state == State::Escaped)
        Drop(FrameError::Truncated, sink);
    Reset();
}

}  // namespace gateway
