/*
 * Checks the helpers that extract integer fields from message bytes into a FieldValue (value,
 * exponent, multiplier, status) and then rescale or convert them. ExtractBits reads little-endian
 * bit fields and can optionally check the all-ones patterns. ExtractBytes reads whole
 * little-endian bytes, taking sign handling, reserved patterns and scale from a dictionary row.
 * RescaleValue, MulDivValue and SubtractScaledOffset round half away from zero, and on overflow
 * they set a status and leave the value as it was. Status codes 0 and 1 count as usable, and the
 * arithmetic leaves values with the other statuses that these tests use untouched.
 */
#include "protocol/field_value.h"
#include "protocol/n2k_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Only basic kind, exponent and multiplier are set; every other field of the row is zeroed.
DataDictEntry_s Row(uint32_t basicKind, int8_t exponent = 0, int8_t multiplier = 1)
{
    DataDictEntry_s row{};
    row.basicKind = basicKind;
    row.exponent = exponent;
    row.multiplier = multiplier;
    return row;
}

// These basic-kind codes decide, inside ExtractBytes, whether to sign-extend and which reserved
// patterns apply.
constexpr uint32_t kInt16 = 10;
constexpr uint32_t kInt24 = 11;
constexpr uint32_t kInt32 = 12;
constexpr uint32_t kInt64 = 13;
constexpr uint32_t kUint8 = 14;
constexpr uint32_t kUint16 = 15;

struct BitsCase {
    const char* name;
    std::vector<uint8_t> data;
    unsigned bitCount;
    unsigned bitOffset;
    // When true, the all-ones pattern and its near neighbours are reported as statuses instead of
    // FS_VALID.
    bool check;
    int64_t value;
    FieldStatus_e status;
};

void PrintTo(const BitsCase& c, std::ostream* os) { *os << c.name; }

class ExtractBitsTest : public ::testing::TestWithParam<BitsCase> {};

TEST_P(ExtractBitsTest, ReadsLittleEndianBitFields)
{
    const BitsCase& c = GetParam();
    FieldValue v;
    // Exponent and multiplier are preset to 5 so the test can see that ExtractBits resets both to
    // 0.
    v.exponent = 5;
    v.multiplier = 5;
    ExtractBits(v, c.bitCount, c.data.data(), c.data.size(), c.bitOffset, c.check);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.status, c.status);
    EXPECT_EQ(v.exponent, 0);
    EXPECT_EQ(v.multiplier, 0);
}

// Traces: 0xE0 at bit 5 gives 111 = 7, which is not available when checked. 0xC0 gives 110 = 6,
// one below all ones, which is out of range. For 275, bytes 0x60 0x22 at bit 21 give (0x60 >> 5) +
// (0x22 << 3) = 3 + 272. The nine-byte case takes 0xF from the first byte and 0xA from the ninth
// as the top nibble. A zero-bit field is not available only when checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBitsTest,
    ::testing::Values(
        BitsCase{"three_bits_all_ones_checked", {0xE0, 0x01}, 3, 5, true, 7, FS_NOT_AVAILABLE},
        BitsCase{"three_bits_all_ones_unchecked", {0xE0, 0x01}, 3, 5, false, 7, FS_VALID},
        BitsCase{"all_ones_less_one_is_out_of_range", {0xC0}, 3, 5, true, 6, FS_OUT_OF_RANGE},
        BitsCase{"field_spanning_two_bytes", {0x80, 0x01}, 2, 7, false, 3, FS_VALID},
        BitsCase{"manufacturer_code_all_ones", {0x00, 0x00, 0xE0, 0xFF}, 11, 21, false, 2047, FS_VALID},
        BitsCase{"manufacturer_code_275", {0x00, 0x00, 0x60, 0x22}, 11, 21, true, 275, FS_VALID},
        BitsCase{"zero_bits_checked_is_not_available", {0x12}, 0, 0, true, 0, FS_NOT_AVAILABLE},
        BitsCase{"zero_bits_unchecked", {0x12}, 0, 3, false, 0, FS_VALID},
        BitsCase{"full_64_bits", {1, 2, 3, 4, 5, 6, 7, 0x88}, 64, 0, false,
                 static_cast<int64_t>(0x8807060504030201ULL), FS_VALID},
        BitsCase{"64_bits_off_a_byte_boundary_uses_nine_bytes",
                 {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A}, 64, 4, false,
                 static_cast<int64_t>(0xAFFFFFFFFFFFFFFFULL), FS_VALID},
        BitsCase{"more_than_64_bits_is_refused", std::vector<uint8_t>(40, 0x55), 255, 0, false, 0,
                 FS_NOT_AVAILABLE},
        BitsCase{"field_reaching_past_the_data_is_not_read", {0xFF}, 4, 6, false, 0, FS_NOT_AVAILABLE},
        BitsCase{"field_starting_past_the_data_is_not_read", {0xFF}, 1, 8, false, 0, FS_NOT_AVAILABLE},
        BitsCase{"huge_offset_is_not_read", {0xFF}, 8, 0xFFFFFFFFu, false, 0, FS_NOT_AVAILABLE}),
    [](const auto& info) { return std::string(info.param.name); });

