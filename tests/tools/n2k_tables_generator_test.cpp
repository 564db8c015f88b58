/*
 * Tests the table generator at three levels: reading the dictionary, enumeration and PGN sources
 * into row tables and the name source into name lists; writing those as C++ text; and running the
 * whole generator over a temporary repository. Sources holds one small valid set. Each test edits
 * its own copy with Edit, which also gives the file:line prefix a SourceError message must start
 * with. The fixture writes the sources under protocol/data and calls RunTableGenerator, whose exit
 * codes tell apart a successful run (0), out-of-date files found by a check (1) and unreadable or
 * faulty sources (2).
 */
#include "tests/support/temporary_folder.h"
#include "tools/n2k_tables/generator.h"
#include "tools/n2k_tables/n2k_source.h"
#include "tools/n2k_tables/n2k_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using namespace tablegen;

// A small set of sources with one row of each sort: a range row, variable-length fields, a counted
// group and repository items that depend on another field's value.
struct Sources {
    // Entries must ascend by number (see DictionaryOutOfOrder), and each becomes one row in order.
    // So dd 0, 1, 4, 6, 9, 117 and 120 are rows 0 to 6, which is why Distance (dd 120) reads
    // dictionary[6] and Reference (dd 117) has ddRow 5.
    SourceText dictionary{kDictionarySource, R"src(# kinds, units, entries
kind undefined class 0 format 0
kind bit class 1 short "bit(n)" format 7
kind uint8 class 5 bytes 1 short "uint8" format 14
kind ch8or16 class 5 short "ch8or16(n)" format 1
unit 8 singular "Metre" plural "Metres" symbol "m"
dd 0 "Undefined" kind undefined
dd 1 "Reserved field" kind bit constant kDDRowReserved
dd 4 "Generic name string, short" kind ch8or16 bytes var
    description "Text led by its length byte."
dd 6 "Generic counter, short" kind uint8 bytes 1
dd 9 "PGN" kind bit bits 24
dd 117 "Direction reference" kind bit bits 2
dd 120 "Distance, voyage" kind uint8 bytes 1 exp -2 unit 8 range "0 to 2.52 m" format 99
)src"};
    // One enumeration group for dd 117. Its value 1 becomes the identifier
    // DD117_DirectionReference_0x01, which a repository row later names as its modifier.
    SourceText enumerations{kEnumerationSource, R"src(
enum 117 DirectionReference
    value 0 "Direction Reference True"
    value 1 "Direction Reference Magnetic"
)src"};
    // Three PGNs give 1 + 3 + 5 = 9 field rows: 59904 is a range row that stands for itself and
    // the 255 PGNs after it; 126998 has three variable-length fields; 129540 has a counted group
    // (PRN and Distance, counted by Number of SVs) and two repository items keyed on Reference.
    SourceText pgns{kPgnSource, R"src(
pgn 59904 "ISO Request" range 256 length 8 priority 6 frame single addressed
    description "Requests a PGN."
    field "PGN being requested" bits 24 dd 9
pgn 126998 "Configuration Information" length var priority 6 frame fast sid 0
    field "Installation 1" bytes var dd 4
    field "Installation 2" bytes var dd 4
    field "Manufacturer" bytes var dd 4
pgn 129540 "Sats" length var interval 1000 priority 6 frame fast instance 1
    field "Number of SVs" bytes 1 dd 6
    field "Reference" bits 2 dd 117
    field "Reserved" bits 6 dd 1
    field "PRN" bytes 1 dd 6 repeat "Number of SVs"
    field "Distance" bytes 1 dd 120
        repository 1001 "RD_DistanceTrue" when "Reference" is 0
        repository 1002 "RD_DistanceMagnetic" when "Reference" is 1 check-not-available
)src"};
    // Shaped so the two name tables differ. Both manufacturers are library rows; a manufacturer
    // with `application` uses that text in the application table; an application-manufacturer
    // appears in the application table only. Two functions 130 under library class 25 are both
    // kept.
    SourceText names{kNameSource, R"src(
application-class 25 "Internetwork Device"
    function 130 "Gateway"
application-class 30 "Power"
library-class 0 "Reserved"
library-class 25 "Internetwork Device"
    function 130 "PC Gateway"
    function 130 "Shadowed"
industry-group 4 "Marine"
manufacturer 273 "Zelvane"
manufacturer 329 "Dief" application "DEIF A/S"
application-manufacturer 481 "Chetco Digital Instruments"
)src"};

