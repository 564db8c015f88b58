/*
 * Tests the PGN list rows and their header sort. TableRows builds the receive or transmit list
 * from the PGN definition table, and ProprietaryRangeRow, IsTablePGN and ProprietaryRangeName
 * relate a PGN to the table row of its proprietary range. PGNSortOrder turns header clicks into a
 * key and direction, which Less and Compare apply to rows. The helpers find a row by PGN, build
 * bare rows, and sort a copy stably to return its PGNs in order, so the tests compare plain PGN
 * lists.
 */
#include "ui/views/pgnlists/pgn_rows.h"

#include "protocol/n2k_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Returns the first row whose PGN matches, or nullptr. Callers dereference the result without
// checking, so they only ask for PGNs that the table holds.
const PGNListRow* RowOf(const std::vector<PGNListRow>& rows, uint32_t pgn)
{
    auto it = std::find_if(rows.begin(), rows.end(), [pgn](const PGNListRow& r) { return r.pgn == pgn; });
    return it == rows.end() ? nullptr : &*it;
}

std::vector<uint32_t> Sorted(std::vector<PGNListRow> rows, const PGNSortOrder& order)
{
    // std::stable_sort keeps rows that the order calls equal in their input order. The multi-step
    // header test relies on this when only the ticked state or a missing definition separates
    // rows.
    std::stable_sort(rows.begin(), rows.end(), [&](const PGNListRow& a, const PGNListRow& b) { return order.Less(a, b); });
    std::vector<uint32_t> pgns;
    for (const PGNListRow& r : rows)
        pgns.push_back(r.pgn);
    return pgns;
}

// Builds a row with only its PGN and ticked state set. The sort tests never fill in the name, so
// their NAME expectations are built from FindPGNDef by PGN.
PGNListRow Row(uint32_t pgn, bool checked)
{
    PGNListRow r;
    r.pgn = pgn;
    r.checked = checked;
    return r;
}

}  // namespace

// For both list kinds there is one row per table definition, in ascending PGN order, none ticked.
// The proprietary range rows 65280 and 130816 show their whole range, such as 65280-65535, but
// only in the receive list. The transmit list and ordinary PGNs such as 127250 show the bare
// number.
TEST(PGNListRows, FreshListsHoldEveryTablePGNAscendingWithRangeLabelsOnlyInTheReceiveList)
{
    for (int32_t kind : {kReceiveList, kTransmitList}) {
        const std::vector<PGNListRow> rows = TableRows(kind);
        ASSERT_EQ(rows.size(), kPGNDefCount);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.pgn < b.pgn; }));
        EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](auto& r) { return r.checked; }));
        const bool receive = kind == kReceiveList;
        EXPECT_EQ(RowOf(rows, 65280)->pgnText, receive ? "65280-65535" : "65280");
        EXPECT_EQ(RowOf(rows, 130816)->pgnText, receive ? "130816-131071" : "130816");
        EXPECT_EQ(RowOf(rows, 127250)->pgnText, "127250");
        // The row's name is the definition's name for the same PGN.
        EXPECT_EQ(RowOf(rows, 127250)->name, FindPGNDef(127250)->name);
    }
}

// Each case gives the range row a PGN maps to, 0 for none, and whether the table defines that PGN.
// A range start such as 65280 is itself a table PGN and maps to 0. 65281 to 65532 map to 65280,
// while 65533 already maps to 0. 130817 to 131071 map to 130816, and 131072 does not.
TEST(PGNListRows, ProprietaryPGNsMapToTheirRangeRowAndName)
{
    struct Case {
        uint32_t pgn;
        uint32_t rangeRow;
        bool tablePGN;
    };
    const Case cases[] = {
        {65280, 0, true},      {65281, 65280, false},  {65532, 65280, false}, {65533, 0, false},
        {130816, 0, true},     {130817, 130816, false}, {131071, 130816, false}, {131072, 0, false},
        {127250, 0, true},     {12345, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pgn);
        EXPECT_EQ(ProprietaryRangeRow(c.pgn), c.rangeRow);
        EXPECT_EQ(IsTablePGN(c.pgn), c.tablePGN);
        // The expected range name is the range row's definition name, and empty when the case maps
        // to no range row.
        EXPECT_EQ(ProprietaryRangeName(c.pgn), c.rangeRow != 0 ? std::string(FindPGNDef(c.rangeRow)->name) : "");
    }
}

