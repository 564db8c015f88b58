/*
 * Tests how single fields of a message decode, how a repeated group's count is read, and how a
 * writer refresh updates an existing tree. DecodeN2KField takes a message view, a field definition
 * from the PGN table, a CDecodeTreeWriter and a bit cursor. It writes one line, moves the cursor
 * and reports whether the field fit inside the data. The refresh tests decode once, call
 * StartRefresh and decode again. A StrictMock sink or a fresh decode then shows which lines were
 * rewritten.
 */
#include "protocol/n2k_decode.h"
#include "tests/protocol/mock_decode_tree_sink.h"
#include "tests/protocol/n2k_test_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::StrictMock;

// Returns the index-th field definition of the PGN's table row; the EXPECTs report a missing row
// or an index past fieldCount without ending the test.
const N2KFieldDef_s& FieldOf(uint32_t pgn, unsigned index)
{
    const PGNDef_s* def = FindPGNDef(pgn);
    EXPECT_NE(def, nullptr);
    EXPECT_LT(index, def->fieldCount);
    return def->fields[index];
}

// Holds the one line written, the cursor in bits after the call, and whether the field lay inside
// the data.
struct FieldResult {
    std::string line;
    unsigned cursor;
    bool inData;
};

// The view's length equals the vector size, and the writer has no sink, so its lines are only kept
// in memory. Exactly one line is expected. The cursor is a by-value copy that DecodeN2KField
// advances and that is returned for checking.
FieldResult Decode(uint32_t pgn, unsigned index, const std::vector<uint8_t>& data, unsigned cursor)
{
    const N2KMsgView_s view = MakeView(pgn, data, static_cast<uint32_t>(data.size()));
    CDecodeTreeWriter writer;
    const bool inData = DecodeN2KField(view, FieldOf(pgn, index), writer, cursor);
    EXPECT_EQ(writer.Lines().size(), 1u);
    return {writer.Lines().empty() ? std::string() : writer.Lines().back(), cursor, inData};
}

TEST(DecodeN2KField, FieldLineStartsWithItsNumberAndNameAndAdvancesByItsSize)
{
    // One SID byte precedes the heading, so the cursor starts at 8. The 16-bit raw 15708 reads as
    // 1.5708 radians, and the cursor ends at 8 + 16 = 24.
    const FieldResult r = Decode(127250, 1, TestBytes().U8(0).U16(15708), 8);
    EXPECT_EQ(r.line, "Field 2: Heading Sensor Reading = 1.5708 Radians (90.000 Degrees)");
    EXPECT_EQ(r.cursor, 24u);
    EXPECT_TRUE(r.inData);
}

TEST(DecodeN2KField, ReservedBitsMoveTheCursorByTheirBitSize)
{
    // The first field spans bits 58 to 64, so it is 6 reserved bits; the second goes from 16 to
    // 40, which is 24 bits.
    const FieldResult r = Decode(127250, 5, TestBytes().Fill(0, 8), 58);
    EXPECT_EQ(r.line, "Field 6: Reserved field");
    EXPECT_EQ(r.cursor, 64u);
    const FieldResult third = Decode(59392, 2, TestBytes().Fill(0, 8), 16);
    EXPECT_EQ(third.line, "Field 3: Reserved field");
    EXPECT_EQ(third.cursor, 40u);
}

TEST(DecodeN2KField, SpecialFieldReadsNothingAndKeepsTheCursor)
{
    // A special field writes a placeholder value and leaves the cursor at 96.
    const FieldResult r = Decode(126208, 6, TestBytes().Fill(0, 13), 96);
    EXPECT_EQ(r.line, "Field 7: Value of first requested parameter = [Special Field Decode Required]");
    EXPECT_EQ(r.cursor, 96u);
}

TEST(DecodeN2KField, BinaryFieldAppendsNothingAndMovesItsBitSize)
{
    // The value part stays empty while the cursor still moves by the field's 255 bits.
    const FieldResult r = Decode(130816, 3, TestBytes().Fill(0x55, 20), 16);
    EXPECT_EQ(r.line, "Field 4: Manufacturer defined field(s) = ");
    EXPECT_EQ(r.cursor, 16u + 255u);
    EXPECT_TRUE(r.inData);
}

TEST(DecodeN2KField, TextIsCutAtItsFirstZeroByte)
{
    // The text is 32 bytes long: "AB" followed by zero padding. Only "AB" is shown, and the cursor
    // moves by 32 * 8 = 256 bits.
    const FieldResult r = Decode(126996, 2, TestBytes().U32(0).Fixed("AB", 32, 0).Fill(0, 100), 32);
    EXPECT_EQ(r.line, "Field 3: Manufacturer's Model ID = AB");
    EXPECT_EQ(r.cursor, 32u + 256u);
}

