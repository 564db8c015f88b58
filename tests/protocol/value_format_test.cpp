/*
 * Tests the turning of decoded field values into text. A FieldValue is a scaled integer: value
 * times ten to the exponent, then multiplied by a positive multiplier or divided by a negative
 * one. NumberText prints that number with its own or a chosen count of decimals. FormatFieldValue
 * adds the unit, or a layout such as a date, clock time, latitude or Kelvin with Celsius,
 * depending on the DataDictionary row it is given. The same file also checks the converters and
 * part splitters on their own, and the growing printf buffer SafeFormat.
 */
#include "protocol/n2k_tables.h"
#include "protocol/safe_format.h"
#include "protocol/value_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Builds a FieldValue from its parts. The defaults (exponent 0, multiplier 1, valid) leave the
// integer as it is, so Value(12345, -2) stands for 123.45.
FieldValue Value(int64_t value, int8_t exponent = 0, int8_t multiplier = 1, FieldStatus_e status = FS_VALID)
{
    FieldValue v;
    v.value = value;
    v.exponent = exponent;
    v.multiplier = multiplier;
    v.status = status;
    return v;
}

// Indexes DataDictionary directly, so the caller must pass an index below kDataDictCount.
const DataDictEntry_s* Row(unsigned index)
{
    return &DataDictionary[index];
}

// ---- NumberText

struct NumberCase {
    const char* name;
    FieldValue value;
    // A value of -1 keeps the value's own exponent. Any other value rounds to that many decimals,
    // as the cases below expect.
    int8_t decimals;
    const char* text;
};

// GoogleTest calls this to print a failing parameter, so a failure shows the case name.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, PrintsTheDecimalText)
{
    EXPECT_EQ(NumberText(GetParam().value, GetParam().decimals), GetParam().text);
}

