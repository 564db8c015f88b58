/*
 * Checks the sorting helpers of the list. ColumnsOf gives each set's headers and width units.
 * FindColumn and SortKeyOf map exact header text to a column index (255 when there is none) and to
 * a sort key. SortEntries orders a vector of store indices by one key in the direction
 * SortDirections holds for it. The fixture fills an NMEA 2000 store with five entries chosen to
 * tie, so each case can show that ties keep their earlier order in both directions. The tests also
 * cover secondary ordering on PGN, exact mean intervals, keys taken from stored NMEA 0183
 * sentences and indices past the end of a store.
 */
#include "ui/views/datalist/data_sort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ui::datalist;

TEST(DataColumns, BothSetsWithTheirHeadersAndWidths)
{
    // Collects each column's header and width units in order, so a whole set is compared at once.
    const auto headers = [](ColumnSet set) {
        std::vector<std::pair<std::string, int>> out;
        for (const ColumnSpec& c : ColumnsOf(set))
            out.emplace_back(c.header, c.widthUnits);
        return out;
    };
    // NMEA 2000 has 8 columns and NMEA 0183 has 7; Interval and Data differ in width between the
    // two sets.
    const std::vector<std::pair<std::string, int>> n2k = {{"Line", 6}, {"PGN", 7},  {"SRC", 6},      {"DST", 6},
                                                          {"Name", 36}, {"Time", 12}, {"Interval", 8}, {"Data", 23}};
    const std::vector<std::pair<std::string, int>> n183 = {{"Line", 6}, {"Talker", 7},   {"Formatter", 10}, {"Name", 36},
                                                           {"Time", 12}, {"Interval", 9}, {"Data", 40}};
    EXPECT_EQ(headers(ColumnSet::N2K), n2k);
    EXPECT_EQ(headers(ColumnSet::N183), n183);
    // The None set has no columns at all.
    EXPECT_TRUE(ColumnsOf(ColumnSet::None).empty());
    EXPECT_EQ(DefaultSortHeader(ColumnSet::N2K), "SRC");
    EXPECT_EQ(DefaultSortHeader(ColumnSet::N183), "Talker");
}

TEST(DataColumns, FindColumnAndSortKeysMatchExactText)
{
    struct Case {
        const char* header;
        int n2k;
        int n183;
        int none;
    };
    // 255 means no column; "Freq." finds the same column as "Interval", and the lower-case "name"
    // finds nothing, since the match is on exact text.
    const Case cases[] = {{"Interval", 6, 5, 255}, {"Freq.", 6, 5, 255}, {"Name", 4, 3, 255},
                          {"PGN", 255, 255, 255},  {"name", 255, 255, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindColumn(ColumnSet::N2K, c.header), c.n2k) << c.header;
        EXPECT_EQ(FindColumn(ColumnSet::N183, c.header), c.n183) << c.header;
        EXPECT_EQ(FindColumn(ColumnSet::None, c.header), c.none) << c.header;
    }
    // Both forms of the interval header sort by the same key; Time, Data, a lower-case header and
    // empty text have no key.
    EXPECT_EQ(SortKeyOf("Freq."), SortKey::Interval);
    EXPECT_EQ(SortKeyOf("Interval"), SortKey::Interval);
    EXPECT_EQ(SortKeyOf("Line"), SortKey::Line);
    for (const char* none : {"Time", "Data", "src", ""})
        EXPECT_EQ(SortKeyOf(none), std::nullopt) << none;
}

// All eight data bytes are zero but the first, which carries the instance; the destination is 255
// for every message.
N2KMsg_s Message(uint32_t pgn, uint8_t source, uint8_t instance = 0)
{
    N2KMsg_s m{};
    m.pgn = pgn;
    m.source = source;
    m.destination = 255;
    m.length = 8;
    m.data[0] = instance;
    return m;
}

class DataSort : public ::testing::Test {
protected:
    // Store indices follow arrival order: 0 is 127250/35, 1 is 127250/12, 2 is 60928/50, 3 and 4
    // are 127488/35 with instances 0 and 1.
    void SetUp() override
    {
        // Entries 0 to 4; 3 and 4 tie on PGN and source, 0 and 3 and 4 on source.
        for (N2KMsg_s m : {Message(127250, 35), Message(127250, 12), Message(60928, 50), Message(127488, 35, 0),
                           Message(127488, 35, 1)})
            n2k.OnMessage(m);
    }

    // The indices are sorted in place on a copy and returned, so every call starts from the order
    // given.
    std::vector<int> Sorted(SortKey key, ColumnSet set = ColumnSet::N2K, std::vector<int> entries = {0, 1, 2, 3, 4})
    {
        SortEntries(entries, key, directions, set, n2k, n183);
        return entries;
    }