TEST(DecodeN2KField, LengthPrefixedTextInAnotherEncodingShowsNothing)
{
    // The length byte 4 counts itself, the encoding byte 0 and the two payload bytes. The cursor
    // moves 4 bytes, which is 32 bits, but no text is shown.
    const FieldResult r = Decode(130067, 6, TestBytes().Fill(0, 12).U8(4).U8(0).Raw({'A', 0}), 96);
    EXPECT_EQ(r.line, "Field 7: WP Name = ");
    EXPECT_EQ(r.cursor, 96u + 32u);
}

TEST(DecodeN2KField, LengthByteZeroOrOneGivesAnEmptyTextNeverANegativeCount)
{
    // With a length byte of 0 the cursor stays at 96. With 1, only the length byte itself is
    // consumed: 96 + 8 = 104, still inside the data.
    const FieldResult zero = Decode(130067, 6, TestBytes().Fill(0, 12).U8(0).Fill(0x41, 4), 96);
    EXPECT_EQ(zero.line, "Field 7: WP Name = ");
    EXPECT_EQ(zero.cursor, 96u);
    const FieldResult one = Decode(130067, 6, TestBytes().Fill(0, 12).U8(1), 96);
    EXPECT_EQ(one.line, "Field 7: WP Name = ");
    EXPECT_EQ(one.cursor, 104u);
    EXPECT_TRUE(one.inData);
}

TEST(DecodeN2KField, FieldsReachingPastTheDataShowNotAvailable)
{
    // Each case stops short of its field's end. Field 2 of 127250 needs 16 bits at bit 8 but only
    // one byte is left. The fixed text has 31 of its 32 bytes. The length byte 5 promises one more
    // byte than follows.
    struct Case {
        uint32_t pgn;
        unsigned index;
        std::vector<uint8_t> data;
        unsigned cursor;
        const char* line;
    } cases[] = {
        {127250, 1, TestBytes().U8(0).U8(1), 8, "Field 2: Heading Sensor Reading = Not Available"},
        {127250, 4, TestBytes().Fill(0, 7), 56, "Field 5: Heading Sensor Reference = Not Available"},
        {126996, 2, TestBytes().U32(0).Fixed("AB", 31, ' '), 32, "Field 3: Manufacturer's Model ID = Not Available"},
        {130067, 6, TestBytes().Fill(0, 12).U8(5).U8(1).Raw({'A', 'B'}), 96, "Field 7: WP Name = Not Available"},
        {130067, 6, TestBytes().Fill(0, 12), 96, "Field 7: WP Name = Not Available"},
        {129045, 3, TestBytes().Fill(0, 14), 96, "Field 4: Rotation in X = Not Available"},
    };
    for (const Case& c : cases) {
        const FieldResult r = Decode(c.pgn, c.index, c.data, c.cursor);
        EXPECT_EQ(r.line, c.line);
        // Streaming the expected line names the failing case.
        EXPECT_FALSE(r.inData) << c.line;
    }
}

TEST(DecodeN2KField, DataLongerThanTheBufferIsReadOnlyUpToItsCapacity)
{
    // The view claims 1000 bytes over a 224-byte buffer. A field starting at the last byte must
    // report Not Available instead of reading past the buffer.
    std::vector<uint8_t> data(224, 0);
    const N2KMsgView_s view = MakeView(130067, data, 1000);
    CDecodeTreeWriter writer;
    unsigned cursor = 223 * 8;
    EXPECT_FALSE(DecodeN2KField(view, FieldOf(130067, 7), writer, cursor));
    EXPECT_THAT(writer.Lines(), ElementsAre("Field 8: WP Latitude = Not Available"));
}

// ---- the repeat count

TEST(ReadRepeatCount, ReadsTheCountFieldAtItsStoredOffset)
{
    // The count byte 4 sits at byte offset 2. count starts at 99 to show that it is overwritten.
    const std::vector<uint8_t> data = TestBytes().U8(7).U8(0xFD).U8(4).Fill(0, 12);
    const N2KMsgView_s view = MakeView(129540, data, static_cast<uint32_t>(data.size()));
    const PGNDef_s& def = *FindPGNDef(129540);
    uint64_t count = 99;
    EXPECT_TRUE(ReadRepeatCount(view, def, def.fields[4], count));
    EXPECT_EQ(count, 4u);
}

TEST(ReadRepeatCount, CountFieldBeyondTheDataGivesNoGroup)
{
    const std::vector<uint8_t> data = TestBytes().U8(7).U8(0xFD);
    const N2KMsgView_s view = MakeView(129540, data, static_cast<uint32_t>(data.size()));
    const PGNDef_s& def = *FindPGNDef(129540);
    uint64_t count = 99;
    // On failure the count is set to 0, not left at 99.
    EXPECT_FALSE(ReadRepeatCount(view, def, def.fields[4], count));
    EXPECT_EQ(count, 0u);
}

