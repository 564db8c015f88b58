// Turns field values into the texts of decoded field lines: numbers with their decimals and
// units, and the converted forms (positions, angles in degrees, Celsius, knots, nautical miles,
// dates, times). Texts are 8-bit Windows-1252; the degree sign is the byte 0xB0. Nothing here
// depends on the C locale.
#pragma once

#include "protocol/field_value.h"

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>

struct DataDictEntry_s;

struct DateParts {
    unsigned day;
    unsigned month;
    unsigned year;  // full year
};

struct TimeOfDayParts {
    bool negative;      // the time is shown with a leading "-" (a time to go)
    bool overflow;      // the value cannot be expressed in microseconds
    uint64_t hours;     // not limited to 23: run times and intervals use the same form
    unsigned minutes;
    unsigned seconds;
    unsigned microseconds;
};

struct AngleParts {
    char hemisphere;  // 'N' or 'S'; 'E' or 'W'
    unsigned wholeDegrees;
    unsigned wholeMinutes;
    long double seconds;
    long double minutes;  // with fraction
};

// Appends the decimal digits of value, after a "-" when it is negative.
template <std::integral T>
void AppendDecimal(std::string& text, T value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

// The text after " = " on a field line: the status text when the value is not valid ("Valid" or
// "Used"), otherwise the value in the form its row's unit calls for.
std::string FormatFieldValue(const FieldValue& value, const DataDictEntry_s* row, bool showUnits);
// The same text appended to an existing one.
void AppendFormattedFieldValue(std::string& text, const FieldValue& value, const DataDictEntry_s* row, bool showUnits);

// Decimal text of value x 10^exponent with its multiplier applied. With decimals 0 or more the
// value is first rounded (half away from zero) to that many decimals; negative keeps it as stored.
std::string NumberText(const FieldValue& value, int8_t decimals);

std::string DateText(const FieldValue& days);
std::string TimeOfDayText(const FieldValue& value);
std::string DegreesText(const FieldValue& value);
std::string LatitudeText(const FieldValue& value);
std::string LongitudeText(const FieldValue& value);
std::string KelvinAsCelsiusText(const FieldValue& kelvin);
std::string SpeedAsKnotsText(const FieldValue& metresPerSecond);
std::string DistanceAsNauticalMilesText(const FieldValue& metres);
std::string RadiansAsDegreesText(const FieldValue& radians, const DataDictEntry_s* row, bool showUnits);

// Days since 1 January 1970; every fourth year is a leap year, which holds from 1901 to 2099.
DateParts DayNumberToDate(const FieldValue& days);
// Applies the exponent and the multiplier; a negative value is split by its magnitude.
TimeOfDayParts SplitTimeOfDay(FieldValue value);
AngleParts LatitudeParts(const FieldValue& value);
AngleParts LongitudeParts(const FieldValue& value);

// The enumeration text of a usable value, or an empty text.
std::string EnumValueText(uint32_t ddNumber, const FieldValue& value);
// The row's singular unit name; empty for a null row.
std::string UnitNameText(const DataDictEntry_s* row);
// Appends " " and the singular unit name when units are shown and the row has one.
void AppendUnitName(const DataDictEntry_s* row, std::string& text, bool showUnits);

// The bytes up to the first one of value 0x80 or above. Zero bytes are kept: a caller that shows
// the text cuts it at its first zero byte.
std::string AsciiFieldText(const uint8_t* bytes, unsigned count);

// A floating-point field (single or double precision, little-endian): the number with up to 7
// (single) or 15 (double) significant digits and the row's plural unit name; "Not Available" for
// a NaN or an infinity.
std::string FloatFieldText(const uint8_t* bytes, unsigned byteCount, const DataDictEntry_s* row, bool showUnits);