struct BytesCase {
    const char* name;
    uint32_t kind;
    std::vector<uint8_t> data;
    int64_t value;
    FieldStatus_e status;
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class ExtractBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ExtractBytesTest, AppliesSignAndReservedPatterns)
{
    const BytesCase& c = GetParam();
    // The exponent -2 and multiplier 4 copied from the row into the value confirm that
    // ExtractBytes uses the row's scale.
    const DataDictEntry_s row = Row(c.kind, -2, 4);
    FieldValue v;
    ExtractBytes(v, &row, c.data.data(), c.data.size(), static_cast<int>(c.data.size()), 0);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.status, c.status);
    EXPECT_EQ(v.exponent, -2);
    EXPECT_EQ(v.multiplier, 4);
}

// The reserved patterns count down from the type's largest positive value: max means not
// available, max - 1 out of range and max - 2 reserved. Signed kinds sign-extend, so int16 0xFFFF
// is a valid -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBytesTest,
    ::testing::Values(
        BytesCase{"int16_not_available", kInt16, {0xFF, 0x7F}, 32767, FS_NOT_AVAILABLE},
        BytesCase{"int16_out_of_range", kInt16, {0xFE, 0x7F}, 32766, FS_OUT_OF_RANGE},
        BytesCase{"int16_reserved", kInt16, {0xFD, 0x7F}, 32765, FS_RESERVED},
        BytesCase{"int16_minus_one_is_valid", kInt16, {0xFF, 0xFF}, -1, FS_VALID},
        BytesCase{"uint8_reserved", kUint8, {0xFD}, 253, FS_RESERVED},
        BytesCase{"uint8_zero", kUint8, {0x00}, 0, FS_VALID},
        BytesCase{"uint16_not_available", kUint16, {0xFF, 0xFF}, 65535, FS_NOT_AVAILABLE},
        BytesCase{"int24_most_negative", kInt24, {0x00, 0x00, 0x80}, -8388608, FS_VALID},
        BytesCase{"int32_negative", kInt32, {0x9C, 0xFF, 0xFF, 0xFF}, -100, FS_VALID},
        BytesCase{"int64_not_available", kInt64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
                  std::numeric_limits<int64_t>::max(), FS_NOT_AVAILABLE},
        BytesCase{"int64_most_negative", kInt64, {0, 0, 0, 0, 0, 0, 0, 0x80},
                  std::numeric_limits<int64_t>::min(), FS_VALID}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractBytes, ReadsAtTheByteOfTheOffsetIgnoringItsRemainder)
{
    const DataDictEntry_s row = Row(kUint16);
    const uint8_t data[] = {0x11, 0x34, 0x12, 0x99};
    FieldValue v;
    // Bit offset 13 selects byte 1 (13 / 8), and the remaining 5 bits are ignored, so bytes 0x34
    // 0x12 give 0x1234.
    ExtractBytes(v, &row, data, sizeof data, 2, 13);
    EXPECT_EQ(v.value, 0x1234);
    EXPECT_EQ(v.status, FS_VALID);
}

// Counts 9, -1 and 255 only set the status to not available and leave value, exponent and
// multiplier as they were.
TEST(ExtractBytes, ByteCountOutsideZeroToEightLeavesTheValue)
{
    const DataDictEntry_s row = Row(kUint8, -3, 7);
    const uint8_t data[16] = {};
    for (int count : {9, -1, 255}) {
        FieldValue v;
        v.value = 42;
        v.exponent = 1;
        v.multiplier = 2;
        ExtractBytes(v, &row, data, sizeof data, count, 0);
        EXPECT_EQ(v.status, FS_NOT_AVAILABLE) << count;
        EXPECT_EQ(v.value, 42) << count;
        EXPECT_EQ(v.exponent, 1) << count;
        EXPECT_EQ(v.multiplier, 2) << count;
    }
}

