/*
 * Checks the NMEA 0183 sentence table and its field-descriptor table, first as a whole and then
 * through spot checks of single rows. The whole-table tests pin the counts, the header that points
 * at the rows, the order by formatter that FindSentenceDef's lookup depends on, and the one
 * formatter (MWV) that occurs twice and is told apart by a discriminator field. They also check
 * that descriptor slices tile N183FieldDefTable in order and where repeated groups sit. Formatter,
 * Row and FieldNumbers reduce a row to values that are easy to compare, and the spot checks
 * compare stored names and labels character for character.
 */
#include "protocol/n183_sentence.h"
#include "protocol/n183_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A key holds the talker and then the formatter, so skipping kN183KeyFormatterOffset characters
// turns "GPAAM" into "AAM".
std::string Formatter(const N183SentenceDef_s& row) { return row.key + kN183KeyFormatterOffset; }

const N183SentenceDef_s& Row(const char* formatter)
{
    // Looks a row up by its formatter and records a test failure when the lookup finds nothing.
    const N183SentenceDef_s* def = FindSentenceDef(formatter);
    EXPECT_NE(def, nullptr) << formatter;
    return *def;
}

// The field numbers of a row's descriptors in table order; a number may repeat, as APB's 7 does.
std::vector<int> FieldNumbers(const N183SentenceDef_s& row)
{
    std::vector<int> numbers;
    for (unsigned k = 0; k < row.descriptorCount; ++k)
        numbers.push_back(row.descriptors[k].fieldNumber);
    return numbers;
}

// ---- consistency of the tables as a whole

TEST(N183TablesConsistency, CountsAndDescriptorMatchTheTables)
{
    EXPECT_EQ(kN183SentenceCount, 143u);
    EXPECT_EQ(kN183FieldDefCount, 177u);
    EXPECT_EQ(N183SentenceTableHeader.word0, 3u);
    EXPECT_EQ(N183SentenceTableHeader.word1, 3010u);
    EXPECT_EQ(N183SentenceTableHeader.rowCount, kN183SentenceCount);
    EXPECT_EQ(N183SentenceTableHeader.rows, N183SentenceTable);

    // The descriptor counts must add up to the field-table size; together with the
    // consecutive-slice test, this gives each descriptor exactly one row.
    unsigned without = 0;
    unsigned descriptors = 0;
    for (const N183SentenceDef_s& row : N183SentenceTable) {
        without += row.descriptorCount == 0;
        descriptors += row.descriptorCount;
    }
    EXPECT_EQ(without, 104u);
    EXPECT_EQ(descriptors, kN183FieldDefCount);
}

TEST(N183TablesConsistency, RowsAreSortedByFormatterForTheBinarySearch)
{
    for (uint32_t i = 1; i < kN183SentenceCount; ++i) {
        // Formatters compared with strcmp must never decrease, and equal neighbours are allowed
        // only for MWV, whose two rows differ by their discriminator.
        const int order = std::strcmp(N183SentenceTable[i - 1].key + kN183KeyFormatterOffset,
                                      N183SentenceTable[i].key + kN183KeyFormatterOffset);
        EXPECT_LE(order, 0) << i;
        if (order == 0) {
            EXPECT_EQ(Formatter(N183SentenceTable[i]), "MWV") << "only MWV may occur twice, row " << i;
        }
    }
    // Sorting by the whole key would put AIABK first.
    EXPECT_STREQ(N183SentenceTable[0].key, "GPAAM");
    EXPECT_STREQ(N183SentenceTable[1].key, "AIABK");
}

TEST(N183TablesConsistency, EveryFormatterIsFoundAtTheFirstRowOfItsRun)
{
    for (uint32_t i = 0; i < kN183SentenceCount; ++i) {
        const N183SentenceDef_s& row = N183SentenceTable[i];
        // rowIndex equals the row's position, and the lookup returns the first row of a run of
        // equal formatters, so the second MWV row maps to the one before it.
        EXPECT_EQ(row.rowIndex, i);
        const std::string formatter = Formatter(row);
        const N183SentenceDef_s* found = FindSentenceDef(formatter.c_str());
        ASSERT_NE(found, nullptr) << formatter;
        EXPECT_EQ(found, i > 0 && Formatter(N183SentenceTable[i - 1]) == formatter ? &row - 1 : &row)
            << formatter;
    }
}

