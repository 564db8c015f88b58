/*
 * Turns decoded NMEA 2000 field values into display text. AppendFieldValue picks a presentation
 * from the data-dictionary row's unit code: positions, dates, kelvin with Celsius, speeds with
 * knots, voyage distance with nautical miles, radians with degrees, seconds as a time of day, and
 * otherwise a number with its unit and any enumeration text. Exact numbers come from 128-bit
 * integer arithmetic on the value, its decimal exponent and its multiplier, while angles use long
 * double. Each public ...Text function runs one Append helper through Built to return a new
 * string.
 */
#include "protocol/value_format.h"

#include "protocol/n2k_tables.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using u128 = unsigned __int128;

constexpr uint32_t kUnitDegree = 2;
constexpr uint32_t kUnitDate = 4;
constexpr uint32_t kUnitKelvin = 7;
constexpr uint32_t kUnitMetre = 8;
constexpr uint32_t kUnitMetrePerSecond = 11;
constexpr uint32_t kUnitRadian = 20;
constexpr uint32_t kUnitRadianPerSecond = 21;
constexpr uint32_t kUnitSecond = 23;

constexpr const char kDegreeSign[] = "\xB0";

// Exact up to 10^38, the largest power of ten in 128 bits; callers stay at 16 (AppendNumber) or 30
// (SplitTimeOfDay) decades.
u128 PowerOfTen(int decades)
{
    u128 p = 1;
    for (int i = 0; i < decades; ++i)
        p *= 10;
    return p;
}

// Values above 64 bits are printed right to left here; 40 characters cover the 39 digits of the
// largest 128-bit value.
void AppendDigits(std::string& out, u128 value)
{
    if (value <= UINT64_MAX) {
        AppendDecimal(out, static_cast<uint64_t>(value));
        return;
    }
    char digits[40];
    char* p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + static_cast<unsigned>(value % 10));
        value /= 10;
    } while (value != 0);
    out.append(p, digits + sizeof digits);
}

// Unsigned decimal with at least `width` digits.
void AppendPadded(std::string& out, uint64_t value, unsigned width)
{
    // The 24-character buffer holds any 64-bit value; callers pass widths of 2 to 6.
    char digits[24];
    char* p = digits + sizeof digits;
    unsigned n = 0;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
        ++n;
    } while (value != 0 || n < width);
    out.append(p, digits + sizeof digits);
}