    // Reads only the three sources that make the PGN, field, dictionary and repository tables;
    // names are read on their own with ReadN2KNames.
    N2KTables Tables() const { return ReadN2KTables(dictionary, enumerations, pgns); }
};

// Replaces the first `from` in the text with `to`. Returns how a message names the place where it
// stood, or `lineOffset` lines below it.
std::string Edit(SourceText& source, const std::string& from, const std::string& to, int lineOffset = 0)
{
    // Only the first match is replaced, so `from` must be unique in the text, or the edit lands
    // earlier than intended.
    const size_t at = source.text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << from << "\" in " << source.name;
        // The missing text is already recorded as a failure; the empty prefix only lets the caller
        // go on.
        return {};
    }
    source.text.replace(at, from.size(), to);
    const auto before = source.text.begin() + static_cast<long>(at);
    const auto line = 1 + lineOffset + std::count(source.text.begin(), before, '\n');
    return source.name + ":" + std::to_string(line) + ": ";
}

TEST(N2KTableSources, EveryIndexCountAndOffsetIsWorkedOutFromTheData)
{
    // The expected numbers below follow from the counts and sizes in Sources.
    const N2KTables t = Sources().Tables();

    ASSERT_EQ(t.pgns.size(), 3u);
    // The range row has rangeType 2 and the single-PGN rows have 1; 126998 gets dataLength 255 for
    // `length var` and instanceByte 255 because it names no instance.
    EXPECT_EQ(t.pgns[0].rangeType, 2);
    EXPECT_EQ(t.pgns[0].transferClass, 2);  // single frame to one address
    EXPECT_EQ(t.pgns[0].description, "Requests a PGN.");
    EXPECT_EQ(t.pgns[1].rangeType, 1);
    EXPECT_EQ(t.pgns[1].transferClass, 5);  // fast packet broadcast
    EXPECT_EQ(t.pgns[1].dataLength, 255u);
    EXPECT_EQ(t.pgns[1].sidByte, 0);
    EXPECT_EQ(t.pgns[1].instanceByte, 255);
    EXPECT_EQ(t.pgns[2].instanceByte, 1);
    EXPECT_EQ(t.pgns[2].transmitInterval, 1000);
    EXPECT_EQ(t.pgns[1].firstField, 1);
    // Fields are numbered across all PGNs: row 0 belongs to 59904, rows 1 to 3 to 126998 and rows
    // 4 to 8 to 129540.
    EXPECT_EQ(t.pgns[1].fieldCount, 3u);
    EXPECT_EQ(t.pgns[2].firstField, 4);
    EXPECT_EQ(t.pgns[2].fieldCount, 5u);

    ASSERT_EQ(t.fields.size(), 9u);
    // Behind a variable field the next one is placed as if that were 255 bytes; later ones have no place.
    EXPECT_EQ(t.fields[1].bitOffset, 0);
    // 2040 is 255 × 8.
    EXPECT_EQ(t.fields[2].bitOffset, 2040);
    EXPECT_EQ(t.fields[3].bitOffset, -1);
    const FieldRow& prn = t.fields[7];
    EXPECT_EQ(prn.pgn, 129540u);
    EXPECT_EQ(prn.fieldIndex, 3);
    // PRN starts after Number of SVs (8 bits), Reference (2) and Reserved (6): 8 + 2 + 6 = 16.
    EXPECT_EQ(prn.bitOffset, 16);
    // countField holds the index of the counting field within the PGN (Number of SVs is field 0),
    // and groupSize counts PRN and Distance. A field outside any group has countField 255 and
    // groupSize 0.
    EXPECT_EQ(prn.countField, 0u);
    EXPECT_EQ(prn.groupSize, 2u);  // to the PGN's last field
    EXPECT_EQ(t.fields[8].countField, 255u);
    EXPECT_EQ(t.fields[8].groupSize, 0u);
    // Fields name their entry by its number; the table holds its row.
    EXPECT_EQ(t.fields[8].ddRow, 6);
    EXPECT_EQ(t.fields[5].ddRow, 5);

    const DictRow& distance = t.dictionary[6];
    EXPECT_EQ(distance.ddNumber, 120u);
    EXPECT_EQ(distance.basicKind, 2u);
    EXPECT_EQ(distance.exponent, -2);
    EXPECT_EQ(distance.multiplier, 1);
    EXPECT_EQ(distance.unitPlural, "Metres");
    EXPECT_EQ(distance.unitSymbol, "m");
    EXPECT_EQ(distance.formatCode, 99u);
    // dd 6 gives no format of its own, so it takes 14 from kind uint8, while dd 120 keeps its own
    // 99.
    EXPECT_EQ(t.dictionary[3].formatCode, 14u);  // the kind's
    EXPECT_EQ(t.dictionary[2].description, "Text led by its length byte.");
    // Only dd 1 names a constant; its row is recorded with it for the counts header.
    ASSERT_EQ(t.namedDictRows.size(), 1u);
    EXPECT_EQ(t.namedDictRows[0].constant, "kDDRowReserved");
    EXPECT_EQ(t.namedDictRows[0].row, 1u);

    EXPECT_EQ(t.enums[1].identifier, "DD117_DirectionReference_0x01");

    // Repository rows follow the order of the `repository` lines. The second one's modifier field
    // is Reference (index 1) with value 1, and it keeps check-not-available; the first one does
    // not.
    ASSERT_EQ(t.repository.size(), 2u);
    const RepoRow& magnetic = t.repository[1];
    EXPECT_EQ(magnetic.pgn, 129540u);
    EXPECT_EQ(magnetic.fieldIndex, 4);
    EXPECT_EQ(magnetic.modifierField, 1);
    EXPECT_EQ(magnetic.modifierValue, 1);
    EXPECT_EQ(magnetic.modifierIdentifier, "DD117_DirectionReference_0x01");
    EXPECT_EQ(magnetic.checkNotAvailable, 1);
    EXPECT_EQ(t.repository[0].checkNotAvailable, 0);
}