TEST(ExtractBytes, NeverReadsPastTheData)
{
    const DataDictEntry_s row = Row(kUint16);
    // The byte behind the data is poisoned: reading it would show a plausible value.
    const uint8_t buffer[] = {0x01, 0x02, 0x03, 0x04};
    FieldValue v;
    v.value = 7;
    // With 3 data bytes, offset 16 is byte 2, and two bytes would need byte 3. The read is
    // refused, and unlike a bad count it clears the value to 0.
    ExtractBytes(v, &row, buffer, 3, 2, 16);
    EXPECT_EQ(v.status, FS_NOT_AVAILABLE);
    EXPECT_EQ(v.value, 0);
    // Offset 8 reads bytes 1 and 2 (0x02 0x03), which gives 0x0302.
    ExtractBytes(v, &row, buffer, 3, 2, 8);
    EXPECT_EQ(v.status, FS_VALID);
    EXPECT_EQ(v.value, 0x0302);
}

// The value is sign-extended only when the top bit of its highest byte is set, so 0x80 becomes
// -128 and 0x7F stays 127.
TEST(SignExtendBytes, FillsAboveANegativeValueOnly)
{
    FieldValue v;
    v.value = 0x80;
    SignExtendBytes(v, 1);
    EXPECT_EQ(v.value, -128);
    v.value = 0x7F;
    SignExtendBytes(v, 1);
    EXPECT_EQ(v.value, 127);
    v.value = 0x800000;
    SignExtendBytes(v, 3);
    EXPECT_EQ(v.value, -8388608);
}

struct RescaleCase {
    int64_t value;
    int8_t exponent;
    int8_t newExponent;
    int64_t expected;
};

// Traces: 12345e-4 to e-2 is 123.45, which gives 123, and 12350 gives 123.5, which rounds to 124.
// 15e-1 to e0 is 1.5, which gives 2. 5 to e-16 multiplies by 10^16. Int64 max / 10 is ...580.7,
// which gives ...581.
TEST(RescaleValue, RoundsHalfAwayFromZero)
{
    const RescaleCase cases[] = {
        {12345, -4, -2, 123}, {12350, -4, -2, 124}, {-12350, -4, -2, -124}, {0, -4, -2, 0},
        {-12349, -4, -2, -123}, {5, 0, -16, 50000000000000000LL}, {7, -2, -2, 7}, {15, -1, 0, 2},
        {std::numeric_limits<int64_t>::max(), 0, 1, 922337203685477581LL},
        {std::numeric_limits<int64_t>::min(), 0, 1, -922337203685477581LL},
    };
    for (const auto& c : cases) {
        FieldValue v;
        InitFieldValue(v, c.value, c.exponent, 1);
        RescaleValue(v, c.newExponent);
        EXPECT_EQ(v.value, c.expected) << c.value << " e" << int(c.exponent) << " -> e" << int(c.newExponent);
        EXPECT_EQ(v.exponent, c.newExponent);
        EXPECT_EQ(v.status, FS_VALID);
    }
}

// Sixteen decades were accepted above, but seventeen are refused with an overflow status, and
// value and exponent stay unchanged.
TEST(RescaleValue, SeventeenDecadesOrMoreIsAnOverflow)
{
    FieldValue v;
    InitFieldValue(v, 5, 0, 1);
    RescaleValue(v, -17);
    EXPECT_EQ(v.status, FS_OVERFLOW_ERROR);
    EXPECT_EQ(v.value, 5);
    EXPECT_EQ(v.exponent, 0);
}

// 10^12 × 10^10 = 10^22 exceeds the int64 range of about 9.22 × 10^18, so an overflow is reported
// instead of a wrapped value.
TEST(RescaleValue, AProductBeyondSixtyFourBitsIsAnOverflowNotAWrap)
{
    FieldValue v;
    InitFieldValue(v, 1000000000000LL, 0, 1);
    RescaleValue(v, -10);
    EXPECT_EQ(v.status, FS_OVERFLOW_ERROR);
    EXPECT_EQ(v.value, 1000000000000LL);
    EXPECT_EQ(v.exponent, 0);
}

TEST(RescaleValue, LeavesUnusableStatusesAlone)
{
    FieldValue v;
    InitFieldValue(v, 12345, -4, 1);
    v.status = FS_NOT_AVAILABLE;
    RescaleValue(v, -2);
    EXPECT_EQ(v.value, 12345);
    EXPECT_EQ(v.exponent, -4);
}

