/*
 * Checks the PGN descriptor, field definition, data dictionary, basic kind, enumeration value and
 * repository mapping tables, first for consistency across whole tables and then against
 * hand-picked facts. Small helpers find a PGN row by linear search, list its fields in order, and
 * work out a field's size in bits, whether it is variable, and the number of extra PGNs a range
 * row covers. The consistency tests tie the tables together: each PGN owns a contiguous slice of
 * the field table, and each field names a dictionary row whose basic kind fixes its size. Stored
 * offsets are running bit sums that become unknown after the first variable field. The fact tests
 * are parameterised, with printers and names that identify each PGN and field.
 */
#include "protocol/n2k_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Key = std::pair<uint32_t, unsigned>;

// Linear scan returning the first row with this PGN, or nullptr when none matches.
const PGNDef_s* Row(uint32_t pgn)
{
    for (const PGNDef_s& p : PGNDefTable)
        if (p.pgn == pgn) return &p;
    return nullptr;
}

// Checks use EXPECT, so a bad PGN or index records a failure instead of stopping the caller.
const N2KFieldDef_s& Field(uint32_t pgn, unsigned index)
{
    const PGNDef_s* p = Row(pgn);
    EXPECT_NE(p, nullptr) << pgn;
    EXPECT_LT(index, p->fieldCount) << pgn;
    return p->fields[index];
}

// Field pointers in table order; a row with no fields yields an empty vector, and its null fields
// pointer is never read.
std::vector<const N2KFieldDef_s*> FieldsOf(const PGNDef_s& p)
{
    std::vector<const N2KFieldDef_s*> out;
    for (uint32_t k = 0; k < p.fieldCount; ++k) out.push_back(&p.fields[k]);
    return out;
}

// A size of 255 in either column marks a field whose length is not fixed.
bool IsVariable(const N2KFieldDef_s& f) { return f.byteSize == 255 || f.bitSize == 255; }
// A nonzero byte size wins: byteSize 2 gives 16 bits, and byteSize 0 with bitSize 11 gives 11.
// Callers test IsVariable first, because 255 bytes would read as 2040 bits.
uint32_t SizeInBits(const N2KFieldDef_s& f) { return f.byteSize ? f.byteSize * 8u : f.bitSize; }
// Kinds 9 to 17 are the byte-width integer kinds whose widths are checked further below.
bool IsByteKind(uint32_t kind) { return kind >= 9 && kind <= 17; }
// XOR with 0x03FFFF00 leaves ones where the mask lets the PGN vary in bits 8 to 25, and the shift
// drops the low byte; the values are pinned below as Span(1) = 0 and Span(2) = 255.
uint32_t Span(uint8_t rangeType) { return (PGNRangeMasks[rangeType] ^ 0x03FFFF00u) >> 8; }

// ---- consistency of the tables as a whole

TEST(N2KTablesConsistency, DescriptorAndFieldCountsAddUp)
{
    // These counts fix the table sizes, so adding or removing a row means updating them.
    EXPECT_EQ(kPGNDefCount, 122u);
    EXPECT_EQ(kN2KFieldDefCount, 1147u);
    EXPECT_EQ(kDataDictCount, 310u);
    EXPECT_EQ(kBasicKindCount, 18u);
    EXPECT_EQ(kDDEnumValueCount, 333u);
    EXPECT_EQ(kRepoMappingCount, 295u);

    EXPECT_EQ(PGNDefTableHeader.word0, 1u);
    EXPECT_EQ(PGNDefTableHeader.word1, 13000u);
    EXPECT_EQ(PGNDefTableHeader.word2, 1u);
    // The header's count and pointer must describe the same table that the tests iterate.
    EXPECT_EQ(PGNDefTableHeader.rowCount, kPGNDefCount);
    EXPECT_EQ(PGNDefTableHeader.rows, PGNDefTable);

    uint32_t fields = 0;
    // Together with the slice test, a matching sum shows the PGN slices cover the field table
    // exactly.
    for (const PGNDef_s& p : PGNDefTable) fields += p.fieldCount;
    EXPECT_EQ(fields, kN2KFieldDefCount);
}