TEST(N2KTableSources, APgnAddedInTheMiddleMovesTheRowsAfterIt)
{
    Sources sources;
    // Inserting 127250 before 129540 makes it row 2 with fields 4 and 5, so Sats moves to row 3
    // with its fields from 6 (1 + 3 + 2), and the totals become 4 PGNs and 11 fields.
    Edit(sources.pgns, "pgn 129540", R"(pgn 127250 "Vessel Heading" length 8 priority 2 frame single
    field "SID" bytes 1 dd 6
    field "Reference" bits 2 dd 117
pgn 129540)");
    const std::vector<GeneratedFile> files = WriteN2KTables(sources.Tables());
    const std::string& cpp = files[0].text;
    const std::string heading =
        R"(/* 2 */ {127250, 0, 1, 2, 1, 4, 255, 255, 2, 8, 2, &N2KFieldDefTable[4], 4, "Vessel Heading", ""},)";
    EXPECT_NE(cpp.find(heading), std::string::npos) << cpp;
    const std::string sats =
        R"(/* 3 */ {129540, 1000, 1, 6, 2, 5, 255, 1, 3, 255, 5, &N2KFieldDefTable[6], 6, "Sats", ""},)";
    EXPECT_NE(cpp.find(sats), std::string::npos) << cpp;
    // Field row 9 is PRN: 6 + its index 3.
    EXPECT_NE(cpp.find("/* 9 */ {3, 0, 1, 16, 3, 0, 2, 0, 129540, 3, \"PRN\"},"), std::string::npos) << cpp;
    EXPECT_NE(cpp.find("PGNDefTableHeader = {1, 13000, 1, 4, PGNDefTable};"), std::string::npos);
    EXPECT_NE(cpp.find("/* 1 */ {129540, 4, 1, 1, 1002, 1, \"DD117_DirectionReference_0x01\", \"RD_DistanceMagnetic\", "
                       "\"Yes\", \"\", 1, 0, 1, 0, \"Rx\"},"),
              std::string::npos)
        << cpp;
    // The second generated file holds the counts, including the constant named in the dictionary.
    const std::string& counts = files[1].text;
    EXPECT_NE(counts.find("inline constexpr uint32_t kPGNDefCount = 4;"), std::string::npos) << counts;
    EXPECT_NE(counts.find("inline constexpr uint32_t kN2KFieldDefCount = 11;"), std::string::npos) << counts;
    EXPECT_NE(counts.find("inline constexpr uint16_t kDDRowReserved = 1;"), std::string::npos) << counts;
}

