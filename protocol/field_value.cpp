/*
 * Turns raw message bytes into FieldValue numbers and then scales them. ExtractBits and
 * ExtractBytes read little-endian fields and mark the reserved all-ones patterns with a status.
 * RescaleValue, MulDivValue and SubtractScaledOffset then adjust value and exponent, each skipping
 * a value whose status is already high enough and recording overflow in the status instead of
 * wrapping. Both division paths round through DivideRounded.
 */
#include "protocol/field_value.h"

#include "protocol/n2k_tables.h"

// Indexed by the power: PowersOfTen[n] is 10^n for n from 0 to 16, which is why RescaleValue
// treats an exponent gap of 17 or more as overflow.
const int64_t PowersOfTen[17] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
};

// Row 0 holds code 17 and is also what FindStatusText returns for any code it does not find; the
// lookup scans, so the order of the other rows does not matter.
const FieldStatusText_s FieldStatusTexts[18] = {
    {17, "Unknown field status!!"},
    {0, "Valid"},
    {1, "Derived"},
    {2, "Used"},
    {3, "VNS_UseAsValidTestValue"},
    {4, "Invalid"},
    {5, "Not Available"},
    {6, "Time Out"},
    {7, "Out of range"},
    {8, "Error"},
    {9, "Sign Error"},
    {10, "Overflow Error"},
    {11, "RESERVED"},
    {12, "N183 Units Incorrect"},
    {13, "N183 Units Missing"},
    {14, "VNS_UseAsValidDisplayValue"},
    {15, "No Data Yet"},
    {16, "Access to the status flag was invalid"},
};

namespace {

// value / divisor rounded half away from zero, without overflowing near the ends of the range.
int64_t DivideRounded(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    const int64_t remainder = value % divisor;
    // Doubling in unsigned arithmetic keeps 2*|remainder| from overflowing; every caller here
    // passes a positive divisor. Example: -15/10 gives quotient -1 and remainder -5, twice is 10
    // >= 10, so -2; 14/10 gives twice 8, so 1.
    const uint64_t twice = 2 * static_cast<uint64_t>(remainder < 0 ? -remainder : remainder);
    if (twice >= static_cast<uint64_t>(divisor))
        quotient += value > 0 ? 1 : -1;
    return quotient;
}

}  // namespace

void InitFieldValue(FieldValue& out, int64_t value, int8_t exponent, int8_t multiplier)
{
    out.value = value;
    out.exponent = exponent;
    out.multiplier = multiplier;
    out.status = FS_VALID;
}

void ExtractBits(FieldValue& out, unsigned bitCount, const uint8_t* data, size_t dataLength,
                 unsigned bitOffset, bool checkNotAvailable)
{
    out.value = 0;
    out.exponent = 0;
    out.multiplier = 0;
    out.status = FS_NOT_AVAILABLE;
    if (bitCount > 64)
        return;

    // Example: bitOffset 13 and bitCount 12 give shift 5, firstByte 1 and byteCount 3.
    const unsigned shift = bitOffset % 8;
    const size_t firstByte = bitOffset / 8;
    const size_t byteCount = (shift + bitCount + 7) / 8;  // up to 9 for a 64-bit field off a byte boundary
    if (!FitsInData(dataLength, firstByte, byteCount))
        return;

    uint64_t word = 0;
    for (size_t i = 0; i < byteCount && i < 8; ++i)
        word |= static_cast<uint64_t>(data[firstByte + i]) << (8 * i);
    word >>= shift;
    if (byteCount == 9)
        word |= static_cast<uint64_t>(data[firstByte + 8]) << (64 - shift);

    const uint64_t mask = bitCount == 0 ? 0 : ~uint64_t{0} >> (64 - bitCount);
    const uint64_t value = word & mask;
    out.value = static_cast<int64_t>(value);
    // Example with checkNotAvailable and 4 bits: 15 reads Not Available, 14 Out of range, 0 to 13
    // Valid; a zero-width field reads Not Available, since its value 0 equals its mask 0.
    if (!checkNotAvailable)
        out.status = FS_VALID;
    else if (value == mask)
        out.status = FS_NOT_AVAILABLE;
    else if (value == mask - 1)
        out.status = FS_OUT_OF_RANGE;
    else
        out.status = FS_VALID;
}