    N2KStock n2k;
    N183Stock n183;
    SortDirections directions;
};

TEST_F(DataSort, EachNMEA2000KeyInBothDirectionsWithTiesInTheirEarlierOrder)
{
    struct Case {
        SortKey key;
        std::vector<int> ascending;
        std::vector<int> descending;
    };
    // Sources are 35, 12, 50, 35, 35, so SRC ascending is 1 (12), then 0, 3, 4 (35, in their
    // earlier order), then 2 (50); descending keeps 0, 3, 4 in that order.
    const Case cases[] = {
        {SortKey::Line, {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}},
        {SortKey::SRC, {1, 0, 3, 4, 2}, {2, 0, 3, 4, 1}},
        {SortKey::DST, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        // "Engine Parameters, Rapid Update" < "ISO Address Claim" < "Vessel Heading"
        {SortKey::Name, {3, 4, 2, 0, 1}, {0, 1, 2, 3, 4}},
        {SortKey::PGN, {2, 1, 0, 3, 4}, {3, 4, 1, 0, 2}},
    };
    // DST is 255 everywhere, so both directions leave the order as given.
    for (const Case& c : cases) {
        // Directions are reset for each case, so Flip always turns an ascending key to descending.
        directions = {};
        EXPECT_EQ(Sorted(c.key), c.ascending) << static_cast<int>(c.key);
        directions.Flip(c.key);
        EXPECT_EQ(Sorted(c.key), c.descending) << static_cast<int>(c.key);
    }
}

TEST_F(DataSort, EqualPGNsFollowTheSourceDirection)
{
    // With SRC descending, the two 127250 entries tie on PGN and go by source descending: 0 (35)
    // before 1 (12).
    directions.Flip(SortKey::SRC);
    EXPECT_EQ(Sorted(SortKey::PGN), (std::vector<int>{2, 0, 1, 3, 4}));
}

TEST_F(DataSort, IntervalComparesTheExactMeans)
{
    // Means less than a millisecond apart are still ordered; equal means keep their order.
    const double means[] = {100.25, 100.0, 2500.0, 100.75, 100.0};
    // Means 100.0 (1 and 4, in that order), 100.25 (0), 100.75 (3), 2500 (2); the fractions are
    // compared, not rounded to milliseconds.
    for (std::size_t i = 0; i < 5; ++i)
        n2k.statistics[i].meanInterval = means[i];
    EXPECT_EQ(Sorted(SortKey::Interval), (std::vector<int>{1, 4, 0, 3, 2}));
    // Descending gives 2, 3, 0, then the tie 1 and 4 still in their earlier order.
    directions.Flip(SortKey::Interval);
    EXPECT_EQ(Sorted(SortKey::Interval), (std::vector<int>{2, 3, 0, 1, 4}));
}

TEST_F(DataSort, NMEA0183KeysReadTheSplitOfEachStoredSentence)
{
    // These four sentences go into an empty NMEA 0183 store, so they take indices 0 to 3.
    for (const char* text : {"$GPRMC,1*00", "$IIMWV,2*00", "$GPGGA,3*00", "$PQMVB,4*00"}) {
        N183Msg_s s{};
        std::strcpy(s.text, text);
        s.length = static_cast<uint32_t>(std::strlen(text));
        n183.OnMessage(s);
    }
    // Talkers GP, II, GP and PQ sort to 0 and 2 (GP, in their earlier order), then 1, then 3.
    EXPECT_EQ(Sorted(SortKey::Talker, ColumnSet::N183, {0, 1, 2, 3}), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(Sorted(SortKey::Formatter, ColumnSet::N183, {0, 1, 2, 3}), (std::vector<int>{2, 1, 3, 0}));
    // "[Unknown]" sorts after every name that begins with a capital letter.
    const std::vector<int> byName = Sorted(SortKey::Name, ColumnSet::N183, {0, 1, 2, 3});
    // Only the last place is checked for the name sort.
    EXPECT_EQ(byName.back(), 3);
}

// The NMEA 2000 store holds five entries, so 99 has empty keys and comes before every source in
// ascending order.
TEST_F(DataSort, AnIndexOutsideTheStoreSortsAsEmptyKeysInsteadOfReadingPastIt)
{
    EXPECT_EQ(Sorted(SortKey::SRC, ColumnSet::N2K, {0, 99, 1}), (std::vector<int>{99, 1, 0}));
    // In this test the NMEA 0183 store is empty, so 7 and 3 both have empty keys and keep their
    // order.
    EXPECT_EQ(Sorted(SortKey::Name, ColumnSet::N183, {7, 3}), (std::vector<int>{7, 3}));
}

}  // namespace
