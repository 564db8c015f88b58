// The session blob byte for byte: expected bytes written out by hand from the layout, never made
// by the encoder, and blobs cut short or corrupted, which read as no session or as their complete
// records only.
#include "tests/support/session_blob_exercise.h"
#include "tests/session_codec/session_values.h"
#include "ui/session/codec/session_blob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ui::session::ColumnWidths;
using ui::session::ConnFrameSession;
using ui::session::DecodeSession;
using ui::session::EncodeSession;
using ui::session::ReadSession;
using ui::session::Session;
using ui::session::WindowPlacement;
using ui_test::Placement;
using ui_test::WithInt32;

// Parses hex tokens separated by white space into bytes. std::stoul throws on a token that is not
// hex, and each value is cut to its low byte.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    return bytes;
}

// Joins the parts in order into one vector.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Mode 2, one or more frames, automatic saving off, main window at (10,20)-(810,620), normal.
std::vector<uint8_t> Header(uint8_t frames)
{
    // Fixed part of 53 bytes: the mode as int32 at 0, the frame count as int32 at 4 (only the low
    // byte set here), the automatic-save byte at 8, and the main window placement from 9 to 52.
    return Cat({Hex("02 00 00 00"), {frames, 0, 0, 0},
                Hex("00"
                    " 2c 00 00 00  00 00 00 00  01 00 00 00"
                    " ff ff ff ff  ff ff ff ff  ff ff ff ff  ff ff ff ff"
                    " 0a 00 00 00  14 00 00 00  2a 03 00 00  6c 02 00 00")});
}

// The frame at (0,0)-(640,480), normal, with the NMEA 2000 column set, on the port given at
// 115200 bit/s, the gateway's port at 38400.
std::vector<uint8_t> NormalFrame(uint8_t port)
{
    // Record of 244 bytes. Offsets used by the tests: placement flag +4, show state +8, rectangle
    // right edge +36. Four column views of count plus ten width slots start at +44, +88, +132 and
    // +176. Then split +220, port +224, rate +228, gateway port rate +232, column-set byte +236,
    // and seven padding bytes to the end.
    return Cat({Hex("2c 00 00 00  00 00 00 00  01 00 00 00"
                    " ff ff ff ff  ff ff ff ff  ff ff ff ff  ff ff ff ff"
                    " 00 00 00 00  00 00 00 00  80 02 00 00  e0 01 00 00"
                    // data view: 8 columns, 100 80 60 40 150 120 200 300
                    " 08 00 00 00  64 00 00 00  50 00 00 00  3c 00 00 00  28 00 00 00  96 00 00 00"
                    " 78 00 00 00  c8 00 00 00  2c 01 00 00  00 00 00 00  00 00 00 00"
                    // network view: 6 columns of 50
                    " 06 00 00 00  32 00 00 00  32 00 00 00  32 00 00 00  32 00 00 00  32 00 00 00"
                    " 32 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                    // node property view: 150 250
                    " 02 00 00 00  96 00 00 00  fa 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                    // command log view: 120 80 80 60 300
                    " 05 00 00 00  78 00 00 00  50 00 00 00  50 00 00 00  3c 00 00 00  2c 01 00 00"
                    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                    // split 600
                    " 58 02 00 00"),
                {port, 0, 0, 0},
                Hex("00 c2 01 00  00 96 00 00  01  00 00 00 00 00 00 00")});
}

// The second frame of the two: maximised with its normal rectangle (20,30)-(420,330), the NMEA
// 0183 column set, port 5 at 38400, no gateway port rate, the left column hidden.
const std::vector<uint8_t> kMaximisedFrame = Hex(
    "2c 00 00 00  00 00 00 00  03 00 00 00"
    " ff ff ff ff  ff ff ff ff  ff ff ff ff  ff ff ff ff"
    " 14 00 00 00  1e 00 00 00  a4 01 00 00  4a 01 00 00"
    // data view: 7 columns of 70
    " 07 00 00 00  46 00 00 00  46 00 00 00  46 00 00 00  46 00 00 00  46 00 00 00"
    " 46 00 00 00  46 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    // no network, node property or log columns
    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    // split 0, port 5, 38400, no gateway port rate, NMEA 0183 columns
    " 00 00 00 00  05 00 00 00  00 96 00 00  00 00 00 00  00  00 00 00 00 00 00 00");

// The state that NormalFrame(port) encodes. Show state 1 is normal and the rectangle is
// (0,0)-(640,480).
ConnFrameSession NormalFrameState(int32_t port)
{
    ConnFrameSession frame;
    frame.placement = Placement(1, 0, 0, 640, 480);
    frame.dataView = {8, {100, 80, 60, 40, 150, 120, 200, 300}};
    frame.networkView = {6, {50, 50, 50, 50, 50, 50}};
    frame.nodePropView = {2, {150, 250}};
    frame.logView = {5, {120, 80, 80, 60, 300}};
    frame.splitLeft = 600;
    frame.port = port;
    frame.baud = 115200;
    frame.portBaud = 38400;
    frame.n2kColumns = true;
    return frame;
}

