/*
 * Checks the pure text helpers behind the data list's cells: times counted from a TimeReference
 * and formatted through a local-time function, intervals, data bytes, PGN and sentence names, and
 * the split of a sentence into columns. Each test feeds fixed inputs and compares exact strings.
 */
#include "ui/views/datalist/data_cells.h"

#include "tests/ui/views/datalist/datalist_test_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ui::datalist;

using datalist_test::AsUtc;

// 14:05:09 as milliseconds into the day: 50,709,000.
constexpr int64_t k140509 = (14 * 3600 + 5 * 60 + 9) * 1000;

TEST(DataCells, TimeCountsFromTheReferenceAsASignedDifference)
{
    struct Case {
        const char* name;
        uint32_t firstTimeStamp;
        uint32_t timeStamp;
        const char* expected;
    };
    const Case cases[] = {
        {"the first message", 5000, 5000, "14:05:09:000"},
        {"1 ms later", 5000, 5001, "14:05:09:001"},
        {"1 ms earlier shows the second before", 5000, 4999, "14:05:08:999"},
        {"exactly a second earlier", 5000, 4000, "14:05:08:000"},
        {"a second and a quarter later", 5000, 6250, "14:05:10:250"},
        {"a stamp that wrapped past 2^32 ms keeps counting on", 0xFFFFFF00u, 100, "14:05:09:356"},
        {"a stamp just before a reference that wrapped", 50, 0xFFFFFFFFu, "14:05:08:949"},
    };
    // Stamps are subtracted modulo 2^32 and read as signed. 100 − 0xFFFFFF00 gives 356 ms later,
    // and 0xFFFFFFFF − 50 gives −51 ms, so the time shows 14:05:08:949.
    for (const Case& c : cases)
        EXPECT_EQ(FormatTime(TimeReference(c.firstTimeStamp, k140509).Count(c.timeStamp), AsUtc), c.expected) << c.name;
}

TEST(DataCells, TimeCountsOnFromStampToStampBeyondThirtyTwoBits)
{
    // Ten days in milliseconds, under 2^31, so each step from one stamp to the next reads as
    // forward.
    constexpr int64_t kTenDays = 864'000'000;
    TimeReference reference(5000, k140509);
    for (int64_t k = 1; k <= 6; ++k) {
        // From day 50 on, 5000 + k × kTenDays passes 2^32 and the cast wraps the stamp, while the
        // expected time keeps growing.
        const auto stamp = static_cast<uint32_t>(5000 + k * kTenDays);
        EXPECT_EQ(reference.At(stamp), reference.Count(stamp));
        EXPECT_EQ(reference.At(stamp), k140509 + k * kTenDays) << "day " << k * 10;
    }
}

TEST(DataCells, TimeShowsMinusOneWhenTheLocalTimeCannotBeHad)
{
    const LocalTimeFn failing = [](int64_t) { return std::optional<LocalTimeOfDay>{}; };
    // With no local time, the hour, minute and second each read -1, but the 250 ms still show.
    EXPECT_EQ(FormatTime(TimeReference(5000, k140509).Count(5250), failing), "-1:-1:-1:250");
}

TEST(DataCells, IntervalInSecondsOrHertzAndEmptyForNoMean)
{
    struct Case {
        double meanMs;
        const char* seconds;
        const char* hertz;
    };
    const Case cases[] = {
        {0, "", ""}, {250, "0.25", "4.00"}, {100, "0.10", "10.00"}, {3, "0.00", "333.33"}, {2500, "2.50", "0.40"},
    };
    // Seconds are meanMs/1000 and hertz are 1000/meanMs, both with two decimals. 3 ms gives 0.00 s
    // and 333.33 Hz, and a mean of 0 gives empty texts instead of dividing by zero.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatInterval(c.meanMs, IntervalForm::Seconds), c.seconds) << c.meanMs;
        EXPECT_EQ(FormatInterval(c.meanMs, IntervalForm::Hertz), c.hertz) << c.meanMs;
    }
}

TEST(DataCells, DataShowsEightBytesThenDots)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t length;
        const char* expected;
    };
    const Case cases[] = {
        {{}, 0, ""},
        {{1, 2, 3}, 3, "01 02 03 "},
        {{0xAB, 0, 0xFF, 1, 2, 3, 4, 5}, 8, "AB 00 FF 01 02 03 04 05 "},
        {{5, 0, 0xF2, 1, 0xFF, 1, 1, 1, 0, 1, 1}, 11, "05 00 F2 01 FF 01 01 01 ..."},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0xFFFFFFFFu, "01 02 03 04 05 06 07 08 ..."},
    };
    for (const Case& c : cases) {
        N2KMsg_s m{};
        std::copy(c.bytes.begin(), c.bytes.end(), m.data);
        // Each byte becomes two upper-case hex digits and a space. Past eight bytes, "..." follows
        // the eighth, and a length of 0xFFFFFFFF still stops after eight.
        EXPECT_EQ(FormatData(m.data, c.length), c.expected) << c.length;
    }
}

TEST(DataCells, NamesFromTheTablesOrUnknown)
{
    EXPECT_EQ(N2KName(127250), "Vessel Heading");
    EXPECT_EQ(N2KName(65300), "Manu. Proprietary single-frame non-addressed");
    EXPECT_EQ(N2KName(1), "[Unknown]");
}

N183Msg_s Sentence(const std::string& text, uint32_t length)
{
    N183Msg_s s{};
    // Copies no more than the record holds; the length is set separately, so a test can give one
    // that disagrees with the text.
    std::memcpy(s.text, text.data(), std::min(text.size(), sizeof s.text));
    s.length = length;
    return s;
}

TEST(DataCells, SentenceColumnsComeFromItsSplitAndTheTable)
{
    struct Case {
        std::string text;
        const char* talker;
        const char* formatter;
        const char* name;
    };
    const Case cases[] = {
        {"$GNRMC,123519,A,4807.038,N*6A", "GN", "RMC", "Recommended Minimum Specific GNSS Data"},
        {"$PQMVB,1,2*00", "P", "QMVB", "[Unknown]"},
        {"$IIXYZ", "II", "XYZ", "[Unknown]"},
    };
    // "$PQMVB" splits after the one letter P, while the other sentences take two talker letters.
    for (const Case& c : cases) {
        const N183Msg_s s = Sentence(c.text, static_cast<uint32_t>(c.text.size()));
        const N183Texts texts = SplitForColumns(s);
        EXPECT_EQ(texts.talker, c.talker) << c.text;
        EXPECT_EQ(texts.formatter, c.formatter) << c.text;
        EXPECT_EQ(texts.name, c.name) << c.text;
        EXPECT_EQ(SentenceText(s), c.text) << "the data cell is the text unsplit";
    }
}

TEST(DataCells, SentencesOfThreeHundredCharactersOrALongerLengthStopAt299)
{
    for (uint32_t length : {300u, 350u, 0xFFFFFFFFu}) {
        N183Msg_s s{};
        std::memset(s.text, 'A', sizeof s.text);  // no terminator anywhere in the record
        s.text[0] = '$';
        s.length = length;
        // The text stops at 299 characters whether the length is exactly 300 or far larger.
        EXPECT_EQ(SentenceText(s).size(), 299u) << length;
        // 299 characters, less the $ and the two talker letters, leave 296 for the formatter.
        EXPECT_EQ(SplitForColumns(s).formatter.size(), 296u) << length;
    }
}

}  // namespace