uint64_t Magnitude(int64_t value)
{
    // The subtraction is done unsigned, so INT64_MIN yields 2^63 with no signed overflow.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

void AppendNumber(std::string& out, const FieldValue& v, int8_t decimals)
{
    // The magnitude works in 128 bits, so neither the most negative value, nor a rescale by up
    // to 16 decades, nor the multiplier can overflow.
    const bool negative = v.value < 0;
    u128 magnitude = Magnitude(v.value);
    int exponent = v.exponent;

    // A decimals of -1 keeps the value's own exponent. Otherwise the value is moved to exactly
    // that many decimals: 2934 at exponent -1 with 2 decimals becomes 29340 at -2, printed
    // "293.40", and 12345 at -4 with 2 decimals rounds half up to (12345 + 50) / 100 = 123,
    // printed "1.23". A gap of 17 or more decades is left unscaled.
    if (decimals >= 0 && v.status < FS_VALID_TEST_VALUE) {
        const int target = -decimals;
        const int d = exponent - target;
        if (d != 0 && d > -17 && d < 17) {
            if (d > 0) {
                magnitude *= PowerOfTen(d);
            } else {
                const u128 p = PowerOfTen(-d);
                magnitude = (magnitude + p / 2) / p;
            }
            exponent = target;
        }
    }
    // The multiplier is applied after the rescale, and division truncates: 7 with multiplier -2
    // gives 3.
    if (v.multiplier > 1)
        magnitude *= static_cast<unsigned>(v.multiplier);
    else if (v.multiplier < -1)
        magnitude /= static_cast<unsigned>(-v.multiplier);

    if (negative)
        out.push_back('-');
    const size_t digitsStart = out.size();
    AppendDigits(out, magnitude);
    // For a fraction, leading zeros give at least one digit before the point: magnitude 5 at
    // exponent -3 becomes "0005", then "0.005". They go after the minus sign, which precedes
    // digitsStart.
    if (exponent > 0) {
        out.append(static_cast<size_t>(exponent), '0');
    } else if (exponent < 0) {
        const size_t fraction = static_cast<size_t>(-exponent);
        const size_t digits = out.size() - digitsStart;
        if (digits <= fraction)
            out.insert(digitsStart, fraction + 1 - digits, '0');
        out.insert(out.size() - fraction, 1, '.');
    }
}

const char* UnitSingular(const DataDictEntry_s* row)
{
    return row && row->unitSingular ? row->unitSingular : "";
}

const char* UnitPlural(const DataDictEntry_s* row)
{
    return row && row->unitPlural ? row->unitPlural : "";
}

void AppendPluralUnit(std::string& out, const DataDictEntry_s* row, bool showUnits)
{
    // The singular name decides whether any unit is shown, even when the plural one is appended.
    if (showUnits && *UnitSingular(row) != '\0') {
        out.push_back(' ');
        out.append(UnitPlural(row));
    }
}

void AppendSingularUnit(std::string& out, const DataDictEntry_s* row, bool showUnits)
{
    if (showUnits && *UnitSingular(row) != '\0') {
        out.push_back(' ');
        out.append(UnitSingular(row));
    }
}

// A conversion that left the value unusable (an overflow) shows its status in place of a number.
void AppendConverted(std::string& out, const FieldValue& converted, int8_t decimals)
{
    if (IsValueUsable(converted) || converted.status == FS_USED)
        AppendNumber(out, converted, decimals);
    else
        out.append(FieldStatusText(converted.status));
}

// Conversions shown with a fixed number of decimals start from at least that precision, so that
// a coarse value (a tenth of a kelvin) is not rounded twice.
void RefineTo(FieldValue& v, int8_t decimals)
{
    // Only a coarser value is refined, e.g. exponent -1 moves to -2 for two decimals; a finer one
    // keeps its exponent and is rounded once, by AppendNumber.
    if (v.exponent > -decimals)
        RescaleValue(v, static_cast<int8_t>(-decimals));
}

void AppendKelvinAsCelsius(std::string& out, const FieldValue& kelvin)
{
    FieldValue c = kelvin;
    RefineTo(c, 2);
    // 27315 at exponent -2 is the 273.15 between kelvin and Celsius.
    SubtractScaledOffset(c, 27315, -2);
    AppendConverted(out, c, 2);
}

void AppendSpeedAsKnots(std::string& out, const FieldValue& speed)
{
    FieldValue k = speed;
    RefineTo(k, 2);
    // A knot is 1852 / 3600 = 463 / 900 metres per second, hence times 900 / 463.
    MulDivValue(k, 900, 463);
    AppendConverted(out, k, 2);
}

void AppendDistanceAsNauticalMiles(std::string& out, const FieldValue& metres)
{
    FieldValue nm = metres;
    // Lowering the exponent by 3 and then multiplying by 1000 keeps the same quantity with three
    // more decimal digits in the integer, so the division by 1852 metres per nautical mile does
    // not cut them off.
    nm.exponent = static_cast<int8_t>(nm.exponent - 3);
    MulDivValue(nm, 1000, 1852);
    AppendConverted(out, nm, 3);
}

void AppendRadiansAsDegrees(std::string& out, const FieldValue& radians, const DataDictEntry_s* row,
                            bool showUnits)
{
    AppendNumber(out, radians, -1);
    AppendPluralUnit(out, row, showUnits);
    FieldValue degrees = radians;
    // 4068 / 71 is about 57.2958, the number of degrees in a radian.
    MulDivValue(degrees, 4068, 71);
    out.append(" (");
    AppendConverted(out, degrees, 3);
    out.append(" Degrees)");
}

void AppendDate(std::string& out, const FieldValue& days)
{
    const DateParts d = DayNumberToDate(days);
    AppendPadded(out, d.day, 2);
    out.push_back('/');
    AppendPadded(out, d.month, 2);
    out.push_back('/');
    // Width 2 is only a minimum, so a four-digit year prints in full, e.g. 01/03/1970.
    AppendPadded(out, d.year, 2);
}

void AppendTimeOfDay(std::string& out, const FieldValue& value)
{
    const TimeOfDayParts t = SplitTimeOfDay(value);
    if (t.overflow) {
        out.append(FieldStatusText(FS_OVERFLOW_ERROR));
        return;
    }
    if (t.negative)
        out.push_back('-');
    AppendPadded(out, t.hours, 2);
    out.push_back(':');
    AppendPadded(out, t.minutes, 2);
    out.push_back(':');
    AppendPadded(out, t.seconds, 2);
    // Sub-millisecond digits are dropped, and the fraction appears only when at least 1 ms
    // remains.
    const unsigned milliseconds = t.microseconds / 1000;
    if (milliseconds != 0) {
        out.push_back('.');
        AppendPadded(out, milliseconds, 3);
    }
}

void AppendDegrees(std::string& out, const FieldValue& value)
{
    AppendNumber(out, value, -1);
    out.append(kDegreeSign);
}

// "DD° MM.mmmmmm' H". The minutes are rounded to six decimals here, carrying a rounded-up 60
// minutes into the degrees.
void AppendPosition(std::string& out, const AngleParts& parts)
{
    uint64_t degrees = parts.wholeDegrees;
    // A NaN or negative result becomes 0, and anything from 1e19 up also becomes 0, since
    // converting it to uint64_t would be undefined.
    long double microMinutes = std::round(parts.minutes * 1000000.0L);
    if (!(microMinutes >= 0))
        microMinutes = 0;
    uint64_t micro = microMinutes < 1e19L ? static_cast<uint64_t>(microMinutes) : 0;
    // Rounding can reach a full 60 minutes: 59.9999996 becomes 60000000 micro-minutes, which
    // prints as 00.000000 with the degrees raised by one.
    if (micro >= 60000000) {
        micro -= 60000000;
        ++degrees;
    }
    AppendPadded(out, degrees, 2);
    out.append(kDegreeSign);
    out.push_back(' ');
    AppendPadded(out, micro / 1000000, 2);
    out.push_back('.');
    AppendPadded(out, micro % 1000000, 6);
    out.append("' ");
    out.push_back(parts.hemisphere);
}

AngleParts SplitAngle(const FieldValue& value, char positive, char negative)
{
    // Extended precision; the power of ten is built by squaring, its reciprocal for a negative
    // exponent. The multiplier plays no part in a position.
    long double power = 1.0L;
    long double base = 10.0L;
    // Squaring takes log2(e) steps; for e = 5 the power collects 10 and 10^4, giving 10^5.
    unsigned e = static_cast<unsigned>(value.exponent < 0 ? -value.exponent : value.exponent);
    while (e != 0) {
        if (e & 1)
            power *= base;
        base *= base;
        e >>= 1;
    }
    if (value.exponent < 0)
        power = 1.0L / power;
    long double g = static_cast<long double>(value.value) * power;

    AngleParts parts{};
    parts.hemisphere = positive;
    if (!(g >= 0)) {
        parts.hemisphere = negative;
        g = -g;
    }
    // Below 2^32 the unsigned conversions that follow are defined.
    if (!(g < 4294967296.0L))
        g = 0;  // not an angle; keeps the conversions below defined
    parts.wholeDegrees = static_cast<unsigned>(g);
    // Each fraction becomes the next unit: 12.5 gives 12 degrees, 30.0 minutes and 0 seconds.
    parts.minutes = (g - parts.wholeDegrees) * 60.0L;
    parts.wholeMinutes = static_cast<unsigned>(parts.minutes);
    parts.seconds = (parts.minutes - parts.wholeMinutes) * 60.0L;
    return parts;
}

// Most rows have no enumeration texts; knowing which do spares a scan of the whole table for
// every number shown.
bool HasEnumTexts(uint32_t ddNumber)
{
    // Built once, on the first call, as a bitmap indexed by ddNumber.
    static const std::vector<bool> known = [] {
        std::vector<bool> has;
        for (const DDEnumValue_s& e : DDEnumValueTable) {
            if (e.ddNumber >= has.size())
                has.resize(e.ddNumber + 1u, false);
            has[e.ddNumber] = true;
        }
        return has;
    }();
    return ddNumber < known.size() && known[ddNumber];
}

const char* EnumText(uint32_t ddNumber, const FieldValue& value)
{
    if (!IsValueUsable(value) || !HasEnumTexts(ddNumber))
        return nullptr;
    // A negative value wraps to a large unsigned number, and FindEnumValue matches only 0 to 255,
    // so no text is found for it.
    const DDEnumValue_s* e = FindEnumValue(ddNumber, static_cast<uint32_t>(value.value));
    return e && e->text && *e->text ? e->text : nullptr;
}

void AppendFieldValue(std::string& out, const FieldValue& value, const DataDictEntry_s* row, bool showUnits)
{
    // Any status but FS_VALID or FS_USED prints its status text in place of a number.
    if (value.status != FS_VALID && value.status != FS_USED) {
        out.append(FieldStatusText(value.status));
        return;
    }
    // Without a row the unit is 0, so the value is printed as a bare number with no unit and no
    // enumeration text.
    const uint32_t unit = row ? row->unitCode : 0;
    switch (unit) {
    case kUnitDegree: {
        const std::string_view name = row->name ? row->name : "";
        // The name prefix selects the hemisphere letters, and the position is followed by decimal
        // degrees in parentheses.
        if (name.starts_with("Latitude"))
            AppendPosition(out, LatitudeParts(value));
        else if (name.starts_with("Longitude"))
            AppendPosition(out, LongitudeParts(value));
        out.append(" (");
        AppendDegrees(out, value);
        out.push_back(')');
        return;
    }
    case kUnitDate:
        AppendDate(out, value);
        return;
    case kUnitKelvin:
        AppendNumber(out, value, -1);
        AppendSingularUnit(out, row, showUnits);
        out.append(" (");
        AppendKelvinAsCelsius(out, value);
        out.append(" Degrees C)");
        return;
    case kUnitMetre:
        // Only this row name gains nautical miles; other metre rows fall through to the plain
        // number with its plural unit.
        if (row->name && std::strcmp(row->name, "Distance, voyage") == 0) {
            AppendNumber(out, value, -1);
            AppendSingularUnit(out, row, showUnits);
            out.append(" (");
            AppendDistanceAsNauticalMiles(out, value);
            out.append(" NM)");
            return;
        }
        break;
    case kUnitMetrePerSecond:
        AppendNumber(out, value, -1);
        AppendSingularUnit(out, row, showUnits);
        out.append(" (");
        AppendSpeedAsKnots(out, value);
        out.append(" Knots)");
        return;
    case kUnitRadian:
    case kUnitRadianPerSecond:
        AppendRadiansAsDegrees(out, value, row, showUnits);
        return;
    // Shown as H:MM:SS whatever showUnits says; hours are not wrapped at 24.
    case kUnitSecond:
        AppendTimeOfDay(out, value);
        return;
    default:
        break;
    }
    AppendNumber(out, value, -1);
    AppendPluralUnit(out, row, showUnits);
    // The enumeration text follows the number, as in "3 (text)", and only when the row has a
    // non-empty text for this value.
    if (const char* text = row ? EnumText(row->ddNumber, value) : nullptr) {
        out.append(" (");
        out.append(text);
        out.push_back(')');
    }
}

// The text an Append... function writes, as a new string.
template <typename... Args>
std::string Built(void (*append)(std::string&, Args...), std::type_identity_t<Args>... args)
{
    // Because type_identity_t keeps args out of deduction, Args come only from the function
    // pointer, and each argument converts to the parameter type, e.g. a FieldValue into a const
    // FieldValue& parameter.
    std::string text;
    append(text, args...);
    return text;
}

}  // namespace