void ExtractBytes(FieldValue& out, const DataDictEntry_s* dd, const uint8_t* data, size_t dataLength,
                  int byteCount, unsigned bitOffset)
{
    out.status = FS_NOT_AVAILABLE;
    if (byteCount < 0 || byteCount > 8)
        return;

    out.exponent = dd->exponent;
    out.multiplier = dd->multiplier;
    const size_t firstByte = bitOffset / 8;
    if (!FitsInData(dataLength, firstByte, static_cast<size_t>(byteCount))) {
        out.value = 0;
        return;
    }

    uint64_t raw = 0;
    for (int i = 0; i < byteCount; ++i)
        raw |= static_cast<uint64_t>(data[firstByte + i]) << (8 * i);
    out.value = static_cast<int64_t>(raw);

    const bool isSigned =
        dd->basicKind < kBasicKindCount && BasicKindTable[dd->basicKind].kindClass == kKindClassSigned;
    uint64_t topByte = 0xFF;
    if (isSigned) {
        SignExtendBytes(out, byteCount);
        topByte = 0x7F;
    }

    // Every byte but the top one is all ones; the top byte is 0x7F for a signed field, so the
    // pattern stays the largest positive value. Example, 2 bytes unsigned: 0xFFFF Not Available,
    // 0xFFFE Out of range, 0xFFFD Reserved.
    uint64_t pattern = topByte;
    if (byteCount > 1) {
        const unsigned lowBits = 8 * static_cast<unsigned>(byteCount - 1);
        pattern = (topByte << lowBits) | (~uint64_t{0} >> (64 - lowBits));
    }
    const uint64_t value = static_cast<uint64_t>(out.value);
    if (value == pattern)
        out.status = FS_NOT_AVAILABLE;
    else if (value == pattern - 1)
        out.status = FS_OUT_OF_RANGE;
    else if (value == pattern - 2)
        out.status = FS_RESERVED;
    else
        out.status = FS_VALID;
}

void SignExtendBytes(FieldValue& value, int byteCount)
{
    // Eight bytes already fill the value, and zero or fewer have no sign bit. Example: 2 bytes
    // holding 0x8001 have bit 15 set, so the upper 48 bits are filled and the value becomes
    // -32767.
    if (byteCount <= 0 || byteCount >= 8)
        return;
    const uint64_t raw = static_cast<uint64_t>(value.value);
    const unsigned topBit = 8 * static_cast<unsigned>(byteCount) - 1;
    if ((raw >> topBit) & 1)
        value.value = static_cast<int64_t>(raw | (~uint64_t{0} << (topBit + 1)));
}

void RescaleValue(FieldValue& value, int8_t newExponent)
{
    // Only Valid, Derived and Used values are rescaled. Example: 12345 at exponent -3 moved to -1
    // gives d = -2 and 123; 123 at -1 moved to -3 gives d = 2 and 12300.
    if (value.status >= FS_VALID_TEST_VALUE)
        return;
    const int d = value.exponent - newExponent;
    if (d == 0)
        return;
    const int magnitude = d < 0 ? -d : d;
    if (magnitude >= 17) {
        value.status = FS_OVERFLOW_ERROR;
        return;
    }
    const int64_t p = PowersOfTen[magnitude];
    if (d > 0) {
        int64_t product = 0;
        if (__builtin_mul_overflow(value.value, p, &product)) {
            value.status = FS_OVERFLOW_ERROR;
            return;
        }
        value.value = product;
    } else {
        value.value = DivideRounded(value.value, p);
    }
    value.exponent = newExponent;
}

bool IsValueUsable(const FieldValue& value)
{
    return value.status == FS_VALID || value.status == FS_DERIVED;
}

void MulDivValue(FieldValue& value, int32_t numerator, uint32_t denominator)
{
    if (value.status >= FS_USED)
        return;
    if (numerator != 1) {
        constexpr int64_t kLimit = 9223372036854LL;
        // A large value is first divided by a million, truncating, and its exponent raised by six,
        // so the product with the numerator has more room before it overflows.
        if (value.value > kLimit || value.value < -kLimit) {
            value.value /= 1000000;
            value.exponent = static_cast<int8_t>(value.exponent + 6);
        }
        int64_t product = 0;
        if (__builtin_mul_overflow(value.value, static_cast<int64_t>(numerator), &product)) {
            value.status = FS_OVERFLOW_ERROR;
            return;
        }
        value.value = product;
    }
    if (denominator > 1)
        value.value = DivideRounded(value.value, static_cast<int64_t>(denominator));
}

void SubtractScaledOffset(FieldValue& value, uint32_t offset, int8_t offsetExponent)
{
    if (value.status >= FS_USED || offset == 0)
        return;
    // The offset is brought to the value's exponent first. Example: value 2731 at exponent -1
    // minus offset 27315 at exponent -2 rescales the offset to 2732, which gives -1.
    FieldValue scaled;
    InitFieldValue(scaled, offset, offsetExponent, 1);
    RescaleValue(scaled, value.exponent);
    if (scaled.status != FS_VALID) {
        // The offset cannot be expressed at the value's exponent: the difference would be wrong.
        value.status = scaled.status;
        return;
    }
    int64_t difference = 0;
    if (__builtin_sub_overflow(value.value, scaled.value, &difference)) {
        value.status = FS_OVERFLOW_ERROR;
        return;
    }
    value.value = difference;
}

const char* FindStatusText(const FieldStatusText_s* pairs, size_t count, int32_t code)
{
    for (size_t i = 0; i < count; ++i)
        if (pairs[i].code == code)
            return pairs[i].text;
    return pairs[0].text;
}

const char* FieldStatusText(int32_t code)
{
    return FindStatusText(FieldStatusTexts, 18, code);
}