TEST(N183TablesConsistency, DescriptorSlicesAreConsecutiveAndCoverTheFieldTable)
{
    int32_t next = 0;
    for (const N183SentenceDef_s& row : N183SentenceTable) {
        // Rows without descriptors carry nullptr and -1; each row with descriptors starts where
        // the previous slice ended, and within a slice field numbers never decrease.
        if (row.descriptorCount == 0) {
            EXPECT_EQ(row.descriptors, nullptr) << row.key;
            EXPECT_EQ(row.firstDescriptorIndex, -1) << row.key;
            continue;
        }
        EXPECT_EQ(row.firstDescriptorIndex, next) << row.key;
        EXPECT_EQ(row.descriptors, &N183FieldDefTable[next]) << row.key;
        for (unsigned k = 1; k < row.descriptorCount; ++k)
            EXPECT_LE(row.descriptors[k - 1].fieldNumber, row.descriptors[k].fieldNumber) << row.key << " " << k;
        next += row.descriptorCount;
    }
    // The slices end exactly at the field table's end, so no descriptor is left over.
    EXPECT_EQ(next, static_cast<int32_t>(kN183FieldDefCount));
}

TEST(N183TablesConsistency, RepeatedGroupsAreExactlyGsaGsvVdmVdoAndFitTheirSentence)
{
    std::set<std::string> grouped;
    for (const N183SentenceDef_s& row : N183SentenceTable) {
        for (unsigned k = 0; k < row.descriptorCount; ++k) {
            const N183FieldDef_s& d = row.descriptors[k];
            // A nonzero groupSize marks the start of a repeated group, which must end within the
            // row's own descriptors and repeat at least once.
            if (d.groupSize == 0)
                continue;
            grouped.insert(Formatter(row));
            EXPECT_LE(k + d.groupSize, row.descriptorCount) << row.key;
            EXPECT_GT(d.maxRepeats, 0) << row.key;
        }
    }
    EXPECT_EQ(grouped, (std::set<std::string>{"GSA", "GSV", "VDM", "VDO"}));
}

TEST(N183TablesConsistency, StartCharactersDiscriminatorsAndTexts)
{
    std::vector<std::string> bang;
    unsigned emptyNames = 0;
    for (const N183SentenceDef_s& row : N183SentenceTable) {
        // Every row starts with '$' or '!'. Every row except MWV carries discriminator field 255
        // with value '!', names may be empty but descriptions never are, and the interval is 0,
        // 1000, 2000 or 4000.
        ASSERT_TRUE(row.startChar == '$' || row.startChar == '!') << row.key;
        if (row.startChar == '!')
            bang.push_back(row.key);
        emptyNames += row.name[0] == '\0';
        EXPECT_NE(row.description[0], '\0') << row.key;
        EXPECT_TRUE(row.transmitInterval == 0 || row.transmitInterval == 1000 || row.transmitInterval == 2000 ||
                    row.transmitInterval == 4000)
            << row.key;
        if (Formatter(row) == "MWV") {
            EXPECT_EQ(row.discriminatorField, 1) << row.key;
        } else {
            EXPECT_EQ(row.discriminatorField, 255) << row.key;
            EXPECT_EQ(row.discriminatorValue, '!') << row.key;
        }
    }
    // Only these four keys start with '!'.
    EXPECT_THAT(bang, ElementsAre("AIABM", "AIBBM", "AIVDM", "AIVDO"));
    EXPECT_EQ(emptyNames, 7u);
}

// ---- spot checks of stored texts and numbers