void AppendFormattedFieldValue(std::string& text, const FieldValue& value, const DataDictEntry_s* row, bool showUnits)
{
    AppendFieldValue(text, value, row, showUnits);
}

std::string FormatFieldValue(const FieldValue& value, const DataDictEntry_s* row, bool showUnits)
{
    return Built(AppendFieldValue, value, row, showUnits);
}

std::string NumberText(const FieldValue& value, int8_t decimals)
{
    return Built(AppendNumber, value, decimals);
}

std::string DateText(const FieldValue& days)
{
    return Built(AppendDate, days);
}

std::string TimeOfDayText(const FieldValue& value)
{
    return Built(AppendTimeOfDay, value);
}

std::string DegreesText(const FieldValue& value)
{
    return Built(AppendDegrees, value);
}

std::string LatitudeText(const FieldValue& value)
{
    return Built(AppendPosition, LatitudeParts(value));
}

std::string LongitudeText(const FieldValue& value)
{
    return Built(AppendPosition, LongitudeParts(value));
}

std::string KelvinAsCelsiusText(const FieldValue& kelvin)
{
    return Built(AppendKelvinAsCelsius, kelvin);
}

std::string SpeedAsKnotsText(const FieldValue& metresPerSecond)
{
    return Built(AppendSpeedAsKnots, metresPerSecond);
}