// The most negative int64 has no positive counterpart, so these cases check that the sign and
// digits come out without negating the value.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Worked cases. Value(12345, -3) rounded to 2 decimals is 12.345, which becomes 12.35, and the
// negative mirrors it. Multiplier -32 divides: 0.100 / 32 = 0.003125, truncated to the stored
// three decimals as 0.003. Multiplier 36 gives 3 * 36 = 108. A zero at exponent 2 keeps its three
// digits. Asking for 17 extra decades falls back to the own exponent. The lambda names each
// instance after its case, so names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    ::testing::Values(NumberCase{"two_decimals_as_stored", Value(12345, -2), -1, "123.45"},
                      NumberCase{"leading_zeros_before_the_point", Value(5, -3), -1, "0.005"},
                      NumberCase{"negative_small_value", Value(-5, -3), -1, "-0.005"},
                      NumberCase{"positive_exponent_appends_zeros", Value(12, 2), -1, "1200"},
                      NumberCase{"zero_at_positive_exponent_keeps_its_zeros", Value(0, 2), -1, "000"},
                      NumberCase{"dividing_multiplier_truncates", Value(100, -3, -32), -1, "0.003"},
                      NumberCase{"multiplying_multiplier", Value(3, 0, 36), -1, "108"},
                      NumberCase{"rounded_to_two_decimals", Value(12345, -3), 2, "12.35"},
                      NumberCase{"negative_rounded_away_from_zero", Value(-12345, -3), 2, "-12.35"},
                      NumberCase{"zero_with_two_decimals", Value(0, -2), 2, "0.00"},
                      NumberCase{"more_decimals_than_stored", Value(7, 0), 3, "7.000"},
                      NumberCase{"rescale_of_17_decades_keeps_the_own_exponent", Value(5, 0), 17, "5"},
                      NumberCase{"most_negative_value_has_one_sign", Value(kMin, 0), -1, "-9223372036854775808"},
                      NumberCase{"most_negative_value_with_decimals", Value(kMin, -2), -1, "-92233720368547758.08"},
                      NumberCase{"most_negative_value_rescaled_up_does_not_overflow", Value(kMin, 0), 2,
                                 "-9223372036854775808.00"},
                      NumberCase{"largest_value_times_multiplier_does_not_overflow",
                                 Value(std::numeric_limits<int64_t>::max(), 0, 100), -1, "922337203685477580700"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- FormatFieldValue by unit and row

struct FormatCase {
    const char* name;
    FieldValue value;
    // Index into DataDictionary; its unit decides the layout.
    unsigned row;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatFieldValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFieldValueTest, FormatsByTheRowsUnit)
{
    // Passes true so unit names are shown; the test WithoutUnitsShownLeavesTheUnitNamesOut checks
    // false.
    EXPECT_EQ(FormatFieldValue(GetParam().value, Row(GetParam().row), true), GetParam().text);
}

// Each constant is a DataDictionary index picked for its unit. For latitude, 515020576e-7 is
// 51.5020576 degrees; 0.5020576 * 60 gives 30.123456 minutes.
constexpr unsigned kRowLatitude = 22;
constexpr unsigned kRowLongitude = 23;
constexpr unsigned kRowTimeToGo = 34;
// A date value counts days from 1 January 1970. 59 is 31 + 28 days, so 1 March 1970. 789 is 730
// for 1970 and 1971, plus 31, plus 28, so 29 February 1972.
constexpr unsigned kRowDate = 39;
// Celsius is Kelvin minus 273.15, so 293.15 becomes 20.00.
constexpr unsigned kRowTemperature = 43;
// Knots are metres per second times 3600 / 1852: 5.14 m/s becomes 9.9915, shown as 9.99.
constexpr unsigned kRowSpeed = 44;
constexpr unsigned kRowGenericPressure = 49;
constexpr unsigned kRowGenericCounter = 6;
// Formatting row 116 with value 1 gives the same enumeration text that EnumValueText gives for
// number 117.
constexpr unsigned kRowDirectionReference = 116;
// 1.5708 rad * 180 / pi is 90.0002, shown as 90.000 degrees.
constexpr unsigned kRowHeading = 117;
constexpr unsigned kRowVoyage = 119;
constexpr unsigned kRowTemperatureHigh = 129;
constexpr unsigned kRowRateOfTurn = 149;
// 452967890e-4 s is 45296.789 s, which is 12 h, 34 min and 56.789 s.
constexpr unsigned kRowTimeOfDay = 157;
// 51.999999999999999 degrees leaves 59.99999999999994 minutes, which rounds to 60.000000 at six
// decimals and carries into 52 degrees 00.000000.
constexpr unsigned kRowLatitudeExtended = 201;
constexpr unsigned kRowSpeedTenths = 213;
// 200e-3 s times multiplier 5 is exactly 1 s.
constexpr unsigned kRowShortTime = 232;
constexpr unsigned kRowLatitudeSeconds = 233;
constexpr unsigned kRowVoltageAc = 256;

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFieldValueTest,
    ::testing::Values(
        FormatCase{"latitude_north", Value(515020576, -7), kRowLatitude, "51\xB0 30.123456' N (51.5020576\xB0)"},
        FormatCase{"latitude_south", Value(-339000000, -7), kRowLatitude, "33\xB0 54.000000' S (-33.9000000\xB0)"},
        FormatCase{"longitude_west_three_digit_degrees", Value(-1234567890, -7), kRowLongitude,
                   "123\xB0 27.407340' W (-123.4567890\xB0)"},
        FormatCase{"extended_latitude_just_below_a_minute_carries_into_the_degrees",
                   Value(519999999999999990, -16), kRowLatitudeExtended,
                   "52\xB0 00.000000' N (51.9999999999999990\xB0)"},
        FormatCase{"date_day_month_year", Value(16020), kRowDate, "11/11/2013"},
        FormatCase{"date_epoch", Value(0), kRowDate, "01/01/1970"},
        FormatCase{"date_first_of_march_1970", Value(59), kRowDate, "01/03/1970"},
        FormatCase{"date_leap_day", Value(789), kRowDate, "29/02/1972"},
        FormatCase{"date_after_leap_day", Value(790), kRowDate, "01/03/1972"},
        FormatCase{"kelvin_with_celsius", Value(29315, -2), kRowTemperature, "293.15 Kelvin (20.00 Degrees C)"},
        FormatCase{"kelvin_zero", Value(0, -2), kRowTemperature, "0.00 Kelvin (-273.15 Degrees C)"},
        FormatCase{"kelvin_in_tenths_keeps_the_hundredths_of_celsius", Value(3731, -1), kRowTemperatureHigh,
                   "373.1 Kelvin (99.95 Degrees C)"},
        FormatCase{"voyage_distance_with_nautical_miles", Value(1852), kRowVoyage, "1852 Metre (1.000 NM)"},
        FormatCase{"other_metre_rows_take_the_plural", Value(150, -2), 108, "1.50 Metres"},
        FormatCase{"speed_with_knots", Value(514, -2), kRowSpeed, "5.14 Metre Per Second (9.99 Knots)"},
        FormatCase{"speed_in_tenths_keeps_the_hundredths_of_knots", Value(51, -1), kRowSpeedTenths,
                   "5.1 Metre Per Second (9.91 Knots)"},
        FormatCase{"radians_with_degrees", Value(15708, -4), kRowHeading, "1.5708 Radians (90.000 Degrees)"},
        FormatCase{"rate_of_turn_divides_after_rounding", Value(3200, -3, -32), kRowRateOfTurn,
                   "0.100 Radians per Second (5.729 Degrees)"},
        FormatCase{"time_of_day_with_milliseconds", Value(452967890, -4), kRowTimeOfDay, "12:34:56.789"},
        FormatCase{"time_of_day_without_milliseconds", Value(452960000, -4), kRowTimeOfDay, "12:34:56"},
        FormatCase{"time_row_with_multiplier_applies_it", Value(200, -3, 5), kRowShortTime, "00:00:01"},
        FormatCase{"negative_time_to_go_shows_a_sign", Value(-61500, -3), kRowTimeToGo, "-00:01:01.500"},
        FormatCase{"negative_time_below_a_millisecond_shows_no_sign", Value(-0, -3), kRowTimeToGo, "00:00:00"},
        FormatCase{"most_negative_time", Value(kMin, -3), kRowTimeToGo, "-2562047788015:12:55.808"},
        FormatCase{"default_plural_unit", Value(1250, -2), kRowVoltageAc, "12.50 Volts"},
        FormatCase{"default_positive_exponent_with_unit", Value(1013, 2), kRowGenericPressure, "101300 Pascals"},
        FormatCase{"enumeration_text_by_dd_number", Value(1), kRowDirectionReference,
                   "1 (Direction Reference Magnetic)"},
        FormatCase{"enumeration_null", Value(3), kRowDirectionReference, "3 (Null)"},
        FormatCase{"no_unit_and_no_enumeration", Value(42), kRowGenericCounter, "42"},
        FormatCase{"seconds_of_arc_rows_fall_to_the_default", Value(-150, -5), kRowLatitudeSeconds,
                   "-0.00150 Seconds"},
        FormatCase{"status_used_is_formatted", Value(42, 0, 1, FS_USED), kRowGenericCounter, "42"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatFieldValue, StatusOtherThanValidOrUsedShowsOnlyTheStatusTextForEveryUnit)
{
    const struct {
        FieldStatus_e status;
        const char* text;
    } statuses[] = {{FS_NOT_AVAILABLE, "Not Available"}, {FS_OUT_OF_RANGE, "Out of range"},
                    {FS_RESERVED, "RESERVED"},           {FS_DERIVED, "Derived"},
                    {FS_OVERFLOW_ERROR, "Overflow Error"}};
    // Runs every row against the five statuses that are neither valid nor used. Each must give
    // only its status text, whatever the unit.
    for (unsigned row = 0; row < kDataDictCount; ++row)
        for (const auto& s : statuses)
            EXPECT_EQ(FormatFieldValue(Value(1, -2, 1, s.status), Row(row), true), s.text) << "row " << row;
}

TEST(FormatFieldValue, WithoutUnitsShownLeavesTheUnitNamesOut)
{
    // Without units the converted forms in parentheses stay, and so do their own unit words such
    // as Degrees C.
    EXPECT_EQ(FormatFieldValue(Value(1250, -2), Row(kRowVoltageAc), false), "12.50");
    EXPECT_EQ(FormatFieldValue(Value(29315, -2), Row(kRowTemperature), false), "293.15 (20.00 Degrees C)");
    EXPECT_EQ(FormatFieldValue(Value(15708, -4), Row(kRowHeading), false), "1.5708 (90.000 Degrees)");
}

// ---- the converted forms on their own

TEST(ValueConversions, WorkedExamples)
{
    EXPECT_EQ(KelvinAsCelsiusText(Value(27315, -2)), "0.00");
    EXPECT_EQ(KelvinAsCelsiusText(Value(0, -2)), "-273.15");
    // 10 m/s * 3600 / 1852 is 19.438 knots, shown as 19.44.
    EXPECT_EQ(SpeedAsKnotsText(Value(1000, -2)), "19.44");
    EXPECT_EQ(DistanceAsNauticalMilesText(Value(1852)), "1.000");
    EXPECT_EQ(DegreesText(Value(-339000000, -7)), "-33.9000000\xB0");
    EXPECT_EQ(LatitudeText(Value(-339000000, -7)), "33\xB0 54.000000' S");
    // 0.2093 degrees * 60 is 12.558 minutes; a positive longitude is east.
    EXPECT_EQ(LongitudeText(Value(1512093000, -7)), "151\xB0 12.558000' E");
    EXPECT_EQ(RadiansAsDegreesText(Value(15708, -4), nullptr, true), "1.5708 (90.000 Degrees)");
    EXPECT_EQ(TimeOfDayText(Value(45296789, -3)), "12:34:56.789");
    EXPECT_EQ(TimeOfDayText(Value(45296000, -3)), "12:34:56");
    // 360000000 s is 100000 hours; the hours are not wrapped at 24.
    EXPECT_EQ(TimeOfDayText(Value(360000000, 0)), "100000:00:00");
}

TEST(ValueConversions, ConversionThatOverflowsShowsItsStatus)
{
    // Both results are expected to be the status text rather than wrapped digits.
    EXPECT_EQ(KelvinAsCelsiusText(Value(std::numeric_limits<int64_t>::max(), 0)), "Overflow Error");
    EXPECT_EQ(TimeOfDayText(Value(1, 12)), "Overflow Error");
}

TEST(ValueParts, DayNumberToDateSplitsDayMonthAndFullYear)
{
    const DateParts d = DayNumberToDate(Value(16020));
    EXPECT_EQ(d.day, 11u);
    EXPECT_EQ(d.month, 11u);
    EXPECT_EQ(d.year, 2013u);
    const DateParts last = DayNumberToDate(Value(47481));  // 31 December 2099
    EXPECT_EQ(last.day, 31u);
    EXPECT_EQ(last.month, 12u);
    EXPECT_EQ(last.year, 2099u);
}

TEST(ValueParts, SplitTimeOfDayGivesMicroseconds)
{
    // 452967891e-4 s leaves 0.7891 s after 12:34:56, which is 789100 microseconds.
    const TimeOfDayParts t = SplitTimeOfDay(Value(452967891, -4));
    EXPECT_FALSE(t.negative);
    EXPECT_EQ(t.hours, 12u);
    EXPECT_EQ(t.minutes, 34u);
    EXPECT_EQ(t.seconds, 56u);
    EXPECT_EQ(t.microseconds, 789100u);
}

TEST(ValueParts, LatitudePartsSplitDegreesMinutesAndSeconds)
{
    // 33.915 degrees leaves 0.915 * 60 = 54.9 minutes, and 0.9 * 60 = 54 seconds; the negative
    // sign gives S.
    const AngleParts p = LatitudeParts(Value(-339150000, -7));  // 33° 54' 54" S
    EXPECT_EQ(p.hemisphere, 'S');
    EXPECT_EQ(p.wholeDegrees, 33u);
    EXPECT_EQ(p.wholeMinutes, 54u);
    EXPECT_NEAR(static_cast<double>(p.minutes), 54.9, 1e-9);
    EXPECT_NEAR(static_cast<double>(p.seconds), 54.0, 1e-7);
    EXPECT_EQ(LongitudeParts(Value(1, -7)).hemisphere, 'E');
    EXPECT_EQ(LongitudeParts(Value(-1, -7)).hemisphere, 'W');
}

TEST(ValueTexts, EnumerationTextOnlyForUsableValuesAndFullWidth)
{
    EXPECT_EQ(EnumValueText(117, Value(1)), "Direction Reference Magnetic");
    // A value that is not usable, the value 257 and number 118 are all expected to give empty
    // text.
    EXPECT_EQ(EnumValueText(117, Value(1, 0, 1, FS_NOT_AVAILABLE)), "");
    EXPECT_EQ(EnumValueText(117, Value(257)), "");
    EXPECT_EQ(EnumValueText(118, Value(1)), "");
}

TEST(ValueTexts, UnitNames)
{
    EXPECT_EQ(UnitNameText(Row(kRowSpeed)), "Metre Per Second");
    EXPECT_EQ(UnitNameText(nullptr), "");
    std::string text = "5";
    // AppendUnitName adds a space and the name only when units are shown and the row has a unit
    // name; the two later calls leave the text alone.
    AppendUnitName(Row(kRowSpeed), text, true);
    EXPECT_EQ(text, "5 Metre Per Second");
    AppendUnitName(Row(kRowSpeed), text, false);
    AppendUnitName(Row(kRowGenericCounter), text, true);
    EXPECT_EQ(text, "5 Metre Per Second");
}

TEST(ValueTexts, AsciiFieldTextStopsAtTheFirstByteAbove127AndKeepsZeros)
{
    const uint8_t bytes[] = {'A', 'B', 0xFF, 'C'};
    EXPECT_EQ(AsciiFieldText(bytes, 4), "AB");
    const uint8_t withZero[] = {'A', 0, 'B', 0x80};
    // The length is given explicitly because a plain literal would end at the embedded zero.
    EXPECT_EQ(AsciiFieldText(withZero, 4), std::string("A\0B", 3));
    EXPECT_EQ(AsciiFieldText(bytes, 0), "");
}

TEST(ValueTexts, FloatFieldTextReadsLittleEndianSingleAndDoublePrecision)
{
    // These bytes read little-endian are the single-precision 0.5.
    const uint8_t half[] = {0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(FloatFieldText(half, 4, Row(109), true), "0.5 Radians");
    EXPECT_EQ(FloatFieldText(half, 4, Row(109), false), "0.5");
    const uint8_t allOnes[] = {0xFF, 0xFF, 0xFF, 0xFF};
    // All ones is a NaN, and the next bytes are infinity; both are expected to read as Not
    // Available.
    EXPECT_EQ(FloatFieldText(allOnes, 4, Row(110), true), "Not Available");
    const uint8_t infinity[] = {0x00, 0x00, 0x80, 0x7F};
    EXPECT_EQ(FloatFieldText(infinity, 4, Row(110), true), "Not Available");
    double d = -6378137.125;
    uint8_t bytes[8];
    // Copies the host double's bytes, which match the bus order on a little-endian host.
    std::memcpy(bytes, &d, 8);
    EXPECT_EQ(FloatFieldText(bytes, 8, Row(110), true), "-6378137.125");
}

// ---- SafeFormat

TEST(SafeFormat, FreshObjectIsEmpty)
{
    SafeFormat f;
    EXPECT_STREQ(f.Get(), "");
    EXPECT_EQ(f.Length(), 0u);
}

TEST(SafeFormat, AppendFormatOnAFreshObjectAppends)
{
    SafeFormat f;
    f.AppendFormat("%d", 1);
    EXPECT_STREQ(f.AppendFormat("%d", 23), "123");
    EXPECT_STREQ(f.Get(), "123");
    // The length counts the terminating zero: three characters plus one.
    EXPECT_EQ(f.Length(), 4u);
}

TEST(SafeFormat, FormatReplacesTheContents)
{
    SafeFormat f;
    f.Format("%s and more text than before", "long");
    EXPECT_STREQ(f.Format("%u", 7u), "7");
    EXPECT_EQ(f.Length(), 2u);
    EXPECT_STREQ(f.AppendFormat("-%s", "x"), "7-x");
}

TEST(SafeFormat, TableTextWithPercentIsPrintedAsAnArgument)
{
    SafeFormat f;
    // The table text contains a percent sign and is passed as an argument, so it is printed
    // literally and not read as a format.
    EXPECT_STREQ(f.Format("Name: %s ", DataDictionary[259].name), "Name: Generic Absolute Percentage 0-252% ");
}

TEST(SafeFormat, GrowsForLongTexts)
{
    SafeFormat f;
    const std::string longText(5000, 'x');
    f.Format("%s", "a");
    EXPECT_EQ(std::string(f.AppendFormat("%s", longText.c_str())), "a" + longText);
    // That is 1 + 5000 characters plus the terminating zero.
    EXPECT_EQ(f.Length(), 5002u);
}

TEST(SafeFormat, ReserveKeepsTheContents)
{
    SafeFormat f;
    f.Format("%s", "abc");
    f.Reserve(1000);
    EXPECT_STREQ(f.Get(), "abc");
    // Reserving less than the current text needs must not cut it.
    f.Reserve(2);
    EXPECT_STREQ(f.AppendFormat("%c", 'd'), "abcd");
}

TEST(SafeFormat, ReserveOfTheLargestCountWhenEmptyDoesNotWrapToAZeroByteBlock)
{
    SafeFormat f;
    // A count of UINT32_MAX plus one for the terminator would be zero in 32 bits; the object must
    // still stay empty and usable.
    f.Reserve(UINT32_MAX);
    EXPECT_STREQ(f.Get(), "");
    EXPECT_EQ(f.Length(), 0u);
    EXPECT_STREQ(f.AppendFormat("%d", 7), "7");
    EXPECT_EQ(f.Length(), 2u);
}

}  // namespace
