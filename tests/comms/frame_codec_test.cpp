// The framing of the gateway protocol against the byte vectors of docs/gateway-protocol.md, and
// the decoder's handling of everything a noisy line can bring.
#include "comms/core/frame_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads whitespace-separated hex numbers and stops at the first token that is not one; each value
// keeps only its low byte, and empty text gives no bytes.
Bytes Hex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    unsigned v;
    while (in >> std::hex >> v)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Records every frame and every error in the order the decoder reports them; payloads are copied
// into vectors so the record does not depend on the span after the call.
struct Recorder : gateway::FrameSink {
    struct Frame {
        uint8_t kind;
        Bytes payload;
        bool operator==(const Frame&) const = default;
    };
    std::vector<Frame> frames;
    std::vector<gateway::FrameError> errors;

    void OnFrame(uint8_t kind, std::span<const uint8_t> payload) override
    {
        frames.push_back({kind, Bytes(payload.begin(), payload.end())});
    }
    void OnFrameError(gateway::FrameError e) override { errors.push_back(e); }
};

// crc is taken over the kind, the two length bytes and the payload; line is the whole encoded
// frame from its opening 7E to its closing 7E.
struct GoldenVector {
    const char* name;
    uint8_t kind;
    const char* payload;
    uint16_t crc;
    const char* line;
};

// Copied from docs/gateway-protocol.md, section 8.
const GoldenVector kGolden[] = {
    {"n2k_from_bus", 0x01, "02 12 F1 01 00 23 FF E8 03 00 00 08 FF 00 00 FF 7F FF 7F FD", 0x2347,
     "7E 01 14 00 02 12 F1 01 00 23 FF E8 03 00 00 08 FF 00 00 FF 7F FF 7F FD 47 23 7E"},
    {"n2k_to_bus", 0x02, "07 00 EA 00 00 FF 23 00 00 00 00 03 00 EE 00", 0x3498,
     "7E 02 0F 00 07 00 EA 00 00 FF 23 00 00 00 00 03 00 EE 00 98 34 7E"},
    {"byte_stuffing", 0x01, "03 02 FD 01 00 0C FF FF FF 00 00 08 01 7E 00 7D 20 FA FF FF", 0x73AF,
     "7E 01 14 00 03 02 FD 01 00 0C FF FF FF 00 00 08 01 7D 5E 00 7D 5D 20 FA FF FF AF 73 7E"},
    {"n183", 0x03,
     "FA 00 00 00 24 53 44 44 42 54 2C 31 32 2E 33 2C 66 2C 33 2E 37 35 2C 4D 2C 32 2E 30 35 2C 46 2A 33 30",
     0xEBB0,
     "7E 03 22 00 FA 00 00 00 24 53 44 44 42 54 2C 31 32 2E 33 2C 66 2C 33 2E 37 35 2C 4D 2C 32 2E 30 "
     "35 2C 46 2A 33 30 B0 EB 7E"},
    {"get_mode", 0x10, "00 01", 0xE81F, "7E 10 02 00 00 01 1F E8 7E"},
    {"set_mode", 0x10, "00 02 02 00", 0xC816, "7E 10 04 00 00 02 02 00 16 C8 7E"},
    {"reply_mode", 0x11, "11 A0 00 00 00 00 00 EE FF C0 00 0E 00 00 00 23 02", 0xE473,
     "7E 11 11 00 11 A0 00 00 00 00 00 EE FF C0 00 0E 00 00 00 23 02 73 E4 7E"},
    {"refusal", 0x11, "13 A0 00 79 FB FF FF EE FF C0 00 0E 00 00 00", 0x17EE,
     "7E 11 0F 00 13 A0 00 79 FB FF FF EE FF C0 00 0E 00 00 00 EE 17 7E"},
    {"status", 0x11, "F2 A0 00 00 00 00 00 EE FF C0 00 0E 00 00 00 25", 0xAA21,
     "7E 11 10 00 F2 A0 00 00 00 00 00 EE FF C0 00 0E 00 00 00 25 21 AA 7E"},
};