std::string DistanceAsNauticalMilesText(const FieldValue& metres)
{
    return Built(AppendDistanceAsNauticalMiles, metres);
}

std::string RadiansAsDegreesText(const FieldValue& radians, const DataDictEntry_s* row, bool showUnits)
{
    return Built(AppendRadiansAsDegrees, radians, row, showUnits);
}

DateParts DayNumberToDate(const FieldValue& days)
{
    static constexpr unsigned kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Adding 731 (366 for 1968 plus 365 for 1969) counts from 1 January 1968, so every 1461-day
    // cycle opens with a leap year. Day 0 gives 731, which is year 2 of cycle 0, day 0: 1 January
    // 1970. A negative day number is first taken as uint32_t.
    const uint64_t sinceLeapYear = static_cast<uint64_t>(static_cast<uint32_t>(days.value)) + 731;
    const uint64_t cycle = sinceLeapYear / 1461;
    unsigned dayOfYear = static_cast<unsigned>(sinceLeapYear % 1461);
    unsigned yearInCycle = 0;
    if (dayOfYear >= 1096) {
        yearInCycle = 3;
        dayOfYear -= 1096;
    } else if (dayOfYear >= 731) {
        yearInCycle = 2;
        dayOfYear -= 731;
    } else if (dayOfYear >= 366) {
        yearInCycle = 1;
        dayOfYear -= 366;
    }
    DateParts date{};
    date.year = static_cast<unsigned>(1968 + 4 * cycle + yearInCycle);
    unsigned month = 0;
    // December takes whatever remains after the first eleven months; February gains a day only in
    // the first year of each cycle. Day 59 of 1970 passes January (31) and February (28), leaving
    // 0: 1 March.
    for (; month < 11; ++month) {
        const unsigned length = kMonthDays[month] + (month == 1 && yearInCycle == 0 ? 1 : 0);
        if (dayOfYear < length)
            break;
        dayOfYear -= length;
    }
    date.month = month + 1;
    date.day = dayOfYear + 1;
    return date;
}