TEST(N2KTablesConsistency, PGNsAscendWithoutOverlapAndOnlyTheElevenRangeRowsSpan256)
{
    // The only rows of range type 2, listed in table order.
    const std::vector<uint32_t> rangeRows = {59392, 59904, 60160, 60416, 60928, 61184,
                                             65280, 126208, 126464, 126720, 130816};
    std::vector<uint32_t> seen;
    for (uint32_t i = 0; i < kPGNDefCount; ++i) {
        const PGNDef_s& p = PGNDefTable[i];
        EXPECT_EQ(p.rowIndex, i);
        // Any other range type stops the test, because Span indexes PGNRangeMasks by it.
        ASSERT_TRUE(p.rangeType == 1 || p.rangeType == 2) << p.pgn;
        if (p.rangeType == 2) seen.push_back(p.pgn);
        if (i + 1 < kPGNDefCount) {
            // A range row must end below the next PGN: 59392 covers 59392 to 59647, and the next
            // row, 59904, lies above that.
            EXPECT_LT(p.pgn + Span(p.rangeType), PGNDefTable[i + 1].pgn) << p.pgn;
        }
    }
    EXPECT_EQ(seen, rangeRows);
    EXPECT_EQ(Span(1), 0u);
    EXPECT_EQ(Span(2), 255u);
}

TEST(N2KTablesConsistency, EveryPGNPointsAtItsOwnSliceOfFields)
{
    // Running index into N2KFieldDefTable; rows with no fields leave it unchanged and carry a null
    // pointer and -1.
    int32_t next = 0;
    for (const PGNDef_s& p : PGNDefTable) {
        if (p.fieldCount == 0) {
            EXPECT_EQ(p.fields, nullptr) << p.pgn;
            EXPECT_EQ(p.firstFieldIndex, -1) << p.pgn;
            continue;
        }
        EXPECT_EQ(p.firstFieldIndex, next) << p.pgn;
        // The test stops here, because a wrong pointer would make the loop read another PGN's
        // fields.
        ASSERT_EQ(p.fields, &N2KFieldDefTable[next]) << p.pgn;
        for (uint32_t k = 0; k < p.fieldCount; ++k) {
            EXPECT_EQ(p.fields[k].pgn, p.pgn);
            EXPECT_EQ(p.fields[k].fieldIndex, k) << p.pgn;
            EXPECT_EQ(p.fields[k].fieldIndexAgain, k) << p.pgn;
        }
        next += static_cast<int32_t>(p.fieldCount);
    }
    // After the last row, every field has been claimed by exactly one slice.
    EXPECT_EQ(next, static_cast<int32_t>(kN2KFieldDefCount));
}

TEST(N2KTablesConsistency, StoredOffsetsAreTheRunningSizeUpToTheFieldBehindTheFirstVariableOne)
{
    for (const PGNDef_s& p : PGNDefTable) {
        int32_t offset = 0;
        int variableAt = -1;
        int k = 0;
        for (const N2KFieldDef_s* f : FieldsOf(p)) {
            // Offsets are known up to the first variable field and for the field right after it,
            // which is placed as if the variable field filled 255 bytes; 130067 has a variable
            // field at 96, so the next field sits at 96 + 2040 = 2136 and the one after that is
            // -1.
            const int32_t expected = (variableAt < 0 || k == variableAt + 1) ? offset : -1;
            EXPECT_EQ(f->bitOffset, expected) << p.pgn << " field " << k;
            // Once a variable field is seen the running offset stops growing, because later fields
            // are not checked against it.
            if (variableAt < 0) {
                if (IsVariable(*f)) {
                    variableAt = k;
                    offset += 255 * 8;
                } else {
                    offset += static_cast<int32_t>(SizeInBits(*f));
                }
            }
            ++k;
        }
    }
}

TEST(N2KTablesConsistency, FixedLengthPGNsAreFilledByTheirFieldsSaveTheKnownShortOnes)
{
    // Rows whose field list ends before their data length.
    const std::map<uint32_t, uint32_t> shortRows = {{59904, 24},   {127258, 48},  {127512, 20}, {129039, 201},
                                                    {129040, 427}, {129538, 122}, {129794, 597}};
    // Fixed-length rows that still end in a variable field, so their fixed bits only need to fit.
    const std::set<uint32_t> fixedWithVariableTail = {61184, 65280};
    for (const PGNDef_s& p : PGNDefTable) {
        // Rows with dataLength 255, such as 126208, and rows with no fields have no length to
        // fill.
        if (p.dataLength == 255 || p.fieldCount == 0) continue;
        uint32_t bits = 0;
        bool variable = false;
        for (const N2KFieldDef_s* f : FieldsOf(p)) {
            if (IsVariable(*f)) variable = true;
            else bits += SizeInBits(*f);
        }
        if (variable) {
            EXPECT_TRUE(fixedWithVariableTail.count(p.pgn)) << p.pgn;
            EXPECT_LE(bits, p.dataLength * 8) << p.pgn;
        } else if (auto it = shortRows.find(p.pgn); it != shortRows.end()) {
            EXPECT_EQ(bits, it->second) << p.pgn;
            EXPECT_LT(bits, p.dataLength * 8) << p.pgn;
        } else {
            // Every other fixed-length row must be filled exactly, with no gap after its last
            // field.
            EXPECT_EQ(bits, p.dataLength * 8) << p.pgn;
        }
    }
}

