/*
 * Tests the lookups into the definition tables. FindPGNDef and FindPGNIndex handle exact rows,
 * range rows and gaps, and PGNRangeSpan converts a row's range type into its width.
 * FindRepositoryMapping and GetRepositoryMapping map a PGN and field to repository rows.
 * FindEnumValue must match on both the data-dictionary number and the full value.
 */
#include "protocol/n2k_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PGNCase {
    uint32_t pgn;
    const char* name;  // null when no row covers the PGN
};

TEST(FindPGNDef, ExactRowsRangeRowsAndGaps)
{
    // Range rows cover 256 PGNs from their base: 59904 to 60159 and 60928 to 61183 all resolve to
    // their row. 65536 and 131072 sit just past their ranges.
    const PGNCase cases[] = {
        {127250, "Vessel Heading"},
        {127251, "Rate of Turn"},
        {127249, nullptr},
        {59904, "ISO Request"},
        {59905, "ISO Request"},
        {59909, "ISO Request"},
        {60159, "ISO Request"},
        {60160, "ISO Transport Protocol Data"},
        {59392, "ISO Acknowledgment"},
        {60928, "ISO Address Claim"},
        {61183, "ISO Address Claim"},
        {65280, "Manu. Proprietary single-frame non-addressed"},
        {65535, "Manu. Proprietary single-frame non-addressed"},
        {65536, nullptr},
        {126208, "NMEA -  Request group function"},
        {126463, "NMEA -  Request group function"},
        {130816, "Manu. Proprietary fast-packet non-addressed"},
        {131071, "Manu. Proprietary fast-packet non-addressed"},
        {131072, nullptr},
        {200000, nullptr},
        {0, nullptr},
        {59391, nullptr},
        {0xFFFFFFFFu, nullptr},
        {130578, "Vessel Speed Components"},
        {130577, "Direction Data"},
    };
    for (const PGNCase& c : cases) {
        const PGNDef_s* def = FindPGNDef(c.pgn);
        if (c.name == nullptr) {
            EXPECT_EQ(def, nullptr) << c.pgn;
            // On a miss, the low byte of FindPGNIndex is 0xFF; only that byte is checked.
            EXPECT_EQ(FindPGNIndex(c.pgn) & 0xFF, 0xFFu) << c.pgn;
        } else {
            ASSERT_NE(def, nullptr) << c.pgn;
            EXPECT_STREQ(def->name, c.name) << c.pgn;
        }
    }
}

TEST(FindPGNDef, FindsEveryRowAndEveryPGNOfItsRange)
{
    const PGNDefTableHeader_s& header = PGNDefTableHeader;
    for (uint32_t i = 0; i < header.rowCount; ++i) {
        const PGNDef_s& row = header.rows[i];
        // Every PGN from a row's base through base + span must find that same row, and the low
        // byte of the index must equal the row's position.
        const uint32_t span = PGNRangeSpan(row.rangeType);
        for (uint32_t pgn = row.pgn; pgn <= row.pgn + span; ++pgn) {
            ASSERT_EQ(FindPGNDef(pgn), &row) << pgn;
            ASSERT_EQ(FindPGNIndex(pgn) & 0xFF, i) << pgn;
        }
    }
}

TEST(FindPGNDef, NothingBetweenRowsMatches)
{
    // Counts every PGN below 140000 that resolves. A match outside any row, or two rows sharing a
    // PGN, would make this differ from the summed row widths.
    uint32_t found = 0;
    for (uint32_t pgn = 0; pgn < 140000; ++pgn)
        if (FindPGNDef(pgn) != nullptr)
            ++found;
    uint32_t covered = 0;
    for (const PGNDef_s& row : PGNDefTable)
        covered += PGNRangeSpan(row.rangeType) + 1;
    EXPECT_EQ(found, covered);
}