// Fields not set keep their defaults, which must equal the zeros in kMaximisedFrame for decoding
// to compare equal.
ConnFrameSession MaximisedFrameState()
{
    ConnFrameSession frame;
    frame.placement = Placement(3, 20, 30, 420, 330);
    frame.dataView = {7, {70, 70, 70, 70, 70, 70, 70}};
    frame.port = 5;
    frame.baud = 38400;
    return frame;
}

// autoSave keeps its default, matching the zero byte at offset 8 of Header.
Session SessionOf(std::vector<ConnFrameSession> frames)
{
    Session session;
    session.desiredOperatingMode = 2;
    session.mainPlacement = Placement(1, 10, 20, 810, 620);
    session.frames = std::move(frames);
    return session;
}

int32_t Int32At(const std::vector<uint8_t>& blob, std::size_t at)
{
    // The top byte is widened to unsigned before the shift, so a byte of 0xff moved into bit 31
    // does not overflow a signed int.
    return static_cast<int32_t>(blob[at] | blob[at + 1] << 8 | blob[at + 2] << 16 | static_cast<uint32_t>(blob[at + 3]) << 24);
}

TEST(SessionBlob, OneFrameIsTheHeaderAndOneRecordByteForByte)
{
    const Session session = SessionOf({NormalFrameState(3)});
    const std::vector<uint8_t> expected = Cat({Header(1), NormalFrame(3)});
    // 53 fixed bytes plus one 244-byte record.
    ASSERT_EQ(expected.size(), 297u);
    EXPECT_EQ(EncodeSession(session), expected);
    EXPECT_EQ(DecodeSession(expected), session);
}

TEST(SessionBlob, TwoFramesOnPortsThreeAndFiveTheSecondMaximised)
{
    const Session session = SessionOf({NormalFrameState(3), MaximisedFrameState()});
    const std::vector<uint8_t> expected = Cat({Header(2), NormalFrame(3), kMaximisedFrame});
    ASSERT_EQ(expected.size(), 541u);
    const std::vector<uint8_t> blob = EncodeSession(session);
    EXPECT_EQ(blob, expected);
    // The port sits at 53 + 224 and the rate just after it. The second record starts at 297, so
    // its port is at 521 and its column-set byte at 533.
    EXPECT_EQ(Int32At(blob, 277), 3);
    EXPECT_EQ(Int32At(blob, 281), 115200);
    EXPECT_EQ(Int32At(blob, 521), 5);
    EXPECT_EQ(Int32At(blob, 525), 38400);
    EXPECT_EQ(blob[289], 1);
    EXPECT_EQ(blob[533], 0);
    EXPECT_EQ(DecodeSession(expected), session);
}

TEST(SessionBlob, NineFramesAreAllWrittenAndAllRead)
{
    std::vector<ConnFrameSession> frames;
    std::vector<uint8_t> expected = Header(9);
    for (uint8_t port = 1; port <= 9; ++port) {
        frames.push_back(NormalFrameState(port));
        const std::vector<uint8_t> record = NormalFrame(port);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    const Session session = SessionOf(frames);
    // 53 plus 9 * 244; the ninth record's port is at 277 + 8 * 244.
    ASSERT_EQ(expected.size(), 2249u);
    const std::vector<uint8_t> blob = EncodeSession(session);
    EXPECT_EQ(blob, expected);
    EXPECT_EQ(Int32At(blob, 277 + 8 * 244), 9);
    const auto decoded = DecodeSession(blob);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames.size(), 9u);
    EXPECT_EQ(*decoded, session);
}

TEST(SessionBlob, NoFramesIsTheFixedPartAlone)
{
    Session session = SessionOf({});
    session.desiredOperatingMode = 1;
    session.autoSave = 1;
    std::vector<uint8_t> expected = Header(0);
    // Byte 0 is the low byte of the mode and byte 8 is the automatic-save flag.
    expected[0] = 1;
    expected[8] = 1;
    ASSERT_EQ(expected.size(), 53u);
    EXPECT_EQ(EncodeSession(session), expected);
    EXPECT_EQ(DecodeSession(expected), session);
}