TimeOfDayParts SplitTimeOfDay(FieldValue value)
{
    TimeOfDayParts parts{};
    parts.negative = value.value < 0;
    // Microseconds = |value| x 10^(exponent + 6), times the multiplier or divided by its magnitude.
    u128 numerator = Magnitude(value.value);
    u128 denominator = 1;
    const int decades = value.exponent + 6;
    // Stopping at 16 decades keeps |value| x 10^16 x a multiplier of at most 127 below 2^128.
    if (decades >= 17) {
        parts.overflow = true;
        return parts;
    }
    if (value.multiplier > 1)
        numerator *= static_cast<unsigned>(value.multiplier);
    else if (value.multiplier < -1)
        denominator = static_cast<unsigned>(-value.multiplier);
    if (decades > 0) {
        numerator *= PowerOfTen(decades);
    } else if (decades < 0) {
        // Any numerator is far below half of 10^30, so a divisor that large would round to zero
        // anyway.
        if (decades < -30) {
            numerator = 0;
        } else {
            denominator *= PowerOfTen(-decades);
        }
    }
    // Adding half the denominator rounds half up to the nearest microsecond.
    const u128 microseconds = (numerator + denominator / 2) / denominator;
    const u128 seconds = microseconds / 1000000;
    if (seconds > UINT64_MAX) {
        parts.overflow = true;
        return parts;
    }
    const uint64_t wholeSeconds = static_cast<uint64_t>(seconds);
    parts.microseconds = static_cast<unsigned>(microseconds % 1000000);
    parts.hours = wholeSeconds / 3600;
    parts.minutes = static_cast<unsigned>(wholeSeconds % 3600 / 60);
    parts.seconds = static_cast<unsigned>(wholeSeconds % 60);
    // A result under 1 ms prints as 00:00:00, and dropping the sign avoids "-00:00:00".
    if (microseconds < 1000)
        parts.negative = false;  // shows as zero
    return parts;
}