class GoldenFrames : public ::testing::TestWithParam<GoldenVector> {};

TEST_P(GoldenFrames, EncodesToTheDocumentedLineBytes)
{
    const auto& v = GetParam();
    EXPECT_EQ(gateway::EncodeFrame(v.kind, Hex(v.payload)), Hex(v.line));
}

TEST_P(GoldenFrames, ChecksumIsTheDocumentedOne)
{
    const auto& v = GetParam();
    // The checksummed body is the kind, the payload length low byte first, then the payload:
    // get_mode hashes 10 02 00 00 01 to 0xE81F, sent on the line as 1F E8.
    Bytes body{v.kind};
    const Bytes payload = Hex(v.payload);
    body.push_back(static_cast<uint8_t>(payload.size()));
    body.push_back(static_cast<uint8_t>(payload.size() >> 8));
    body.insert(body.end(), payload.begin(), payload.end());
    EXPECT_EQ(gateway::Crc16(body), v.crc);
}

TEST_P(GoldenFrames, DecodesFromTheDocumentedLineBytesFedOneByteAtATime)
{
    const auto& v = GetParam();
    gateway::FrameDecoder decoder;
    Recorder sink;
    // Feeding one byte per call makes the decoder carry its whole state between calls.
    for (uint8_t b : Hex(v.line))
        decoder.Feed({&b, 1}, sink);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0], (Recorder::Frame{v.kind, Hex(v.payload)}));
    EXPECT_TRUE(sink.errors.empty());
}

// Each instance takes the vector's name, so a failure names the documented case.
INSTANTIATE_TEST_SUITE_P(Docs, GoldenFrames, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Crc16, HasTheCheckValueOfCcittFalse)
{
    const std::string text = "123456789";
    // 0x29B1 is the standard check value of CRC-16/CCITT-FALSE for "123456789".
    EXPECT_EQ(gateway::Crc16({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0x29B1);
}

// A stream of frames appended one by one (a burst on the line, say) grows its buffer
// geometrically: a buffer grown by exactly each frame would copy itself at every frame, and a
// long burst would take quadratic time.
TEST(AppendFrame, AManyFrameStreamGrowsItsBufferAFewTimesOnly)
{
    // Every payload byte is 0x7E and must be escaped, so each frame is longer than its payload.
    const Bytes payload(20, 0x7E);
    Bytes stream;
    int growths = 0;
    for (int i = 0; i < 20000; ++i) {
        const size_t capacity = stream.capacity();
        gateway::AppendFrame(stream, 0x01, payload);
        // A growth is counted whenever the capacity changes across one append; geometric growth
        // stays far below 40 over 20000 frames.
        growths += stream.capacity() != capacity;
    }
    EXPECT_LE(growths, 40);
    gateway::FrameDecoder decoder;
    Recorder sink;
    // Decoding the whole stream shows the frames were appended intact and back to back.
    decoder.Feed(stream, sink);
    EXPECT_EQ(sink.frames.size(), 20000u);
}

TEST(FrameDecoder, PayloadOfEveryByteValueAndTheLargestSizeRoundTrips)
{
    // Multiplying by 7, an odd number, cycles the low byte through all 256 values, the flag and
    // escape bytes among them, at the largest payload size.
    Bytes payload(gateway::kMaxPayload);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7);
    gateway::FrameDecoder decoder;
    Recorder sink;
    decoder.Feed(gateway::EncodeFrame(0x11, payload), sink);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].payload, payload);
}