TEST(N2KTableSources, ThePgnWithoutFieldsPointsAtNone)
{
    Sources sources;
    // With its three fields removed, 126998 owns no field rows. The row written for it then has
    // nullptr and -1 where other rows have a field pointer and its index.
    Edit(sources.pgns, R"(    field "Installation 1" bytes var dd 4
    field "Installation 2" bytes var dd 4
    field "Manufacturer" bytes var dd 4
)", "");
    const std::string cpp = WriteN2KTables(sources.Tables())[0].text;
    EXPECT_NE(cpp.find(R"({126998, 0, 1, 6, 2, 5, 0, 255, 1, 255, 0, nullptr, -1, "Configuration Information", ""},)"),
              std::string::npos)
        << cpp;
}

TEST(N2KTableSources, BothNameTablesComeFromOneListOfManufacturers)
{
    // Traced from Sources: library manufacturers 273 and 329; application manufacturers 273, 329
    // under its application text, and 481; library functions are the two 130s under class 25, and
    // the application table has the one under class 25.
    const N2KNames n = ReadN2KNames(Sources().names);
    ASSERT_EQ(n.libManufacturers.size(), 2u);
    EXPECT_EQ(n.libManufacturers[1].name, "Dief");
    ASSERT_EQ(n.appManufacturers.size(), 3u);
    EXPECT_EQ(n.appManufacturers[0].name, "Zelvane");
    EXPECT_EQ(n.appManufacturers[1].name, "DEIF A/S");
    EXPECT_EQ(n.appManufacturers[2].code, 481u);
    ASSERT_EQ(n.libFunctions.size(), 2u);
    EXPECT_EQ(n.libFunctions[1].deviceClass, 25u);
    EXPECT_EQ(n.libFunctions[1].name, "Shadowed");
    ASSERT_EQ(n.appFunctions.size(), 1u);
    EXPECT_EQ(n.appFunctions[0].deviceClass, 25u);

    const std::vector<GeneratedFile> files = WriteN2KNames(n);
    EXPECT_NE(files[0].text.find("    {25, 130, \"Shadowed\"},\n"), std::string::npos) << files[0].text;
    EXPECT_NE(files[1].text.find("inline constexpr uint32_t kAppManufacturerCount = 3;"), std::string::npos);
    EXPECT_NE(files[1].text.find("inline constexpr uint32_t kManufacturerCodeCount = 2;"), std::string::npos);
}

// One case for CString: a test name, the raw bytes and the literal text expected for them.
struct TextCase {
    const char* name;
    std::string text;
    std::string literal;
};