AngleParts LatitudeParts(const FieldValue& value)
{
    return SplitAngle(value, 'N', 'S');
}

AngleParts LongitudeParts(const FieldValue& value)
{
    return SplitAngle(value, 'E', 'W');
}

std::string EnumValueText(uint32_t ddNumber, const FieldValue& value)
{
    const char* text = EnumText(ddNumber, value);
    return text ? std::string(text) : std::string();
}

std::string UnitNameText(const DataDictEntry_s* row)
{
    return UnitSingular(row);
}

void AppendUnitName(const DataDictEntry_s* row, std::string& text, bool showUnits)
{
    AppendSingularUnit(text, row, showUnits);
}

std::string AsciiFieldText(const uint8_t* bytes, unsigned count)
{
    std::string text;
    // Copying stops at the first byte of 0x80 or above; zero bytes are copied.
    for (unsigned i = 0; i < count && bytes[i] < 0x80; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return text;
}

std::string FloatFieldText(const uint8_t* bytes, unsigned byteCount, const DataDictEntry_s* row, bool showUnits)
{
    uint64_t raw = 0;
    // The bytes are read little-endian, at most eight of them.
    for (unsigned i = 0; i < byteCount && i < 8; ++i)
        raw |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    double number = 0;
    int digits = 15;
    // Four bytes are read as a float with 7 significant digits; any other count is read as a
    // double with 15.
    if (byteCount == 4) {
        number = std::bit_cast<float>(static_cast<uint32_t>(raw));
        digits = 7;
    } else {
        number = std::bit_cast<double>(raw);
    }
    // NaN and infinities show the not-available status text in place of a number.
    if (!std::isfinite(number))
        return FieldStatusText(FS_NOT_AVAILABLE);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, digits);
    std::string text(buffer, result.ptr);
    AppendPluralUnit(text, row, showUnits);
    return text;
}