TEST(FrameDecoder, IdleFlagsBetweenFramesAreNotErrors)
{
    // Three flags lead, and two more follow each frame, so the line contains both runs of flags
    // and flags right beside frames.
    Bytes line = Hex("7E 7E 7E");
    for (int i = 0; i < 2; ++i) {
        const Bytes f = gateway::EncodeFrame(0x01, Hex("01 02"));
        line.insert(line.end(), f.begin(), f.end());
        line.insert(line.end(), {0x7E, 0x7E});
    }
    gateway::FrameDecoder decoder;
    Recorder sink;
    decoder.Feed(line, sink);
    EXPECT_EQ(sink.frames.size(), 2u);
    EXPECT_TRUE(sink.errors.empty());
    // Repeated flags are not counted as garbage bytes.
    EXPECT_EQ(decoder.Counters().garbageBytes, 0u);
}

// A good frame follows each fault: the decoder must drop the bad one, count it, and deliver the next.
struct BadInput {
    const char* name;
    const char* bytes;
    gateway::FrameError error;
};

// The bit flip keeps the 1F E8 of payload 00 01 for 00 03; a length of 1 against a two-byte
// payload fails only the checksum; escapes before a flag or of 41 differ in error; length bytes 01
// 04 read as 0x0401.
const BadInput kBadInputs[] = {
    // The checksum of the get-mode command with one payload bit flipped.
    {"bit_flip_fails_checksum", "7E 10 02 00 00 03 1F E8 7E", gateway::FrameError::BadChecksum},
    {"wrong_checksum_bytes", "7E 10 02 00 00 01 00 00 7E", gateway::FrameError::BadChecksum},
    {"length_field_shorter_than_payload", "7E 10 01 00 00 01 1F E8 7E", gateway::FrameError::BadChecksum},
    {"lost_tail_bytes_truncate", "7E 10 04 00 00 02 16 C8 7E", gateway::FrameError::Truncated},
    {"body_shorter_than_header", "7E 10 02 7E", gateway::FrameError::Truncated},
    {"escape_before_flag_aborts", "7E 10 02 00 00 7D 7E", gateway::FrameError::Truncated},
    {"escape_of_ordinary_byte", "7E 10 02 00 7D 41 01 1F E8 7E", gateway::FrameError::BadEscape},
    {"length_field_beyond_maximum", "7E 10 01 04 00 00 7E", gateway::FrameError::Oversized},
};

class FrameDecoderBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(FrameDecoderBadInput, DropsCountsAndResynchronisesOnTheNextFrame)
{
    const auto& v = GetParam();
    Bytes line = Hex(v.bytes);
    // A good NMEA 0183 frame follows each fault to prove the decoder resynchronises on it.
    const Bytes good = gateway::EncodeFrame(0x03, Hex("FA 00 00 00 24 41"));
    line.insert(line.end(), good.begin(), good.end());

    gateway::FrameDecoder decoder;
    Recorder sink;
    decoder.Feed(line, sink);