// Lets gtest name a failing case by its name instead of printing its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class N2KTableTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(N2KTableTexts, AreWrittenAsTheLiteralOfTheSameBytes)
{
    EXPECT_EQ(CString(GetParam().text), GetParam().literal);
}

// Bytes outside ASCII become \xHH escapes. When a hex digit follows an escape, the literal is
// split into two adjacent strings, because C++ would read the digit as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, N2KTableTexts,
    ::testing::Values(TextCase{"Plain", "Vessel Heading", "\"Vessel Heading\""},
                      TextCase{"Quotes", "AIS Class B \"CS\"", R"("AIS Class B \"CS\"")"},
                      TextCase{"Backslash", "a\\b", R"("a\\b")"},
                      TextCase{"Windows1252Byte", "20\xB0 C", R"("20\xB0 C")"},
                      // \xB0C would be one escape of three digits.
                      TextCase{"HexDigitAfterAnEscape", "\xB0" "C", R"("\xB0" "C")"},
                      TextCase{"Empty", "", "\"\""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(N2KTableSources, EscapesInATextGiveItsBytes)
{
    Sources sources;
    // The source text carries escapes (\xB0, \" and \\); the row name must hold the bytes they
    // stand for.
    Edit(sources.dictionary, R"("Distance, voyage")", R"("Temperature \xB0K \"x\" a\\b")");
    // Puts a carriage return before each newline; after the insert the newline sits at at + 1, so
    // at + 2 resumes past it. The names source must still read with CRLF line ends.
    for (size_t at = 0; (at = sources.names.text.find('\n', at)) != std::string::npos; at += 2)
        sources.names.text.insert(at, 1, '\r');
    EXPECT_EQ(sources.Tables().dictionary[6].name, "Temperature \xB0K \"x\" a\\b");
    EXPECT_EQ(ReadN2KNames(sources.names).appClasses.size(), 2u);
}

enum class Which { Dictionary, Enumerations, Pgns, Names };

// One faulty source: which text to edit, the replacement, a fragment the message must contain and
// how many lines below the edit the fault is reported.
struct FaultCase {
    const char* name;
    Which which;
    std::string from;
    std::string to;
    std::string message;
    int lineOffset = 0;  // of the faulty line below the edited one
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class N2KTableSourceFaults : public ::testing::TestWithParam<FaultCase> {};

// Edit runs before parsing, so `where` is the expected file:line prefix. rfind at position 0 tests
// that the message starts with it. A run that throws nothing is recorded as a failure; an
// exception other than SourceError fails the test as thrown.
TEST_P(N2KTableSourceFaults, AreRefusedWithTheFileLineAndCause)
{
    const FaultCase& c = GetParam();
    Sources sources;
    SourceText& edited = c.which == Which::Dictionary     ? sources.dictionary
                         : c.which == Which::Enumerations ? sources.enumerations
                         : c.which == Which::Pgns         ? sources.pgns
                                                          : sources.names;
    // The names text goes through ReadN2KNames; the other three go through Tables.
    const std::string where = Edit(edited, c.from, c.to, c.lineOffset);
    try {
        if (c.which == Which::Names)
            ReadN2KNames(sources.names);
        else
            sources.Tables();
        ADD_FAILURE() << "no fault found";
    } catch (const SourceError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(where, 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// Line offsets: a second field named Number of SVs is reported at the PRN line below it, whose
// repeat names it; a description is reported on the line after the edited one; the out-of-order
// enum group is reported two lines below, after the inserted group. 60159 is 59904 + 255, the last
// PGN of the range row.
INSTANTIATE_TEST_SUITE_P(
    Cases, N2KTableSourceFaults,
    ::testing::Values(
        FaultCase{"UnknownDataDictionaryNumber", Which::Pgns, "dd 120", "dd 121", "no data-dictionary entry 121"},
        FaultCase{"PgnsOutOfOrder", Which::Pgns, "pgn 129540", "pgn 126000",
                  "ascending order without overlap: 126000 follows 126998"},
        FaultCase{"SamePgnTwice", Which::Pgns, "pgn 129540", "pgn 126998", "126998 follows 126998"},
        FaultCase{"PgnAtTheEndOfARangeRow", Which::Pgns, "pgn 126998", "pgn 60159", "and the 255 PGNs it stands for"},
        FaultCase{"PgnInsideARangeRow", Which::Pgns, "pgn 126998", "pgn 60000", "and the 255 PGNs it stands for"},
        FaultCase{"CountFieldNotInThePgn", Which::Pgns, R"(repeat "Number of SVs")", R"(repeat "Number of Sats")",
                  "has no field named \"Number of Sats\""},
        FaultCase{"CountFieldNamedTwice", Which::Pgns, R"(field "Reserved" bits 6)",
                  R"(field "Number of SVs" bits 6)", "has two fields named \"Number of SVs\"", 1},
        FaultCase{"CountFieldBehindItsGroup", Which::Pgns, R"(repeat "Number of SVs")", R"(repeat "Distance")",
                  "comes after its group"},
        FaultCase{"RepeatNeitherNamedNorToTheEnd", Which::Pgns, R"(repeat "Number of SVs")", "repeat forever",
                  "or is to-end"},
        FaultCase{"TwoRepeatedGroups", Which::Pgns, "dd 120", "dd 120 repeat to-end", "one repeated group at most"},
        FaultCase{"ModifierValueWithoutText", Which::Pgns, R"(is 1 check)", R"(is 2 check)",
                  "has no enumeration text for 2"},
        FaultCase{"WhenWithoutIs", Which::Pgns, R"( is 0)", "", "when and is go together"},
        FaultCase{"FieldSizedTwice", Which::Pgns, "bits 24 dd 9", "bits 24 bytes 3 dd 9", "either in bits or in bytes"},
        FaultCase{"FieldWithoutSize", Which::Pgns, "bits 24 dd 9", "dd 9", "either in bits or in bytes"},
        FaultCase{"FieldBeforeAnyPgn", Which::Pgns, "pgn 59904", "field \"x\" bits 1 dd 1\npgn 59904",
                  "follows the pgn it belongs to"},
        FaultCase{"UnknownOption", Which::Pgns, "frame single addressed", "frame single addressed colour red",
                  "no option colour here"},
        FaultCase{"UnknownFrame", Which::Pgns, "frame single addressed", "frame double addressed",
                  "single or fast, not double"},
        FaultCase{"MissingPriority", Which::Pgns, "priority 6 frame single", "frame single",
                  "the option priority is missing"},
        FaultCase{"RangeOtherThan256", Which::Pgns, "range 256", "range 16", "outside 256 to 256"},
        FaultCase{"DescriptionOfAField", Which::Pgns, R"(dd 9
)", R"(dd 9
    description "x"
)", "follows the record it describes", 1},
        FaultCase{"UnknownKeyword", Which::Pgns, "    field \"PRN\"", "    feild \"PRN\"", "not a record"},
        FaultCase{"UnknownEscape", Which::Pgns, R"("Sats")", R"("Sa\ts")", R"(escape other than)"},
        FaultCase{"UnclosedText", Which::Pgns, R"("Sats")", R"("Sats)", "without its closing quote"},
        FaultCase{"ByteOutsideAscii", Which::Pgns, R"("Sats")", "\"S\xB0ts\"", "write it as \\xHH"},
        FaultCase{"NotANumber", Which::Pgns, "priority 6 frame fast sid", "priority six frame fast sid",
                  "is a number, not \"six\""},
        FaultCase{"DictionaryOutOfOrder", Which::Dictionary, "dd 117", "dd 5", "5 follows 9"},
        FaultCase{"UnknownKind", Which::Dictionary, "kind uint8 bytes 1 exp", "kind uint9 bytes 1 exp",
                  "no kind uint9"},
        FaultCase{"UnknownUnit", Which::Dictionary, "unit 8 range", "unit 9 range", "no unit 9"},
        FaultCase{"EntrySizedTwice", Which::Dictionary, "bits 24", "bits 24 bytes 3", "not both"},
        FaultCase{"ConstantNotACppName", Which::Dictionary, "constant kDDRowReserved", "constant 1st",
                  "not a C++ name"},
        FaultCase{"DescribedTwice", Which::Dictionary, R"(byte."
)", R"(byte."
    description "again"
)", "described twice", 1},
        FaultCase{"EnumGroupsOutOfOrder", Which::Enumerations, "enum 117", "enum 200 A\nvalue 0 \"a\"\nenum 117",
                  "117 follows 200", 2},
        FaultCase{"EnumShortNameWithUnderscore", Which::Enumerations, "DirectionReference", "Direction_Reference",
                  "letters and digits only"},
        FaultCase{"EnumValueAbove255", Which::Enumerations, "value 1 ", "value 256 ", "outside 0 to 255"},
        FaultCase{"ManufacturerTwice", Which::Names, "manufacturer 329", "manufacturer 273", "273 is given twice"},
        FaultCase{"FunctionBeforeAnyClass", Which::Names, "application-class 25",
                  "function 1 \"x\"\napplication-class 25",
                  "follows the device class"},
        FaultCase{"ClassBeyondSevenBits", Which::Names, "library-class 0 ", "library-class 128 ", "outside 0 to 127"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(N2KTableSources, TheLookUpsRowLimitIsKept)
{
    Sources sources;
    // The 251 added PGNs and the 3 in Sources make 254, which must be exactly kMaxPgnRows.
    for (int pgn = 130000; pgn < 130000 + 251; ++pgn)
        sources.pgns.text += "pgn " + std::to_string(pgn) + " \"p\" length 8 priority 6 frame single\n";
    ASSERT_EQ(sources.Tables().pgns.size(), kMaxPgnRows);
    // The text ends with a newline, so 1 + the count of newlines is the line the next appended PGN
    // lands on, and the error must name that line.
    const auto lastLine = 1 + std::count(sources.pgns.text.begin(), sources.pgns.text.end(), '\n');
    sources.pgns.text += "pgn 131000 \"one more\" length 8 priority 6 frame single\n";
    try {
        sources.Tables();
        ADD_FAILURE() << "255 PGNs taken";
    } catch (const SourceError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 254 PGNs"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(":" + std::to_string(lastLine) + ": "), std::string::npos) << e.what();
    }
}

TEST(N2KTableSources, AnEmptyTableIsRefused)
{
    Sources sources;
    sources.enumerations.text = "# nothing yet\n";
    // Enumerations holding only a comment leave that table empty, which is refused.
    EXPECT_THROW(sources.Tables(), SourceError);
}

// ---- the generator over a repository

class N2KTableGenerator : public ::testing::Test {
protected:
    // The source names are paths under protocol/data, so creating that folder lets each source be
    // written where the generator reads it.
    void SetUp() override
    {
        std::filesystem::create_directories(Path("protocol/data"));
        const Sources sources;
        for (const SourceText* s : {&sources.dictionary, &sources.enumerations, &sources.pgns, &sources.names})
            Write(s->name, s->text);
    }

    std::string Path(const std::string& relative) const { return m_root.Path() + "/" + relative; }
    void Write(const std::string& relative, const std::string& text) const
    {
        // Binary mode keeps newline bytes as given, so comparisons with generated text are byte
        // for byte.
        std::ofstream(Path(relative), std::ios::binary) << text;
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Path(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Clears both streams so each run's output is checked alone. With check set, the generator
    // only compares files and writes nothing.
    int Run(bool check)
    {
        m_out.str("");
        m_err.str("");
        GeneratorRun run;
        run.root = m_root.Path();
        run.check = check;
        run.regenerateCommand = "make-the-tables";
        return RunTableGenerator(run, m_out, m_err);
    }

    testing_support::TemporaryFolder m_root{"keelsight-tablegen"};
    std::ostringstream m_out;
    std::ostringstream m_err;
};

// Before any write, a check exits 1 and says the file cannot be read. A write then exits 0 and
// lists the four files; the tables file must match WriteN2KTables for the same sources.
TEST_F(N2KTableGenerator, WritesTheFourFilesThenFindsThemUpToDate)
{
    EXPECT_EQ(Run(true), 1);
    EXPECT_NE(m_err.str().find("protocol/n2k_tables.cpp is not what protocol/data/ makes (it cannot be read); "
                               "regenerate it with: make-the-tables"),
              std::string::npos)
        << m_err.str();

    EXPECT_EQ(Run(false), 0);
    EXPECT_EQ(m_out.str(), "wrote protocol/n2k_tables.cpp\nwrote protocol/n2k_table_counts.h\n"
                           "wrote protocol/n2k_name_rows.cpp\nwrote protocol/n2k_name_counts.h\n");
    EXPECT_EQ(Read("protocol/n2k_tables.cpp"), WriteN2KTables(Sources().Tables())[0].text);

    EXPECT_EQ(Run(true), 0);
    EXPECT_EQ(m_err.str(), "");
    // A file that is already right is left alone, so nothing is rebuilt for it.
    const auto written = std::filesystem::last_write_time(Path("protocol/n2k_name_rows.cpp"));
    // A second write finds nothing to change: it prints nothing and leaves the modification time
    // as it was.
    EXPECT_EQ(Run(false), 0);
    EXPECT_EQ(m_out.str(), "");
    EXPECT_EQ(std::filesystem::last_write_time(Path("protocol/n2k_name_rows.cpp")), written);
}

TEST_F(N2KTableGenerator, ACheckNamesAHandEditedFileItsLineAndTheCommandThatRegeneratesIt)
{
    ASSERT_EQ(Run(false), 0);
    std::string edited = Read("protocol/n2k_name_rows.cpp");
    // Changes one manufacturer name in the generated names file; the check must report the first
    // line that differs from what the sources make.
    edited.replace(edited.find("Zelvane"), 7, "Zelvano");
    Write("protocol/n2k_name_rows.cpp", edited);

    EXPECT_EQ(Run(true), 1);
    const auto line = 1 + std::count(edited.begin(), edited.begin() + static_cast<long>(edited.find("Zelvano")), '\n');
    EXPECT_EQ(m_err.str(), "protocol/n2k_name_rows.cpp is not what protocol/data/ makes (they part at line " +
                               std::to_string(line) + "); regenerate it with: make-the-tables\n");
    EXPECT_EQ(Read("protocol/n2k_name_rows.cpp"), edited);  // a check writes nothing

    // Writing again restores the generated text, after which a check passes.
    EXPECT_EQ(Run(false), 0);
    EXPECT_EQ(Run(true), 0);
}

TEST_F(N2KTableGenerator, AFaultInTheDataWritesNothing)
{
    // PGN 1 after the larger ones breaks ascending order. The run exits 2, names the PGN source
    // and writes no output file.
    Write(kPgnSource, Sources().pgns.text + "pgn 1 \"too low\" length 8 priority 6 frame single\n");
    EXPECT_EQ(Run(false), 2);
    EXPECT_NE(m_err.str().find("protocol/data/n2k_pgns.txt:"), std::string::npos) << m_err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("protocol/n2k_tables.cpp")));

    Write(kPgnSource, Sources().pgns.text);
    // A missing source also exits 2, even in check mode, with only the "cannot be read" line.
    std::filesystem::remove(Path(kNameSource));
    EXPECT_EQ(Run(true), 2);
    EXPECT_EQ(m_err.str(), "protocol/data/n2k_names.txt: cannot be read\n");
}

}  // namespace
