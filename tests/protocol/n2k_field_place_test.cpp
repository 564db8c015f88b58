/*
 * Tests FindFieldPlace, which maps a PGN and a field number counted from 1 to a bit offset and
 * width. It returns no value for field 0, numbers past the last field, fields after a
 * variable-length one and PGNs without a definition. ReadFieldBits must read only within the given
 * length, and FieldMaximum must return the largest value that fits the width.
 */
#include "protocol/n2k_field_place.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(FieldPlace, FieldsAreFoundByTheirNumberCountedFromOne)
{
    struct Case {
        uint32_t pgn;
        unsigned fieldNumber;
        std::optional<N2KFieldPlace_s> place;
    };
    // 127506 field 2 starts at bit 8 because field 1, the SID, fills the first byte.
    const Case cases[] = {
        {127505, 1, N2KFieldPlace_s{0, 4}},   // fluid instance
        {127505, 2, N2KFieldPlace_s{4, 4}},   // fluid type
        {127506, 2, N2KFieldPlace_s{8, 8}},   // DC instance, after the SID
        {127509, 3, N2KFieldPlace_s{16, 8}},
        {127488, 0, std::nullopt},            // no field 0
        {127488, 200, std::nullopt},          // past the last field
        {127498, 3, std::nullopt},            // the VIN's length varies
        {12345, 1, std::nullopt},             // no definition
    };
    for (const Case& c : cases) {
        const auto place = FindFieldPlace(c.pgn, c.fieldNumber);
        ASSERT_EQ(place.has_value(), c.place.has_value()) << c.pgn << " field " << c.fieldNumber;
        if (place) {
            EXPECT_EQ(place->bitOffset, c.place->bitOffset) << c.pgn << " field " << c.fieldNumber;
            EXPECT_EQ(place->bitCount, c.place->bitCount) << c.pgn << " field " << c.fieldNumber;
        }
    }
}

TEST(FieldPlace, BitsAreReadOnlyInsideTheData)
{
    const uint8_t data[] = {0x3A, 0xC5};
    // Bits run from the least significant end: offset 0 width 4 is the low nibble of 0x3A, 0xA.
    // Offset 4 width 8 joins 0x3A's high nibble 3 with 0xC5's low nibble 5, giving 0x53.
    EXPECT_EQ(ReadFieldBits({0, 4}, data, 2), 0xAu);
    EXPECT_EQ(ReadFieldBits({4, 4}, data, 2), 0x3u);
    EXPECT_EQ(ReadFieldBits({4, 8}, data, 2), 0x53u);
    // With length 1, bits 8 to 15 lie past the data, so no value comes back even though the array
    // has a second byte.
    EXPECT_EQ(ReadFieldBits({8, 8}, data, 1), std::nullopt);
    EXPECT_EQ(FieldMaximum({0, 4}), 15u);
    EXPECT_EQ(FieldMaximum({0, 8}), 255u);
}

}  // namespace