TEST(N2KTablesConsistency, NoFieldFollowsAVariableBitField)
{
    // A bitSize of 255 is allowed only on the last field of a PGN.
    for (const PGNDef_s& p : PGNDefTable)
        for (uint32_t k = 0; k + 1 < p.fieldCount; ++k)
            EXPECT_NE(p.fields[k].bitSize, 255) << p.pgn << " field " << k;
}

TEST(N2KTablesConsistency, RepeatedGroupsRunToTheLastFieldAndTheirCountFieldComesFirst)
{
    std::set<uint32_t> counted, toTheEnd;
    for (const PGNDef_s& p : PGNDefTable) {
        for (const N2KFieldDef_s* f : FieldsOf(p)) {
            // A groupSize of 0 means the field starts no repeated group, and such a field must
            // hold 255 in countField as its "none" value.
            if (f->groupSize == 0) {
                EXPECT_EQ(f->countField, 255u) << p.pgn << " field " << unsigned(f->fieldIndex);
                continue;
            }
            // A group always runs from its first field through the last field of the PGN.
            EXPECT_EQ(f->fieldIndex + f->groupSize, p.fieldCount) << p.pgn;
            // A group with no count field repeats until the data ends, and insert() failing would
            // mean a second such group in the same PGN.
            if (f->countField == 255) {
                EXPECT_TRUE(toTheEnd.insert(p.pgn).second) << p.pgn;
                continue;
            }
            EXPECT_TRUE(counted.insert(p.pgn).second) << p.pgn;
            // The count field must come before the group so it is decoded first, and the test
            // stops here because the next line indexes the field list with it.
            ASSERT_LT(f->countField, f->fieldIndex) << p.pgn;
            // The count is read at its stored offset, so it must have one, and a kind that extracts.
            const N2KFieldDef_s& count = p.fields[f->countField];
            EXPECT_GE(count.bitOffset, 0) << p.pgn;
            const uint32_t kind = DataDictionary[count.ddRow].basicKind;
            // The count has to be kind 7, which is the bit-field kind, or one of the byte kinds.
            EXPECT_TRUE(kind == 7 || IsByteKind(kind)) << p.pgn;
        }
    }
    EXPECT_EQ(counted, (std::set<uint32_t>{126208, 127503, 127504, 129029, 129540}));
    EXPECT_EQ(toTheEnd, (std::set<uint32_t>{129285, 129808, 130064, 130065, 130067, 130068, 130069, 130070,
                                            130071, 130072, 130073, 130074}));
}

TEST(N2KTablesConsistency, OnlyTheTwoKnownFieldsAreSpecial)
{
    std::vector<Key> special;
    for (const N2KFieldDef_s& f : N2KFieldDefTable)
        if (f.special) special.emplace_back(f.pgn, f.fieldIndex);
    // Exactly these two (PGN, field) pairs have special set, in table order.
    EXPECT_EQ(special, (std::vector<Key>{{126208, 6}, {129808, 21}}));
}

TEST(N2KTablesConsistency, EveryFieldUsesASizedRowOfItsOwnSize)
{
    for (const N2KFieldDef_s& f : N2KFieldDefTable) {
        // The test stops here because ddRow indexes DataDictionary right after this check.
        ASSERT_LT(f.ddRow, kDataDictCount);
        const DataDictEntry_s& r = DataDictionary[f.ddRow];
        const std::string where = std::to_string(f.pgn) + " field " + std::to_string(f.fieldIndex);
        if (f.ddRow == kDDRowReserved) {
            // A reserved field still moves the cursor by its own size.
            EXPECT_GT(f.bitSize, 0) << where;
            EXPECT_EQ(f.byteSize, 0) << where;
            continue;
        }
        // Row 0 may be used only by special fields.
        if (f.ddRow == 0) {
            EXPECT_TRUE(f.special) << where;
            continue;
        }
        // A row of size 0 would turn the field into "Reserved field" in a decode.
        EXPECT_TRUE(r.bitSize || r.byteSize) << where;
        // For bit kinds the field copies the row's bit width and has no byte size.
        if (IsBitKind(r.basicKind)) {
            EXPECT_EQ(f.bitSize, r.bitSize) << where;
            EXPECT_EQ(f.byteSize, 0) << where;
        } else if (IsByteKind(r.basicKind)) {
            EXPECT_EQ(f.byteSize, r.byteSize) << where;
            EXPECT_EQ(r.byteSize, BasicKindTable[r.basicKind].byteSize) << where;
            EXPECT_EQ(f.bitSize, 0) << where;
            EXPECT_TRUE(f.bitOffset < 0 || f.bitOffset % 8 == 0) << where;
        } else if (r.basicKind == 1 || r.basicKind == 3) {
            EXPECT_EQ(r.byteSize, 255) << where;
            EXPECT_GT(f.byteSize, 0) << where;
            if (r.basicKind == 1) {
                EXPECT_EQ(f.byteSize, 255) << where;
            }
        } else {
            // Any other row must be kind 4 and four bytes wide.
            EXPECT_EQ(r.basicKind, 4u) << where;
            EXPECT_EQ(f.byteSize, 4) << where;
        }
        // Every field using the binary bit field row is variable in bits.
        if (f.ddRow == kDDRowBinaryBitField) {
            EXPECT_EQ(f.bitSize, 255) << where;
        }
    }
}

