// Decodes every PGN of the table with every data length from 0 to 224 bytes, and with lengths
// beyond the buffer, over fixed byte patterns. Each message is an exact-size heap copy, so the
// sanitizer build catches a read of even one byte past the data.
#include "protocol/field_value.h"
#include "protocol/n2k_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class Pattern { Zeros, Ones, Random, SmallBytes };

std::vector<uint8_t> Fill(Pattern pattern, size_t length, uint32_t seed)
{
    std::vector<uint8_t> data(length);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        switch (pattern) {
        case Pattern::Zeros:
            data[i] = 0;
            break;
        case Pattern::Ones:
            data[i] = 0xFF;
            break;
        case Pattern::Random:
            data[i] = static_cast<uint8_t>(state >> 16);
            break;
        case Pattern::SmallBytes:  // counts and text length bytes of 0, 1 and 2
            data[i] = static_cast<uint8_t>((state >> 16) % 3);
            break;
        }
    }
    return data;
}

void ExpectSaneDecode(uint32_t pgn, const std::vector<uint8_t>& data, uint32_t length)
{
    const N2KMsgView_s view{0, pgn, 6, 1, 255, length, 224, data.empty() ? nullptr : data.data()};
    CDecodeTreeWriter writer;
    DecodeN2KToTree(writer, view);
    const std::vector<std::string>& lines = writer.Lines();
    ASSERT_GE(lines.size(), 5u) << pgn << " length " << length;
    // Every pass of a repeated group reads at least one bit, and a counted group stops at 254.
    EXPECT_LT(lines.size(), 5u + 30u * 255u) << pgn << " length " << length;
    for (size_t k = 5; k < lines.size(); ++k)
        EXPECT_TRUE(lines[k].rfind("Field ", 0) == 0 || lines[k].rfind("---- Repeat Section #", 0) == 0)
            << pgn << " length " << length << ": " << lines[k];

    // The same message decoded again as a refresh changes nothing.
    const std::vector<std::string> built = lines;
    writer.StartRefresh();
    DecodeN2KToTree(writer, view);
    EXPECT_EQ(writer.Lines(), built) << pgn << " length " << length;
}

TEST(N2KDecodeSweep, EveryPGNWithEveryLengthReadsOnlyItsData)
{
    for (const PGNDef_s& def : PGNDefTable) {
        // Range rows are decoded at a PGN inside the range, as an addressed message arrives.
        const uint32_t pgn = def.rangeType == 2 ? def.pgn + 7 : def.pgn;
        for (uint32_t length = 0; length <= kN2KDataCapacity; ++length)
            for (Pattern pattern : {Pattern::Zeros, Pattern::Ones, Pattern::Random, Pattern::SmallBytes})
                ExpectSaneDecode(pgn, Fill(pattern, length, pgn + length), length);
    }
}

TEST(N2KDecodeSweep, LengthBeyondTheBufferReadsOnlyTheBuffer)
{
    for (const PGNDef_s& def : PGNDefTable)
        for (uint32_t length : {225u, 240u, 255u, 0xFFFFFFFFu})
            for (Pattern pattern : {Pattern::Random, Pattern::SmallBytes})
                ExpectSaneDecode(def.pgn, Fill(pattern, kN2KDataCapacity, def.pgn ^ length), length);
}

TEST(N2KDecodeSweep, MessageWithoutDataDecodesItsHeaderOnly)
{
    const N2KMsgView_s view{0, 127250, 2, 1, 255, 8, 224, nullptr};
    CDecodeTreeWriter writer;
    EXPECT_FALSE(DecodeN2KToTree(writer, view));
    EXPECT_EQ(writer.Lines().size(), 5u);
}

}  // namespace