TEST(SessionBlob, ThePortFieldKeepsOnlyPortsZeroToTwoHundredFiftyFive)
{
    const struct {
        int32_t wrapperPort;
        int32_t stored;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {255, 255}, {256, 0}, {300, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        ConnFrameSession frame = NormalFrameState(0);
        frame.port = c.wrapperPort;
        const std::vector<uint8_t> blob = EncodeSession(SessionOf({frame}));
        EXPECT_EQ(Int32At(blob, 277), c.stored) << c.wrapperPort;
    }
}

// Used here only to shorten a blob; resize drops the tail.
std::vector<uint8_t> Cut(std::vector<uint8_t> blob, std::size_t size)
{
    blob.resize(size);
    return blob;
}

// A negative count, a fixed part alone or a cut first record give no session. Otherwise the
// complete records up to the claimed count are read, and trailing bytes are ignored.
TEST(SessionBlob, CorruptBlobsReadAsNoSessionOrAsTheirCompleteRecords)
{
    const std::vector<uint8_t> two = Cat({Header(2), NormalFrame(3), kMaximisedFrame});
    const struct {
        const char* fault;
        std::vector<uint8_t> blob;
        int frames;  // -1: no session
    } cases[] = {
        {"empty", {}, -1},
        {"shorter than the fixed part", Cut(two, 52), -1},
        {"fixed part only, claiming two frames", Cut(two, 53), -1},
        {"first record cut short", Cut(two, 53 + 243), -1},
        {"negative frame count", WithInt32(two, 4, -1), -1},
        {"huge frame count", WithInt32(two, 4, 1000000), 2},
        {"largest frame count", WithInt32(two, 4, INT32_MAX), 2},
        {"second record cut short", Cut(two, 541 - 1), 1},
        {"count below the records present", WithInt32(two, 4, 1), 1},
        {"trailing bytes after the records", Cat({two, Hex("01 02 03")}), 2},
        {"no frames claimed", WithInt32(two, 4, 0), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExerciseSessionBlob(c.blob.data(), c.blob.size()), "") << c.fault;
        const auto session = DecodeSession(c.blob);
        if (c.frames < 0) {
            EXPECT_FALSE(session) << c.fault;
            continue;
        }
        ASSERT_TRUE(session) << c.fault;
        EXPECT_EQ(static_cast<int>(session->frames.size()), c.frames) << c.fault;
        if (c.frames > 0) {
            // Every readable case keeps the first record intact, so it must decode to the normal
            // frame on port 3.
            EXPECT_EQ(session->frames[0], NormalFrameState(3)) << c.fault;
        }
    }
}

// At most 32 records are read, whatever count the header claims.
TEST(SessionBlob, NoMoreConnectionsAreReadThanTheProgramCanHaveAtOnce)
{
    const struct {
        int claimed;
        std::size_t read;
    } cases[] = {{31, 31}, {32, 32}, {33, 32}, {40, 32}};
    for (const auto& c : cases) {
        std::vector<uint8_t> blob = Header(static_cast<uint8_t>(c.claimed));
        for (int i = 0; i < c.claimed; ++i) {
            const std::vector<uint8_t> record = NormalFrame(3);
            blob.insert(blob.end(), record.begin(), record.end());
        }
        const auto session = DecodeSession(blob);
        ASSERT_TRUE(session) << c.claimed;
        EXPECT_EQ(session->frames.size(), c.read) << c.claimed;
    }
}

TEST(SessionBlob, APortNumberTheBlobNeverHoldsReadsAsNoPort)
{
    const std::vector<uint8_t> one = Cat({Header(1), NormalFrame(3)});
    const struct {
        int32_t stored;
        int32_t read;
    } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {255, 255}, {256, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases) {
        // Overwrites the first record's port at 53 + 224; values outside 0 to 255 read as port 0.
        const std::vector<uint8_t> blob = WithInt32(one, 53 + 224, c.stored);
        const auto session = DecodeSession(blob);
        ASSERT_TRUE(session) << c.stored;
        EXPECT_EQ(session->frames[0].port, c.read) << c.stored;
        EXPECT_EQ(ExerciseSessionBlob(blob.data(), blob.size()), "") << c.stored;
    }
}

TEST(SessionBlob, ColumnCountsAreHeldToTheTenSlots)
{
    const std::vector<uint8_t> one = Cat({Header(1), NormalFrame(3)});
    const struct {
        const char* fault;
        int32_t count;
        int32_t read;
    } cases[] = {{"negative count", -5, 0}, {"count over ten", 50, 10}, {"ten", 10, 10}};
    for (const auto& c : cases) {
        // The data view count at 53 + 44 is held to 0 to 10.
        const auto session = DecodeSession(WithInt32(one, 53 + 44, c.count));
        ASSERT_TRUE(session) << c.fault;
        EXPECT_EQ(session->frames[0].dataView.count, c.read) << c.fault;
    }
}

// Placement(show, left, top, right, bottom). A rectangle is usable only when the length is right
// and the width and height are positive and fit an int. INT32_MAX - 1 minus -1 fits; INT32_MAX
// minus INT32_MIN does not.
TEST(SessionBlob, OnlyAPlacementOfTheRightLengthAndANonEmptyRectangleIsUsable)
{
    const struct {
        const char* name;
        WindowPlacement placement;
        bool usable;
    } cases[] = {
        {"normal", Placement(1, 0, 0, 640, 480), true},
        {"maximised", Placement(3, 20, 30, 420, 330), true},
        {"zeroed record", WindowPlacement{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"wrong length", WindowPlacement{40, 0, 1, -1, -1, -1, -1, 0, 0, 640, 480}, false},
        {"empty width", Placement(1, 100, 0, 100, 480), false},
        {"inverted height", Placement(1, 0, 480, 640, 0), false},
        {"widest width", Placement(1, -1, 0, INT32_MAX - 1, 480), true},
        {"width beyond an int", Placement(1, INT32_MIN, 0, INT32_MAX, 480), false},
        {"height beyond an int", Placement(1, 0, -2, 640, INT32_MAX), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.placement.IsUsable(), c.usable) << c.name;
}

// Offsets in the two-frame blob: the first record at 53, the second at 297.
TEST(SessionBlob, OnlyABlobExactlyAsTheProgramWritesOneIsReadWhole)
{
    const std::vector<uint8_t> two = Cat({Header(2), NormalFrame(3), kMaximisedFrame});
    // Takes the blob by value and returns the altered copy, so the shared two-frame blob stays
    // untouched.
    const auto withByte = [](std::vector<uint8_t> blob, std::size_t at, uint8_t value) {
        blob[at] = value;
        return blob;
    };
    // One record more than the 32 that are read.
    std::vector<uint8_t> thirtyThree = Header(33);
    for (int i = 0; i < 33; ++i) {
        const std::vector<uint8_t> record = NormalFrame(3);
        thirtyThree.insert(thirtyThree.end(), record.begin(), record.end());
    }
    const struct {
        const char* blob;
        std::vector<uint8_t> bytes;
        bool session;
        bool whole;
    } cases[] = {
        {"as written", two, true, true},
        {"no frames", Header(0), true, true},
        {"mode Transfer: Normal", WithInt32(two, 0, 1), true, true},
        {"the largest width a list may have", WithInt32(two, 53 + 48, INT32_MAX), true, true},
        {"an empty rectangle, which is not applied", WithInt32(two, 53 + 36, 0), true, true},
        {"shorter than the fixed part", Cut(two, 52), false, false},
        {"first record cut short", Cut(two, 53 + 243), false, false},
        {"second record cut short", Cut(two, 540), true, false},
        {"a count beyond the records", WithInt32(two, 4, 3), true, false},
        {"a count below the records", WithInt32(two, 4, 1), true, false},
        {"bytes over", Cat({two, Hex("00")}), true, false},
        {"more connections than the program can have", thirtyThree, true, false},
        {"a desired mode the program never writes", WithInt32(two, 0, 7), true, false},
        {"an automatic-save flag of 2", withByte(two, 8, 2), true, false},
        {"a main placement of the wrong length", WithInt32(two, 9, 40), true, false},
        {"a frame placement of the wrong length", WithInt32(two, 297, 0), true, false},
        {"a show state the program never writes", WithInt32(two, 53 + 8, 9), true, false},
        {"an unknown placement flag", WithInt32(two, 53 + 4, 1), true, false},
        {"a column count beyond the slots", WithInt32(two, 53 + 44, 11), true, false},
        {"a negative column count", WithInt32(two, 53 + 88, -1), true, false},
        {"a width beyond the count", WithInt32(two, 53 + 48 + 4 * 9, 5), true, false},
        {"a negative width", WithInt32(two, 53 + 136, -150), true, false},
        {"a negative split", WithInt32(two, 53 + 220, -1), true, false},
        {"a port beyond 255", WithInt32(two, 53 + 224, 256), true, false},
        {"a column-set flag of 2", withByte(two, 53 + 236, 2), true, false},
        {"padding not zero", withByte(two, 297 + 243, 1), true, false},
    };
    for (const auto& c : cases) {
        const ui::session::SessionReading reading = ReadSession(c.bytes);
        EXPECT_EQ(reading.session.has_value(), c.session) << c.blob;
        // ReadSession must give the same session as DecodeSession. It adds whole, which is true
        // only for a blob exactly as the encoder writes one. Anything else that still decodes
        // gives a session with whole false.
        EXPECT_EQ(reading.session, DecodeSession(c.bytes)) << c.blob;
        EXPECT_EQ(reading.whole, c.whole) << c.blob;
        EXPECT_EQ(ExerciseSessionBlob(c.bytes.data(), c.bytes.size()), "") << c.blob;
    }
}

}  // namespace