// Traces: 10 / 4 = 2.5 gives 3, -10 / 4 gives -3 and -9 / 4 = -2.25 gives -2. A denominator of 0
// behaves as 1. In the last case, 9223372036855 / 10^6 = 9223372.04 gives 9223372, which is
// multiplied by 36 with the exponent raised to 6.
TEST(MulDivValue, RoundsHalfAwayFromZero)
{
    struct Case {
        int64_t value;
        int32_t numerator;
        uint32_t denominator;
        int64_t expected;
        int8_t exponent;
    };
    const Case cases[] = {
        {10, 1, 4, 3, 0},
        {-10, 1, 4, -3, 0},
        {-9, 1, 4, -2, 0},
        {7, 3, 1, 21, 0},
        {7, 3, 0, 21, 0},
        {10, 1, 3, 3, 0},
        // Large magnitudes drop six decades first so the product stays in range.
        {9223372036855LL, 36, 1, 9223372 * 36, 6},
    };
    for (const auto& c : cases) {
        FieldValue v;
        InitFieldValue(v, c.value, 0, 1);
        MulDivValue(v, c.numerator, c.denominator);
        EXPECT_EQ(v.value, c.expected) << c.value << " * " << c.numerator << " / " << c.denominator;
        EXPECT_EQ(v.exponent, c.exponent);
        EXPECT_EQ(v.status, FS_VALID);
    }
}

// FS_USED is skipped, so the value keeps 10 instead of becoming 8.
TEST(MulDivValue, SkipsUsedAndWorseStatuses)
{
    FieldValue v;
    InitFieldValue(v, 10, 0, 1);
    v.status = FS_USED;
    MulDivValue(v, 3, 4);
    EXPECT_EQ(v.value, 10);
}

// 293.15 K minus 273.15 gives 20.00 at e-2. At e-1 the offset rescales to 2731.5, which rounds to
// 2732, giving 2931 - 2732 = 199.
TEST(SubtractScaledOffset, KelvinToCelsius)
{
    FieldValue v;
    InitFieldValue(v, 29315, -2, 1);
    SubtractScaledOffset(v, 27315, -2);
    EXPECT_EQ(v.value, 2000);
    EXPECT_EQ(v.exponent, -2);

    InitFieldValue(v, 2931, -1, 1);
    SubtractScaledOffset(v, 27315, -2);
    EXPECT_EQ(v.value, 2931 - 2732);
}

// Matching e-18 would scale the offset by 18 decades, beyond the 16 accepted above, so the value
// is marked as an overflow and left as it was.
TEST(SubtractScaledOffset, AnOffsetThatCannotBeScaledMarksTheValue)
{
    FieldValue v;
    InitFieldValue(v, 100, -18, 1);
    SubtractScaledOffset(v, 27315, 0);
    EXPECT_EQ(v.status, FS_OVERFLOW_ERROR);
    EXPECT_EQ(v.value, 100);
}

// Subtracting 27315 from int64 min + 5 would go below the minimum, so the status is set and the
// value is kept.
TEST(SubtractScaledOffset, ADifferenceBeyondSixtyFourBitsIsAnOverflowNotAWrap)
{
    constexpr int64_t kNearMin = std::numeric_limits<int64_t>::min() + 5;
    FieldValue v;
    InitFieldValue(v, kNearMin, -2, 1);
    SubtractScaledOffset(v, 27315, -2);
    EXPECT_EQ(v.status, FS_OVERFLOW_ERROR);
    EXPECT_EQ(v.value, kNearMin);
}

// Codes 0 through 16 have texts. Codes 17 and 99 above that range, and -1 below it, get the
// unknown text.
TEST(FieldStatusText, KnownAndUnknownCodes)
{
    EXPECT_STREQ(FieldStatusText(0), "Valid");
    EXPECT_STREQ(FieldStatusText(7), "Out of range");
    EXPECT_STREQ(FieldStatusText(16), "Access to the status flag was invalid");
    EXPECT_STREQ(FieldStatusText(17), "Unknown field status!!");
    EXPECT_STREQ(FieldStatusText(99), "Unknown field status!!");
    EXPECT_STREQ(FieldStatusText(-1), "Unknown field status!!");
}

TEST(IsValueUsable, OnlyValidAndDerived)
{
    FieldValue v;
    // Codes 0 through 17 are tried, and only 0 and 1 must count as usable.
    for (int s = 0; s <= 17; ++s) {
        v.status = static_cast<FieldStatus_e>(s);
        EXPECT_EQ(IsValueUsable(v), s <= 1) << s;
    }
}

}  // namespace