// Each key's direction flips on every click of its header and survives clicks on other headers.
// The second PGN click left PGN ascending, so the last PGN click, after the EN. and NAME steps,
// sorts descending again.
TEST(PGNListSort, HeaderClicksFollowPersistentDirectionsPerKey)
{
    // 127250 "Vessel Heading", 59392 "ISO Acknowledgement"-like, 12345 and 99999 without a definition.
    const std::vector<PGNListRow> rows = {Row(127250, false), Row(59392, true), Row(12345, true), Row(99999, false),
                                          Row(128267, true)};
    PGNSortOrder order;
    order.Choose(PGNSortKey::PGN);
    // Choose sets the key without a click; here that gives ascending PGNs.
    EXPECT_EQ(Sorted(rows, order), (std::vector<uint32_t>{12345, 59392, 99999, 127250, 128267}));

    struct Step {
        const char* header;
        std::vector<uint32_t> expected;
    };
    const std::string n59392 = FindPGNDef(59392)->name;
    const std::string n127250 = FindPGNDef(127250)->name;
    const std::string n128267 = FindPGNDef(128267)->name;
    // Names descending on the first "NAME" click; PGNs without a definition count as the lowest name.
    std::vector<uint32_t> namedDescending = {59392, 127250, 128267};
    // The expected name order is computed from the table's own names, so the test holds whatever
    // those names are.
    std::sort(namedDescending.begin(), namedDescending.end(),
              [](uint32_t a, uint32_t b) { return std::string(FindPGNDef(a)->name) > FindPGNDef(b)->name; });
    // The first NAME click puts the named rows descending, followed by the two PGNs without a
    // definition.
    std::vector<uint32_t> nameFirst = namedDescending;
    nameFirst.insert(nameFirst.end(), {12345, 99999});
    // The second NAME click puts undefined rows first, then names ascending. 12345 stays ahead of
    // 99999 because they tie and the previous step left them in that order.
    std::vector<uint32_t> nameSecond = {12345, 99999};
    nameSecond.insert(nameSecond.end(), namedDescending.rbegin(), namedDescending.rend());

    // Trace of the EN. steps. The first click gives ticked 12345, 59392, 128267, then unticked
    // 99999, 127250, each group in the ascending order of the step before. The second click gives
    // unticked first, keeping 99999, 127250 and then 12345, 59392, 128267 as the previous step
    // left them.
    const Step steps[] = {
        {"PGN", {128267, 127250, 99999, 59392, 12345}},
        {"PGN", {12345, 59392, 99999, 127250, 128267}},
        // Ticked first; equal states keep their order.
        {"EN.", {12345, 59392, 128267, 99999, 127250}},
        {"EN.", {99999, 127250, 12345, 59392, 128267}},
        {"NAME", nameFirst},
        {"NAME", nameSecond},
        {"PGN", {128267, 127250, 99999, 59392, 12345}},
    };
    // Each step sorts the previous step's result, not the original rows, so ties show the order
    // the last click produced.
    std::vector<PGNListRow> current = rows;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.header);
        order.Click(s.header);
        std::vector<uint32_t> got = Sorted(current, order);
        EXPECT_EQ(got, s.expected);
        std::vector<PGNListRow> next;
        for (uint32_t pgn : got)
            next.push_back(*std::find_if(current.begin(), current.end(), [pgn](auto& r) { return r.pgn == pgn; }));
        current = next;
    }
}

// "Name" differs in case from the NAME header, so it selects no key. With no key, Compare calls
// every pair equal. The later PGN click still sorts descending, as the first click of a fresh
// order does.
TEST(PGNListSort, AnyOtherHeaderChoosesNoKeyAndFlipsNothing)
{
    PGNSortOrder order;
    EXPECT_EQ(order.Click("Name"), PGNSortKey::None);
    EXPECT_EQ(order.Compare(Row(1, false), Row(2, true)), 0);
    EXPECT_EQ(order.Click("PGN"), PGNSortKey::PGN);
    EXPECT_GT(order.Compare(Row(1, false), Row(2, true)), 0);  // the first click sorts descending
}

// Checks each key in both directions against the rules a sort needs. Nothing is less than itself,
// Compare's sign flips when its arguments swap, Less is transitive, and so is equivalence. The 18
// rows mix defined PGNs, PGNs without a definition, and proprietary range rows and members, each
// ticked and unticked. All 5832 ordered triples are checked for every setting.
TEST(PGNListSort, EveryKeyAndDirectionIsAStrictWeakOrdering)
{
    // Rows without a definition once compared equal to every row, which breaks the sort.
    std::vector<PGNListRow> rows;
    for (uint32_t pgn : {12345u, 99999u, 65280u, 65300u, 127250u, 59392u, 1u, 130816u, 131000u})
        for (bool checked : {false, true})
            rows.push_back(Row(pgn, checked));
    for (const char* header : {"PGN", "EN.", "NAME"}) {
        PGNSortOrder order;
        // A fresh order per header, so click 0 is that key's first, descending click and click 1
        // its second.
        for (int click = 0; click < 2; ++click) {
            order.Click(header);
            SCOPED_TRACE(std::string(header) + " click " + std::to_string(click));
            for (const auto& a : rows) {
                EXPECT_FALSE(order.Less(a, a));
                for (const auto& b : rows) {
                    EXPECT_EQ(order.Compare(a, b) < 0, order.Compare(b, a) > 0);
                    for (const auto& c : rows) {
                        if (order.Less(a, b) && order.Less(b, c)) {
                            EXPECT_TRUE(order.Less(a, c));
                        }
                        // ab means a and b are equivalent: neither is less than the other.
                        const bool ab = !order.Less(a, b) && !order.Less(b, a);
                        const bool bc = !order.Less(b, c) && !order.Less(c, b);
                        if (ab && bc) {
                            EXPECT_TRUE(!order.Less(a, c) && !order.Less(c, a));
                        }
                    }
                }
            }
        }
    }
}