    // Exactly one error for the fault and exactly one delivered frame, the good one.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0], v.error);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].kind, 0x03);
    const auto& c = decoder.Counters();
    EXPECT_EQ(c.frames, 1u);
    // Exactly one of the four fault counters rises for each case.
    EXPECT_EQ(c.badChecksum + c.truncated + c.oversized + c.badEscape, 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FrameDecoderBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDecoder, GarbageBeforeTheFirstFlagIsCountedAndSkipped)
{
    // Five bytes arrive before any flag.
    Bytes line = Hex("00 FF 41 42 43");
    const Bytes good = gateway::EncodeFrame(0x10, Hex("00 01"));
    line.insert(line.end(), good.begin(), good.end());
    gateway::FrameDecoder decoder;
    Recorder sink;
    decoder.Feed(line, sink);
    EXPECT_EQ(sink.frames.size(), 1u);
    // All five bytes before the good frame's opening flag count as garbage.
    EXPECT_EQ(decoder.Counters().garbageBytes, 5u);
}

TEST(FrameDecoder, GarbageBetweenFramesIsDroppedAsOneOversizedFrame)
{
    // Its second and third bytes read as a length of 0x4342; the two after them are skipped.
    const Bytes good = gateway::EncodeFrame(0x10, Hex("00 01"));
    Bytes line = good;
    const Bytes garbage = Hex("41 42 43 44 45");
    line.insert(line.end(), garbage.begin(), garbage.end());
    line.insert(line.end(), good.begin(), good.end());
    gateway::FrameDecoder decoder;
    Recorder sink;
    decoder.Feed(line, sink);
    // Both good frames arrive: the second begins with its own flag, which ends the dropped garbage
    // body.
    EXPECT_EQ(sink.frames.size(), 2u);
    EXPECT_EQ(sink.errors, std::vector<gateway::FrameError>{gateway::FrameError::Oversized});
    EXPECT_EQ(decoder.Counters().garbageBytes, 2u);
}

TEST(FrameDecoder, BodyGrowingPastTheLargestFrameIsDroppedWithoutBufferingTheRest)
{
    // A flag, then far more bytes than any frame holds and no closing flag: the length field says
    // 1024, so only the growth past the largest body trips the limit.
    Bytes line = Hex("7E 10 00 04");
    // 0x55 needs no escaping, so all 5000 bytes enter the body as they are.
    line.insert(line.end(), 5000, 0x55);
    const Bytes good = gateway::EncodeFrame(0x10, Hex("00 01"));
    line.insert(line.end(), good.begin(), good.end());
    gateway::FrameDecoder decoder;
    Recorder sink;
    decoder.Feed(line, sink);
    // One oversized count covers the whole run, and the good frame after it still decodes.
    EXPECT_EQ(decoder.Counters().oversized, 1u);
    EXPECT_EQ(sink.frames.size(), 1u);
}

TEST(FrameDecoder, FrameCutOffByTheEndOfTheLineIsCountedTruncated)
{
    const Bytes whole = gateway::EncodeFrame(0x10, Hex("00 02 02 00"));
    gateway::FrameDecoder decoder;
    Recorder sink;
    // The last three bytes, both checksum bytes and the closing flag, are cut off; Finish then
    // reports the still-open frame as truncated.
    decoder.Feed({whole.data(), whole.size() - 3}, sink);
    decoder.Finish(sink);
    EXPECT_TRUE(sink.frames.empty());
    EXPECT_EQ(decoder.Counters().truncated, 1u);
}

TEST(FrameDecoder, FrameWhoseClosingFlagIsLostStillLetsTheNextOneThrough)
{
    // The first frame's closing flag is lost: its body ends at the next frame's opening flag.
    Bytes line = gateway::EncodeFrame(0x10, Hex("00 01"));
    // pop_back removes the closing flag, so the second frame's opening flag closes the first body.
    line.pop_back();
    const Bytes second = gateway::EncodeFrame(0x10, Hex("00 02 01 00"));
    line.insert(line.end(), second.begin(), second.end());
    gateway::FrameDecoder decoder;
    Recorder sink;
    decoder.Feed(line, sink);
    ASSERT_EQ(sink.frames.size(), 2u);
    EXPECT_EQ(sink.frames[1].payload, Hex("00 02 01 00"));
}

TEST(FrameDecoder, FramesSplitAtEveryPossiblePointDecodeTheSame)
{
    Bytes line;
    // All golden lines are joined into one line holding every documented frame.
    for (const auto& v : kGolden) {
        const Bytes l = Hex(v.line);
        line.insert(line.end(), l.begin(), l.end());
    }
    // Every split point is tried, from an empty first part to an empty second part.
    for (size_t cut = 0; cut <= line.size(); ++cut) {
        gateway::FrameDecoder decoder;
        Recorder sink;
        decoder.Feed({line.data(), cut}, sink);
        decoder.Feed({line.data() + cut, line.size() - cut}, sink);
        // The cut position is printed on failure.
        ASSERT_EQ(sink.frames.size(), std::size(kGolden)) << "cut at " << cut;
    }
}

}  // namespace