TEST(N2KTablesConsistency, DataDictionaryNumbersRiseFromTheRowIndex)
{
    for (uint32_t i = 0; i < kDataDictCount; ++i) {
        EXPECT_EQ(DataDictionary[i].row, i);
        // Rows 0 to 115 use their own index as ddNumber; later numbers skip ahead (row 116 is 117,
        // row 309 is 900) but still rise strictly.
        if (i <= 115) {
            EXPECT_EQ(DataDictionary[i].ddNumber, i);
        }
        if (i > 0) {
            EXPECT_GT(DataDictionary[i].ddNumber, DataDictionary[i - 1].ddNumber) << i;
        }
    }
    EXPECT_EQ(DataDictionary[116].ddNumber, 117u);
    EXPECT_EQ(DataDictionary[141].ddNumber, 142u);
    EXPECT_EQ(DataDictionary[309].ddNumber, 900u);
    EXPECT_STREQ(DataDictionary[kDDRowReserved].name, "Reserved field");
    EXPECT_STREQ(DataDictionary[kDDRowBinaryBitField].name, "Binary Bit Field");
}

TEST(N2KTablesConsistency, OnlyTheEightScaledRowsCarryAMultiplier)
{
    // Dictionary row mapped to its multiplier; every other row must carry 1.
    const std::map<uint32_t, int8_t> scaled = {{128, -4}, {149, -32}, {214, 4},  {223, -32},
                                               {230, 4},  {232, 5},   {279, 36}, {282, 2}};
    for (uint32_t i = 0; i < kDataDictCount; ++i) {
        auto it = scaled.find(i);
        EXPECT_EQ(DataDictionary[i].multiplier, it == scaled.end() ? 1 : it->second) << i;
    }
}

TEST(N2KTablesConsistency, UnitTextsFollowTheUnitCode)
{
    struct Unit {
        const char* singular;
        const char* plural;
        const char* symbol;
    };
    // Unit code mapped to its three texts. Codes 3 and 23 share the same texts, and a code missing
    // from this map stops the test.
    const std::map<uint32_t, Unit> units = {
        {0, {"", "", ""}},
        {1, {"Amp", "Amps", "A"}},
        {2, {"Degree", "Degrees", "Deg"}},
        {3, {"Second", "Seconds", "s"}},
        {4, {"Date", "Date", "Date"}},
        {5, {"Decibel", "Decibels", "dB"}},
        {6, {"Hertz", "Hertz", "Hz"}},
        {7, {"Kelvin", "Kelvin", "K"}},
        {8, {"Metre", "Metres", "m"}},
        {9, {"Cubic Metre", "Cubic Metres", "cu m"}},
        {10, {"Cubic Metres Per Hour", "Cubic Metres Per Hour", "cu m/h"}},
        {11, {"Metre Per Second", "Metres Per Second", "m/s"}},
        {13, {"Microvolt Per Metre Squared", "Microvolts Per Metre Squared", "uV/m/m"}},
        {14, {"Minute", "Minutes", "Min"}},
        {17, {"Pascal", "Pascals", "Pa"}},
        {18, {"Pascal per Hour", "Pascals per Hour", "Pa/h"}},
        {19, {"Percent", "Percent", "%"}},
        {20, {"Radian", "Radians", "Rad"}},
        {21, {"Radian per Second", "Radians per Second", "Rad/s"}},
        {22, {"Rev Per Minute", "Revs Per Minute", "RPM"}},
        {23, {"Second", "Seconds", "s"}},
        {25, {"Volt", "Volts", "V"}},
        {26, {"Watt", "Watts", "W"}},
        {28, {"Ratio", "Ratio", "Ratio"}},
        {29, {"VAR", "VAR", "VAR"}},
        {30, {"Coulomb", "Coulombs", "C"}},
        {31, {"Volt RMS", "Volts RMS", "VRMS"}},
        {32, {"Puekert Exp", "Puekert Exp", "Puekert Exp"}},
    };
    for (const DataDictEntry_s& r : DataDictionary) {
        auto it = units.find(r.unitCode);
        ASSERT_NE(it, units.end()) << r.row;
        EXPECT_STREQ(r.unitSingular, it->second.singular) << r.row;
        EXPECT_STREQ(r.unitPlural, it->second.plural) << r.row;
        EXPECT_STREQ(r.unitSymbol, it->second.symbol) << r.row;
        // The formatter never switches on 3; only the two arc-second rows use it.
        EXPECT_EQ(r.unitCode == 3, r.row == 233 || r.row == 234) << r.row;
        // Both spare text columns are empty in every row.
        EXPECT_STREQ(r.text1, "") << r.row;
        EXPECT_STREQ(r.text2, "") << r.row;
    }
}