TEST(PGNRangeSpan, FromTheMasks)
{
    // Range types 0 and 1 cover one PGN; type 2 covers 256.
    EXPECT_EQ(PGNRangeSpan(0), 0u);
    EXPECT_EQ(PGNRangeSpan(1), 0u);
    EXPECT_EQ(PGNRangeSpan(2), 255u);
}

TEST(FindRepositoryMapping, FoundPairAndMissingPair)
{
    int32_t first = 99;
    int32_t count = 99;
    // A hit returns 0 and writes the first mapping row and the count. A miss returns -1797 and
    // overwrites the 99s with -1 and 0.
    EXPECT_EQ(FindRepositoryMapping(127237, 10, first, count), 0);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(count, 2);

    first = 99;
    count = 99;
    EXPECT_EQ(FindRepositoryMapping(127237, 11, first, count), -1797);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);
}

TEST(FindRepositoryMapping, FieldIndexAboveAByteDoesNotMatchItsLowByte)
{
    int32_t first = 0;
    int32_t count = 0;
    // 266 has low byte 10, the field found above, yet it must miss.
    EXPECT_EQ(FindRepositoryMapping(127237, 10 + 256, first, count), -1797);
}

TEST(FindRepositoryMapping, TheNotAvailableFlagIsSetOnTheEightPairs)
{
    struct Pair {
        uint32_t pgn;
        unsigned field;
    };
    // Eight PGN and field pairs, each mapped to exactly one row that carries checkNotAvailable.
    const Pair flagged[] = {{129029, 6}, {129029, 7}, {129029, 15}, {129029, 16},
                            {129539, 1}, {129539, 2}, {129793, 8},  {129793, 9}};
    for (const Pair& p : flagged) {
        int32_t first = -1;
        int32_t count = 0;
        ASSERT_EQ(FindRepositoryMapping(p.pgn, p.field, first, count), 0) << p.pgn << "/" << p.field;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(GetRepositoryMapping(static_cast<unsigned>(first))->checkNotAvailable, 1);
    }
}

TEST(GetRepositoryMapping, LastRowAndPastTheEnd)
{
    // Index 294 is the last valid row, so 295 returns nullptr.
    EXPECT_EQ(GetRepositoryMapping(294), &RepoMappingTable[294]);
    EXPECT_EQ(GetRepositoryMapping(295), nullptr);
    EXPECT_EQ(GetRepositoryMapping(0), &RepoMappingTable[0]);
}

TEST(FindEnumValue, MatchesDDNumberAndValueOnly)
{
    const DDEnumValue_s* magnetic = FindEnumValue(117, 1);
    ASSERT_NE(magnetic, nullptr);
    EXPECT_STREQ(magnetic->text, "Direction Reference Magnetic");
    ASSERT_NE(FindEnumValue(117, 3), nullptr);
    EXPECT_STREQ(FindEnumValue(117, 3)->text, "Null");
    EXPECT_STREQ(FindEnumValue(2, 0)->text, "No,Off,Disabled,Reset,\"0\"");

    // Values are compared in full, so neither 257 nor -255 may match value 1 by their low byte. An
    // existing value under another number, 118, also misses.
    EXPECT_EQ(FindEnumValue(117, 257), nullptr);  // 257 must not match value 1 on its low byte
    EXPECT_EQ(FindEnumValue(117, -255), nullptr);
    EXPECT_EQ(FindEnumValue(118, 1), nullptr);
}

TEST(FindEnumValue, FirstOfDuplicateValuesWins)
{
    // Compares against the first table row with number 229 and value 0, so a later duplicate must
    // never be returned.
    const DDEnumValue_s* first = FindEnumValue(229, 0);
    ASSERT_NE(first, nullptr);
    for (const DDEnumValue_s& row : DDEnumValueTable) {
        if (row.ddNumber == 229 && row.value == 0) {
            EXPECT_EQ(first, &row);
            break;
        }
    }
}

}  // namespace