TEST(N183TablesSpotCheck, FirstLastAndMwvRows)
{
    EXPECT_STREQ(N183SentenceTable[0].name, "Waypoint Arrival Alarm");
    EXPECT_STREQ(N183SentenceTable[142].key, "GPZZU");
    EXPECT_STREQ(N183SentenceTable[142].name, "Time, UTC");

    // Rows 73 and 74 are the two MWV rows, told apart by 'R' or 'T' in field 1; their descriptor
    // indexes 90 and 92 give the relative row two descriptors, and the lookup lands on the
    // relative row.
    const N183SentenceDef_s& relative = N183SentenceTable[73];
    const N183SentenceDef_s& theoretical = N183SentenceTable[74];
    EXPECT_STREQ(relative.name, "Wind Speed and Angle (Relative)");
    EXPECT_STREQ(theoretical.name, "Wind Speed and Angle (Theoretical)");
    EXPECT_EQ(relative.discriminatorValue, 'R');
    EXPECT_EQ(theoretical.discriminatorValue, 'T');
    EXPECT_EQ(relative.firstDescriptorIndex, 90);
    EXPECT_EQ(theoretical.firstDescriptorIndex, 92);
    EXPECT_STREQ(theoretical.descriptors[0].label, "Wind angle true, 0 to 359 degrees");
    EXPECT_EQ(&Row("MWV"), &relative);
}

TEST(N183TablesSpotCheck, RmcGsvApbAndTheLastDescriptor)
{
    const N183SentenceDef_s& rmc = Row("RMC");
    EXPECT_EQ(rmc.rowIndex, 78u);
    EXPECT_EQ(rmc.firstDescriptorIndex, 109);
    // RMC has nine descriptors starting at 109, and its fields 3, 5 and 10 have none.
    EXPECT_THAT(FieldNumbers(rmc), ElementsAre(0, 1, 2, 4, 6, 7, 8, 9, 11));
    EXPECT_STREQ(rmc.descriptors[8].label, "Positioning system mode indicator");

    const N183SentenceDef_s& gsv = Row("GSV");
    EXPECT_EQ(gsv.rowIndex, 41u);
    EXPECT_EQ(gsv.firstDescriptorIndex, 60);
    EXPECT_STREQ(N183FieldDefTable[63].label, "Satellite ID (PRN) number");
    // Entry 63 is GSV's fourth descriptor, and it starts a group of four fields repeated up to
    // four times.
    EXPECT_EQ(N183FieldDefTable[63].groupSize, 4);
    EXPECT_EQ(N183FieldDefTable[63].maxRepeats, 4);

    const N183SentenceDef_s& apb = Row("APB");
    EXPECT_EQ(apb.rowIndex, 10u);
    // APB describes fields 7, 10 and 12 twice each; for field 7 the two labels are the magnetic
    // and the true bearing.
    EXPECT_THAT(FieldNumbers(apb), ElementsAre(2, 5, 6, 7, 7, 9, 10, 10, 12, 12, 14));
    EXPECT_STREQ(apb.descriptors[3].label, "Bearing origin to destination, M");
    EXPECT_STREQ(apb.descriptors[4].label, "Bearing origin to destination, T");

    // Index 176 is the last entry of the 177-entry field table.
    EXPECT_EQ(N183FieldDefTable[176].fieldNumber, 2);
    EXPECT_STREQ(N183FieldDefTable[176].label, "Destination waypoint ID");
}

TEST(N183TablesSpotCheck, TextsAreStoredVerbatim)
{
    // Names and labels must match the stored text character for character, spelling and quotes
    // included, and HCC's name is empty.
    EXPECT_STREQ(Row("APA").name, "Autopilot Sentence \"A\"");
    EXPECT_STREQ(Row("APB").name, "Heading/Track Controller (Autopilot) Sentence \"B\"");
    EXPECT_STREQ(Row("VPE").name, "Speed, Dead Reckoned parrallel to True Wind");
    EXPECT_STREQ(Row("GLC").name, "Geographic PositionLoran-C");
    EXPECT_STREQ(Row("XTR").name, "CrossTrack Error Dead Reckoning");
    EXPECT_STREQ(Row("HCC").name, "");
    EXPECT_STREQ(Row("GSA").descriptors[5].label, "Horizontal dilution of precision (VDOP)");
    EXPECT_STREQ(Row("MDA").descriptors[10].label, "Wind speed, meters /second");
}

}  // namespace