TEST(N2KTablesConsistency, ByteKindsCarryTheirWidthAndSignClass)
{
    struct Kind {
        uint32_t kind, kindClass, byteSize;
    };
    // Kind, class and byte width. Kinds 9 to 13 form class 4, and kinds 14 to 17 form class 5.
    const Kind kinds[] = {{9, 4, 1},  {10, 4, 2}, {11, 4, 3}, {12, 4, 4}, {13, 4, 8},
                          {14, 5, 1}, {15, 5, 2}, {16, 5, 4}, {17, 5, 8}};
    for (const Kind& k : kinds) {
        EXPECT_EQ(BasicKindTable[k.kind].kindClass, k.kindClass) << k.kind;
        EXPECT_EQ(BasicKindTable[k.kind].byteSize, k.byteSize) << k.kind;
    }
    EXPECT_EQ(BasicKindTable[7].kindClass, uint32_t{kKindClassBitField});
    EXPECT_EQ(BasicKindTable[8].kindClass, uint32_t{kKindClassBitFieldZeroNull});
}

TEST(N2KTablesConsistency, EnumerationRowsAreGroupedByDDNumberWithTheirOwnIdentifier)
{
    // groups collects the ddNumbers already seen, so a number that comes back after a different
    // one shows a split group.
    std::set<uint32_t> groups;
    std::set<uint32_t> ddNumbers;
    for (const DataDictEntry_s& r : DataDictionary) ddNumbers.insert(r.ddNumber);
    for (uint32_t i = 0; i < kDDEnumValueCount; ++i) {
        const DDEnumValue_s& e = DDEnumValueTable[i];
        if (i > 0) {
            // Values must be sorted by ddNumber, with no number going backwards.
            EXPECT_GE(e.ddNumber, DDEnumValueTable[i - 1].ddNumber) << i;
            // a group is never split
            if (e.ddNumber != DDEnumValueTable[i - 1].ddNumber) {
                EXPECT_FALSE(groups.count(e.ddNumber)) << i;
            }
        }
        groups.insert(e.ddNumber);

        // An identifier has the form DD117_DirectionReference_0x01: a 6-character head, an
        // alphanumeric middle and a 5-character tail. The substr offsets 6 and 11 below depend on
        // those two widths.
        char head[16], tail[16];
        std::snprintf(head, sizeof head, "DD%03u_", unsigned(e.ddNumber));
        std::snprintf(tail, sizeof tail, "_0x%02X", unsigned(e.value));
        const std::string id = e.identifier;
        // The test stops here so the middle part below is never empty or negative in length.
        ASSERT_GT(id.size(), std::strlen(head) + std::strlen(tail)) << i;
        EXPECT_EQ(id.substr(0, 6), head) << i;
        EXPECT_EQ(id.substr(id.size() - 5), tail) << i;
        for (char c : id.substr(6, id.size() - 11)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << id;
        EXPECT_STREQ(e.label, "Value") << i;
        EXPECT_GT(std::strlen(e.text), 0u) << i;
        // Group 502 has no dictionary row, and every other group must match some row's ddNumber.
        if (e.ddNumber != 502) {
            EXPECT_TRUE(ddNumbers.count(e.ddNumber)) << e.ddNumber;
        }
    }
    EXPECT_EQ(groups.size(), 49u);
}

TEST(N2KTablesConsistency, RepositoryRowsAreSortedAndFlagEightSinglePairs)
{
    // The (PGN, field) pairs that have checkNotAvailable set, each of which must appear in exactly
    // one repository row.
    const std::set<Key> flaggedPairs = {{129029, 6},  {129029, 7}, {129029, 15}, {129029, 16},
                                        {129539, 1},  {129539, 2}, {129793, 8},  {129793, 9}};
    std::map<Key, int> rowsPerPair;
    std::set<Key> flagged;
    for (uint32_t i = 0; i < kRepoMappingCount; ++i) {
        const RepoMapping_s& r = RepoMappingTable[i];
        const Key key{r.pgn, r.fieldIndex};
        if (i > 0) {
            const Key prev{RepoMappingTable[i - 1].pgn, RepoMappingTable[i - 1].fieldIndex};
            // std::pair compares by PGN first and then by field index, so rows must be sorted on
            // both.
            EXPECT_LE(prev, key) << i;
        }
        ++rowsPerPair[key];
        if (r.checkNotAvailable) flagged.insert(key);
        const PGNDef_s* p = Row(r.pgn);
        ASSERT_NE(p, nullptr) << r.pgn;
        EXPECT_LT(r.fieldIndex, p->fieldCount) << r.pgn;
        // A modifierFieldIndex of 255 means no modifier; any other value must name a field of the
        // same PGN.
        EXPECT_TRUE(r.modifierFieldIndex == 255 || r.modifierFieldIndex < p->fieldCount) << r.pgn;
    }
    EXPECT_EQ(flagged, flaggedPairs);
    for (const Key& k : flaggedPairs) EXPECT_EQ(rowsPerPair[k], 1) << k.first << "/" << k.second;

    // Field 10 of 127237 is mapped twice, in rows 3 and 4, and field 11 is not mapped at all.
    const Key headingToSteer{127237, 10};
    EXPECT_EQ(Key(RepoMappingTable[3].pgn, RepoMappingTable[3].fieldIndex), headingToSteer);
    EXPECT_EQ(Key(RepoMappingTable[4].pgn, RepoMappingTable[4].fieldIndex), headingToSteer);
    EXPECT_EQ(rowsPerPair[headingToSteer], 2);
    EXPECT_EQ(rowsPerPair.count(Key{127237, 11}), 0u);
}

// ---- well-known facts, one table per kind of fact

struct FieldFact {
    // Expected facts for one field. Name, sizes and offset are read from the field row, and kind,
    // exponent, multiplier and unit code from its dictionary row.
    uint32_t pgn;
    unsigned index;
    const char* name;
    uint8_t bitSize, byteSize;
    int32_t bitOffset;
    uint32_t kind;
    int8_t exponent, multiplier;
    uint32_t unitCode;
};

// googletest uses this to print a parameter in failure messages, naming only the PGN and field.
void PrintTo(const FieldFact& c, std::ostream* os) { *os << c.pgn << " field " << c.index; }

class N2KTablesFieldFact : public ::testing::TestWithParam<FieldFact> {};

TEST_P(N2KTablesFieldFact, HasTheExpectedSizeOffsetAndScaling)
{
    const FieldFact& c = GetParam();
    const N2KFieldDef_s& f = Field(c.pgn, c.index);
    const DataDictEntry_s& r = DataDictionary[f.ddRow];
    EXPECT_STREQ(f.name, c.name);
    EXPECT_EQ(f.bitSize, c.bitSize);
    EXPECT_EQ(f.byteSize, c.byteSize);
    EXPECT_EQ(f.bitOffset, c.bitOffset);
    EXPECT_EQ(r.basicKind, c.kind);
    EXPECT_EQ(r.exponent, c.exponent);
    EXPECT_EQ(r.multiplier, c.multiplier);
    EXPECT_EQ(r.unitCode, c.unitCode);
}

// The lambda names each case after its PGN and field, for example PGN127250Field1. Latitude shows
// the scale difference: 129025 stores 4 bytes at exponent -7, while 129029 stores 8 bytes at
// exponent -16.
INSTANTIATE_TEST_SUITE_P(
    WellKnownFields, N2KTablesFieldFact,
    ::testing::Values(
        FieldFact{127250, 1, "Heading Sensor Reading", 0, 2, 8, 15, -4, 1, 20},
        FieldFact{127250, 2, "Deviation", 0, 2, 24, 10, -4, 1, 20},
        FieldFact{127250, 4, "Heading Sensor Reference", 2, 0, 56, 7, 0, 1, 0},
        FieldFact{128267, 1, "Water Depth, Transducer", 0, 4, 8, 16, -2, 1, 8},
        FieldFact{129025, 0, "Latitude", 0, 4, 0, 12, -7, 1, 2},
        FieldFact{129025, 1, "Longitude", 0, 4, 32, 12, -7, 1, 2},
        FieldFact{129029, 3, "Latitude", 0, 8, 56, 13, -16, 1, 2},
        FieldFact{129027, 2, "Latitude Delta", 0, 3, 16, 11, -5, 1, 3},
        FieldFact{130306, 1, "Wind Speed", 0, 2, 8, 15, -2, 1, 11},
        FieldFact{130312, 3, "Actual Temperature", 0, 2, 24, 15, -2, 1, 7},
        FieldFact{129026, 3, "Course Over Ground", 0, 2, 16, 15, -4, 1, 20},
        FieldFact{129026, 4, "Speed Over Ground", 0, 2, 32, 15, -2, 1, 11},
        FieldFact{127251, 1, "Rate of Turn", 0, 4, 8, 12, -6, -32, 21},
        FieldFact{127488, 1, "Engine Speed", 0, 2, 8, 15, 0, -4, 22},
        FieldFact{127505, 2, "Fluid Level", 0, 2, 8, 10, -3, 4, 19},
        FieldFact{126992, 3, "Date", 0, 2, 16, 15, 0, 1, 4},
        FieldFact{126992, 4, "Time", 0, 4, 32, 16, -4, 1, 23},
        FieldFact{128275, 2, "Total Cumulative Distance", 0, 4, 48, 16, 0, 1, 8},
        FieldFact{126996, 2, "Manufacturer's Model ID", 0, 32, 32, 3, 0, 1, 0},
        FieldFact{60928, 1, "Manufacturer Code", 11, 0, 21, 7, 0, 1, 0}),
    [](const ::testing::TestParamInfo<FieldFact>& info) {
        return "PGN" + std::to_string(info.param.pgn) + "Field" + std::to_string(info.param.index);
    });

struct OffsetFact {
    uint32_t pgn;
    // Stored offset of each field in order, with -1 where the offset follows a variable field and
    // is unknown.
    std::vector<int32_t> offsets;
};

void PrintTo(const OffsetFact& c, std::ostream* os) { *os << c.pgn; }

class N2KTablesOffsets : public ::testing::TestWithParam<OffsetFact> {};

TEST_P(N2KTablesOffsets, StoredOffsetsOfEveryField)
{
    const OffsetFact& c = GetParam();
    const PGNDef_s* p = Row(c.pgn);
    ASSERT_NE(p, nullptr);
    std::vector<int32_t> got;
    for (const N2KFieldDef_s* f : FieldsOf(*p)) got.push_back(f->bitOffset);
    EXPECT_EQ(got, c.offsets);
}

// 126998 shows the variable rule at its shortest: a variable field at 0, the next field at 2040,
// then -1.
INSTANTIATE_TEST_SUITE_P(
    WellKnownLayouts, N2KTablesOffsets,
    ::testing::Values(OffsetFact{60928, {0, 21, 32, 35, 40, 48, 49, 56, 60, 63}},
                      OffsetFact{129540, {0, 8, 10, 16, 24, 32, 48, 64, 80, 112, 116}},
                      OffsetFact{130067, {0, 16, 32, 48, 64, 80, 96, 2136, -1}},
                      OffsetFact{126998, {0, 2040, -1}},
                      OffsetFact{126208, {0, 8, 32, 64, 80, 88, 96}},
                      OffsetFact{126996, {0, 16, 32, 288, 544, 800, 1056, 1064}},
                      OffsetFact{127250, {0, 8, 24, 40, 56, 58}}),
    [](const ::testing::TestParamInfo<OffsetFact>& info) { return "PGN" + std::to_string(info.param.pgn); });

TEST(N2KTablesFacts, RowsAtKnownPositions)
{
    // Row 15 starts at field 76, so the 15 rows before it own 76 fields, and row 121 starts at
    // 1143, so with 1147 fields in all it owns the last four.
    EXPECT_EQ(PGNDefTable[0].pgn, 59392u);
    EXPECT_EQ(PGNDefTable[15].pgn, 127250u);
    EXPECT_EQ(PGNDefTable[15].firstFieldIndex, 76);
    EXPECT_EQ(PGNDefTable[121].pgn, 130816u);
    EXPECT_EQ(PGNDefTable[121].firstFieldIndex, 1143);
    EXPECT_EQ(Row(60928)->instanceByte, 7);
    EXPECT_EQ(Row(130312)->instanceByte, 1);
    EXPECT_EQ(Row(127250)->instanceByte, 255);
    EXPECT_EQ(Row(126208)->dataLength, 255u);
    EXPECT_EQ(Row(60160)->fields, nullptr);
    EXPECT_EQ(Row(60416)->firstFieldIndex, -1);
    // The very last field is the variable binary bit field, which matches the rule that such a
    // field ends its PGN.
    EXPECT_EQ(N2KFieldDefTable[1146].ddRow, kDDRowBinaryBitField);
    EXPECT_EQ(N2KFieldDefTable[1146].bitSize, 255);
}

TEST(N2KTablesFacts, TextsKeepTheirBlanksQuotesAndSpelling)
{
    // Names are compared byte for byte, so doubled spaces, embedded quotes and misspellings must
    // stay as stored.
    EXPECT_STREQ(Row(126208)->name, "NMEA -  Request group function");
    EXPECT_STREQ(Row(129809)->name, "AIS Class B \"CS\" Static Data Report, Part A");
    EXPECT_STREQ(Row(130321)->name, "Salinity Station  Data");
    EXPECT_STREQ(Field(129796, 6).name, "Destination ID\"1\"");
    EXPECT_STREQ(Field(127496, 2).name, "Estimated Fuel  Remaining");
    EXPECT_STREQ(Field(127510, 10).name, "Equailize Time");
    EXPECT_STREQ(Field(130315, 1).name, "Pressue Instance");
    EXPECT_STREQ(DataDictionary[257].name, "Power  (watts)");
    EXPECT_STREQ(DataDictionary[259].name, "Generic Absolute Percentage 0-252%");
}

TEST(N2KTablesFacts, DataDictionaryRowsTheDecoderTreatsApart)
{
    const DataDictEntry_s& reserved = DataDictionary[kDDRowReserved];
    // The reserved row has no size of its own, so each field that uses it has to supply its own
    // bitSize.
    EXPECT_EQ(reserved.bitSize, 0);
    EXPECT_EQ(reserved.byteSize, 0);
    const DataDictEntry_s& binary = DataDictionary[kDDRowBinaryBitField];
    EXPECT_EQ(binary.basicKind, 7u);
    EXPECT_EQ(binary.bitSize, 255);
    const DataDictEntry_s& capacity = DataDictionary[279];
    EXPECT_EQ(capacity.exponent, 2);
    EXPECT_EQ(capacity.multiplier, 36);
    EXPECT_STREQ(capacity.unitSingular, "Coulomb");
}

TEST(N2KTablesFacts, EnumerationTextsAndTheirOrder)
{
    EXPECT_EQ(DDEnumValueTable[0].ddNumber, 0u);
    EXPECT_EQ(DDEnumValueTable[0].value, 255);
    EXPECT_EQ(DDEnumValueTable[332].ddNumber, 502u);
    EXPECT_EQ(DDEnumValueTable[332].value, 3);
    EXPECT_STREQ(DDEnumValueTable[1].text, "No,Off,Disabled,Reset,\"0\"");
    EXPECT_STREQ(DDEnumValueTable[82].text, "Direction Reference Magnetic");
    EXPECT_STREQ(DDEnumValueTable[82].identifier, "DD117_DirectionReference_0x01");
    // DD 229 holds values 0 to 13 twice; the first occurrence must come first in the table.
    EXPECT_EQ(DDEnumValueTable[205].ddNumber, 229u);
    EXPECT_EQ(DDEnumValueTable[205].value, 0);
    // Within DD 229 the first run ends with 63 at index 219, the second run starts again at 0 at
    // index 220 and ends with 255 at index 235, and the next group begins at 236.
    EXPECT_EQ(DDEnumValueTable[219].value, 63);
    EXPECT_EQ(DDEnumValueTable[220].value, 0);
    EXPECT_EQ(DDEnumValueTable[235].value, 255);
    EXPECT_EQ(DDEnumValueTable[236].ddNumber, 230u);
}

TEST(N2KTablesFacts, LookupFieldsUseTheRowThatCarriesTheirTexts)
{
    // Each of these fields decodes through a lookup, so its dictionary number must have at least
    // one enumeration value.
    const Key fields[] = {{127250, 4}, {129026, 1}, {127237, 6}, {130306, 3}, {129029, 6}, {129029, 7}};
    for (const Key& k : fields) {
        const uint32_t dd = DataDictionary[Field(k.first, k.second).ddRow].ddNumber;
        bool hasTexts = false;
        for (const DDEnumValue_s& e : DDEnumValueTable) hasTexts |= e.ddNumber == dd;
        EXPECT_TRUE(hasTexts) << k.first << "/" << k.second << " DD " << dd;
    }
}

}  // namespace