TEST(ReadRepeatCount, CountFieldWithoutAFixedOffsetGivesNoGroup)
{
    // A count field behind a variable-length field has no stored offset to read it at.
    N2KFieldDef_s fields[2] = {
        {0, 0, 1, -1, 6, 255, 0, 0, 0, 0, "Count"},
        {1, 0, 1, 8, 5, 0, 1, 0, 0, 1, "Item"},
    };
    PGNDef_s def{};
    def.fieldCount = 2;
    def.fields = fields;
    const std::vector<uint8_t> data = TestBytes().U8(3).U8(1).U8(2).U8(3);
    const N2KMsgView_s view = MakeView(0, data, 4);
    uint64_t count = 99;
    EXPECT_FALSE(ReadRepeatCount(view, def, fields[1], count));
}

// ---- refresh through the writer

using MockSink = MockDecodeTreeSink;

// Builds a message of 3 header bytes plus 12 bytes per satellite (1+2+2+2+4+1), so Sats(2) is 27
// bytes long.
std::vector<uint8_t> Sats(unsigned count)
{
    TestBytes b;
    b.U8(1).U8(0xFD).U8(count);
    for (unsigned i = 0; i < count; ++i)
        b.U8(i + 1).I16(0).U16(0).I16(0).I32(0).U8(0xF0);
    return b;
}

TEST(DecodeN2KRefresh, NewerMessageRewritesOnlyTheChangedLines)
{
    StrictMock<MockSink> sink;
    // The first decode clears the tree and inserts a root and 10 children; StrictMock fails on any
    // other sink call.
    EXPECT_CALL(sink, DeleteAllItems());
    EXPECT_CALL(sink, InsertRootItem(_));
    EXPECT_CALL(sink, InsertChildOfRoot(_)).Times(10);
    CDecodeTreeWriter writer(&sink);
    const std::vector<uint8_t> first = TestBytes().U8(1).U16(15708).I16(0).I16(0).U8(0xFC);
    ASSERT_TRUE(DecodeN2KToTree(writer, MakeView(127250, first, 8)));

    // Only the SID and the heading differ between the two messages, so only those two lines get
    // SetItemText. A raw 0xFFFF reads as Not Available.
    EXPECT_CALL(sink, SetItemText(5, std::string_view("Field 1: SID = 2")));
    EXPECT_CALL(sink, SetItemText(6, std::string_view("Field 2: Heading Sensor Reading = Not Available")));
    writer.StartRefresh();
    const std::vector<uint8_t> second = TestBytes().U8(2).U16(0xFFFF).I16(0).I16(0).U8(0xFC);
    EXPECT_TRUE(DecodeN2KToTree(writer, MakeView(127250, second, 8)));
}

std::vector<std::string> FreshLines(const std::vector<uint8_t>& data)
{
    CDecodeTreeWriter writer;
    DecodeN2KToTree(writer, MakeView(129540, data, static_cast<uint32_t>(data.size())));
    return writer.Lines();
}

TEST(DecodeN2KRefresh, SatelliteCountChangesLeaveTheLinesOfAFreshDecode)
{
    CDecodeTreeWriter writer;
    const std::vector<uint8_t> two = Sats(2);
    ASSERT_TRUE(DecodeN2KToTree(writer, MakeView(129540, two, static_cast<uint32_t>(two.size()))));

    // The counts shrink, grow, drop to zero and return, so each refresh must both remove and add
    // group lines.
    for (unsigned count : {1u, 3u, 0u, 2u}) {
        SCOPED_TRACE(count);
        const std::vector<uint8_t> data = Sats(count);
        writer.StartRefresh();
        EXPECT_TRUE(DecodeN2KToTree(writer, MakeView(129540, data, static_cast<uint32_t>(data.size()))));
        // EndRefresh returns how many lines the refresh reached, which must match the line count
        // of a fresh decode.
        const size_t reached = writer.EndRefresh();
        const std::vector<std::string> fresh = FreshLines(data);
        EXPECT_EQ(writer.Lines(), fresh);
        EXPECT_EQ(reached, fresh.size());
    }
}

TEST(DecodeN2KRefresh, PGNWithoutDefinitionLeavesAnEmptyTree)
{
    StrictMock<MockSink> sink;
    EXPECT_CALL(sink, DeleteAllItems());
    CDecodeTreeWriter writer(&sink);
    const std::vector<uint8_t> data(8, 0);
    // 127249 has no table row, so the call returns false after only clearing the tree.
    EXPECT_FALSE(DecodeN2KToTree(writer, MakeView(127249, data, 8)));
    EXPECT_TRUE(writer.Lines().empty());
}

}  // namespace
