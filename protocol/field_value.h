// One decoded NMEA 2000 field value and the two extractors every field read goes through.
#pragma once

#include "zcomms_messages.h"

#include <cstddef>
#include <cstdint>

struct DataDictEntry_s;

enum FieldStatus_e : int32_t {
    FS_VALID = 0,
    FS_DERIVED = 1,
    FS_USED = 2,
    FS_VALID_TEST_VALUE = 3,
    FS_INVALID = 4,
    FS_NOT_AVAILABLE = 5,
    FS_TIME_OUT = 6,
    FS_OUT_OF_RANGE = 7,
    FS_ERROR = 8,
    FS_SIGN_ERROR = 9,
    FS_OVERFLOW_ERROR = 10,
    FS_RESERVED = 11,
    FS_N183_UNITS_INCORRECT = 12,
    FS_N183_UNITS_MISSING = 13,
    FS_VALID_DISPLAY_VALUE = 14,
    FS_NO_DATA_YET = 15,
    FS_STATUS_ACCESS_INVALID = 16,
};

// value x 10^exponent; the multiplier is applied when the number is shown.
struct FieldValue {
    int64_t value = 0;
    int8_t exponent = 0;
    int8_t multiplier = 0;
    FieldStatus_e status = FS_VALID;
};

struct FieldStatusText_s {
    int32_t code;
    const char* text;
};

// Size of the data buffer of one NMEA 2000 message; no field is ever read beyond it.
inline constexpr uint32_t kN2KDataCapacity = ZCOMMS_N2K_DATA_CAPACITY;

// The bytes of a message that may be read: its length, but never more than the buffer holds.
inline constexpr size_t N2KReadableLength(uint32_t length)
{
    return length < kN2KDataCapacity ? length : kN2KDataCapacity;
}

// Whether byteCount bytes from firstByte lie within the first dataLength bytes.
inline constexpr bool FitsInData(size_t dataLength, size_t firstByte, size_t byteCount)
{
    return firstByte <= dataLength && byteCount <= dataLength - firstByte;
}

extern const int64_t PowersOfTen[17];
extern const FieldStatusText_s FieldStatusTexts[18];

void InitFieldValue(FieldValue& out, int64_t value, int8_t exponent, int8_t multiplier);

// Little-endian bit field of bitCount bits at bitOffset. The field must lie within the first
// dataLength bytes and be at most 64 bits wide; otherwise the result is 0, "Not Available".
// With checkNotAvailable, all ones reads "Not Available" and all ones less one "Out of range".
void ExtractBits(FieldValue& out, unsigned bitCount, const uint8_t* data, size_t dataLength,
                 unsigned bitOffset, bool checkNotAvailable);

// Little-endian integer of byteCount bytes at bitOffset / 8, signed when the row's kind is.
// A byte count outside 0..8 gives "Not Available" and leaves the value as it was; a field that
// reaches past dataLength gives 0, "Not Available".
void ExtractBytes(FieldValue& out, const DataDictEntry_s* dd, const uint8_t* data, size_t dataLength,
                  int byteCount, unsigned bitOffset);

void SignExtendBytes(FieldValue& value, int byteCount);
void RescaleValue(FieldValue& value, int8_t newExponent);
bool IsValueUsable(const FieldValue& value);
void MulDivValue(FieldValue& value, int32_t numerator, uint32_t denominator);
void SubtractScaledOffset(FieldValue& value, uint32_t offset, int8_t offsetExponent);

const char* FieldStatusText(int32_t code);
const char* FindStatusText(const FieldStatusText_s* pairs, size_t count, int32_t code);
