/*
 * Tests DecodeN183ToTree, which splits one NMEA 0183 sentence into fields and writes them into a
 * CDecodeTreeWriter: a heading, the field count, the length, a description and one line per
 * described field. Golden cases fix the exact lines for well-formed sentences and check their own
 * checksums. Bad-input cases check the result, the line count and the first and last lines for
 * malformed, oversized or unterminated text, and that the caller's bytes are left untouched. The
 * last part tests the six-bit AIS unarmouring helpers on their own: character values, bit order
 * and the buffer limit.
 */
#include "protocol/n183_decode.h"
#include "tests/protocol/n183_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct Decoded {
    bool result;
    std::vector<std::string> lines;
};

// Each call decodes into a fresh writer, so the returned lines are exactly what one decode wrote,
// starting from an empty tree.
Decoded Decode(const N183MsgView_s& view)
{
    CDecodeTreeWriter writer;
    const bool result = DecodeN183ToTree(writer, view);
    return {result, writer.Lines()};
}

// ---- golden decodes: sentences as instruments send them, with their checksums

struct GoldenCase {
    const char* name;
    const char* sentence;
    bool result;
    std::vector<std::string> lines;
};

// Prints only the name, so gtest messages and parameter listings identify the case instead of
// dumping its fields.
std::ostream& operator<<(std::ostream& os, const GoldenCase& c) { return os << c.name; }

// Field numbers count from the first field after the formatter, and fields without a descriptor,
// such as unit letters, get no line. Number of Fields counts fields up to the checksum, and
// Original Length is the whole text: RMC has 11 fields and 68 characters. Repeat sections group
// fields per entry; a later group cut short is dropped whole, but a first group that is never
// completed still shows its fields. Empty fields read "EMPTY - NO DATA".
const GoldenCase kGolden[] = {
    {"Rmc", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", true,
     {"NMEA 0183 Sentence: GP RMC (Recommended Minimum Specific GNSS Data)",
      "Number of Fields = 11",
      "Original Length = 68",
      "Description = Time, date, position, speed and course over ground and magnetic variation",
      "Field 0: UTC of position fix = 123519",
      "Field 1: Status = A",
      "Field 2: Latitude, N/S = 4807.038",
      "Field 4: Longitude, E/W = 01131.000",
      "Field 6: Speed over ground, knots = 022.4",
      "Field 7: Course Over Ground, degrees True = 084.4",
      "Field 8: Date: ddmmyy = 230394",
      "Field 9: Magnetic variation, degrees E/W = 003.1"}},
    {"GgaWithoutDifferentialData", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true,
     {"NMEA 0183 Sentence: GP GGA (Global Positioning System Fix Data)",
      "Number of Fields = 14",
      "Original Length = 65",
      "Description = Time, position, fix quality, satellites in use, HDOP, altitude and geoid separation",
      "Field 0: UTC Of Position = 123519",
      "Field 1: Latitude = 4807.038",
      "Field 3: Longitude = 01131.000",
      "Field 5: GPS Quality indicator = 1",
      "Field 6: Number of satellites in use, 00-12 = 08",
      "Field 7: Horizontal dilution of precision (HDOP) = 0.9",
      "Field 8: Altitude re: mean-sea-level (geoid), meters = 545.4",
      "Field 10: Geoidal separation, meters = 46.9",
      "Field 12: Age of Differential GPS data = EMPTY - NO DATA",
      "Field 13: Differential reference station ID, 0000-1023 = EMPTY - NO DATA"}},
    {"GsvWithFourSatellites", "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74", true,
     {"NMEA 0183 Sentence: GP GSV (GNSS Satellites in View)",
      "Number of Fields = 19",
      "Original Length = 68",
      "Description = Satellites in view with the elevation, azimuth and signal to noise ratio of each",
      "Field 0: Total number of sentences = 3",
      "Field 1: Sentence number = 1",
      "Field 2: Number of satellites in view, 00-12 = 11",
      "---- Repeat Section #1",
      "Field 3: Satellite ID (PRN) number = 03",
      "Field 4: Elevation, degrees, 90 deg maximum = 03",
      "Field 5: Azimuth, degrees True, 000 to 359 = 111",
      "Field 6: SNR (C/No) 00-99 dB-Hz, null when not tracking = 00",
      "---- Repeat Section #2",
      "Field 7: Satellite ID (PRN) number = 04",
      "Field 8: Elevation, degrees, 90 deg maximum = 15",
      "Field 9: Azimuth, degrees True, 000 to 359 = 270",
      "Field 10: SNR (C/No) 00-99 dB-Hz, null when not tracking = 00",
      "---- Repeat Section #3",
      "Field 11: Satellite ID (PRN) number = 06",
      "Field 12: Elevation, degrees, 90 deg maximum = 01",
      "Field 13: Azimuth, degrees True, 000 to 359 = 010",
      "Field 14: SNR (C/No) 00-99 dB-Hz, null when not tracking = 00",
      "---- Repeat Section #4",
      "Field 15: Satellite ID (PRN) number = 13",
      "Field 16: Elevation, degrees, 90 deg maximum = 06",
      "Field 17: Azimuth, degrees True, 000 to 359 = 292",
      "Field 18: SNR (C/No) 00-99 dB-Hz, null when not tracking = 00"}},
    {"GsvLastOfThreeWithTwoSatellites", "$GPGSV,3,3,11,22,42,067,42,24,14,311,43*7F", true,
     {"NMEA 0183 Sentence: GP GSV (GNSS Satellites in View)",
      "Number of Fields = 11",
      "Original Length = 42",
      "Description = Satellites in view with the elevation, azimuth and signal to noise ratio of each",
      "Field 0: Total number of sentences = 3",
      "Field 1: Sentence number = 3",
      "Field 2: Number of satellites in view, 00-12 = 11",
      "---- Repeat Section #1",
      "Field 3: Satellite ID (PRN) number = 22",
      "Field 4: Elevation, degrees, 90 deg maximum = 42",
      "Field 5: Azimuth, degrees True, 000 to 359 = 067",
      "Field 6: SNR (C/No) 00-99 dB-Hz, null when not tracking = 42",
      "---- Repeat Section #2",
      "Field 7: Satellite ID (PRN) number = 24",
      "Field 8: Elevation, degrees, 90 deg maximum = 14",
      "Field 9: Azimuth, degrees True, 000 to 359 = 311",
      "Field 10: SNR (C/No) 00-99 dB-Hz, null when not tracking = 43"}},
    {"GsvPartialLastSatelliteIsNotShown", "$GPGSV,3,3,11,22,42,067,42,24,14*4B", true,
     {"NMEA 0183 Sentence: GP GSV (GNSS Satellites in View)",
      "Number of Fields = 9",
      "Original Length = 35",
      "Description = Satellites in view with the elevation, azimuth and signal to noise ratio of each",
      "Field 0: Total number of sentences = 3",
      "Field 1: Sentence number = 3",
      "Field 2: Number of satellites in view, 00-12 = 11",
      "---- Repeat Section #1",
      "Field 3: Satellite ID (PRN) number = 22",
      "Field 4: Elevation, degrees, 90 deg maximum = 42",
      "Field 5: Azimuth, degrees True, 000 to 359 = 067",
      "Field 6: SNR (C/No) 00-99 dB-Hz, null when not tracking = 42"}},
    {"GsvGroupWithoutAFullPassShowsItsFieldsPlain", "$GPGSV,1,1,01,03,03*78", true,
     {"NMEA 0183 Sentence: GP GSV (GNSS Satellites in View)",
      "Number of Fields = 5",
      "Original Length = 22",
      "Description = Satellites in view with the elevation, azimuth and signal to noise ratio of each",
      "Field 0: Total number of sentences = 1",
      "Field 1: Sentence number = 1",
      "Field 2: Number of satellites in view, 00-12 = 01",
      "---- Repeat Section #1",
      "Field 3: Satellite ID (PRN) number = 03",
      "Field 4: Elevation, degrees, 90 deg maximum = 03"}},
    {"GsaOneSectionPerSatelliteSlot", "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", true,
     {"NMEA 0183 Sentence: GP GSA (GNSS DOP and Active Satellites)",
      "Number of Fields = 17",
      "Original Length = 47",
      "Description = Fix mode, satellites used in the solution and dilution of precision",
      "Field 0: GNSS Set Mode = A",
      "Field 1: GNSS Operating Mode = 3",
      "---- Repeat Section #1",
      "Field 2: GNSS Active Sat PRN used in solution = 04",
      "---- Repeat Section #2",
      "Field 3: GNSS Active Sat PRN used in solution = 05",
      "---- Repeat Section #3",
      "Field 4: GNSS Active Sat PRN used in solution = EMPTY - NO DATA",
      "---- Repeat Section #4",
      "Field 5: GNSS Active Sat PRN used in solution = 09",
      "---- Repeat Section #5",
      "Field 6: GNSS Active Sat PRN used in solution = 12",
      "---- Repeat Section #6",
      "Field 7: GNSS Active Sat PRN used in solution = EMPTY - NO DATA",
      "---- Repeat Section #7",
      "Field 8: GNSS Active Sat PRN used in solution = EMPTY - NO DATA",
      "---- Repeat Section #8",
      "Field 9: GNSS Active Sat PRN used in solution = 24",
      "---- Repeat Section #9",
      "Field 10: GNSS Active Sat PRN used in solution = EMPTY - NO DATA",
      "---- Repeat Section #10",
      "Field 11: GNSS Active Sat PRN used in solution = EMPTY - NO DATA",
      "---- Repeat Section #11",
      "Field 12: GNSS Active Sat PRN used in solution = EMPTY - NO DATA",
      "---- Repeat Section #12",
      "Field 13: GNSS Active Sat PRN used in solution = EMPTY - NO DATA",
      "Field 14: Positional dilution of precision (PDOP) = 2.5",
      "Field 15: Horizontal dilution of precision (HDOP) = 1.3",
      "Field 16: Horizontal dilution of precision (VDOP) = 2.1"}},
    {"VtgWithModeIndicator", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A*25", true,
     {"NMEA 0183 Sentence: GP VTG (Course Over Ground and Ground Speed)",
      "Number of Fields = 9",
      "Original Length = 43",
      "Description = Course over ground, true and magnetic, and speed over ground",
      "Field 0: COG True = 054.7",
      "Field 2: COG Magnetic = 034.4",
      "Field 4: Speed over ground, knots = 005.5",
      "Field 6: Speed over ground, km/hr = 010.2",
      "Field 8: Positioning system mode indicator = A"}},
    {"MwvRelative", "$IIMWV,045.0,R,10.2,N,A*0F", true,
     {"NMEA 0183 Sentence: II MWV (Wind Speed and Angle (Relative))",
      "Number of Fields = 5",
      "Original Length = 26",
      "Description = Wind angle relative to the bow and wind speed, with units and status",
      "Field 0: Wind angle relative to vessel, 0 to 359 degrees = 045.0",
      "Field 2: Wind speed = 10.2"}},
    {"MwvTheoreticalTakesItsOwnRow", "$IIMWV,312.5,T,14.8,N,A*03", true,
     {"NMEA 0183 Sentence: II MWV (Wind Speed and Angle (Theoretical))",
      "Number of Fields = 5",
      "Original Length = 26",
      "Description = Theoretical (true) wind angle relative to the bow and wind speed, with units and status",
      "Field 0: Wind angle true, 0 to 359 degrees = 312.5",
      "Field 2: Wind speed = 14.8"}},
    {"Dbt", "$SDDBT,7.8,f,2.4,M,1.3,F*0D", true,
     {"NMEA 0183 Sentence: SD DBT (Depth Below Transducer)",
      "Number of Fields = 6",
      "Original Length = 27",
      "Description = Water depth below the transducer in feet, metres and fathoms",
      "Field 0: Depth, Feet = 7.8",
      "Field 2: Depth, Metres = 2.4",
      "Field 4: Depth, Fathoms = 1.3"}},
    {"Hdg", "$HCHDG,98.3,0.0,E,12.6,W*57", true,
     {"NMEA 0183 Sentence: HC HDG (Heading, Deviation & Variation)",
      "Number of Fields = 5",
      "Original Length = 27",
      "Description = Magnetic sensor heading with its deviation and the magnetic variation",
      "Field 0: Magnetic sensor heading, degrees = 98.3",
      "Field 1: Magnetic deviation, degrees E/W = 0.0",
      "Field 3: Magnetic variation, degrees, E/W = 12.6"}},
    {"AisVdm", "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C", true,
     {"NMEA 0183 Sentence: AI VDM (AIS VHF Datalink Message)",
      "Number of Fields = 6",
      "Original Length = 47",
      "Description = Encapsulated AIS message received from another vessel or station",
      "Field 0: Total number of sentences = 1",
      "Field 1: Sentence number = 1",
      "Field 2: Sequential Message ID = EMPTY - NO DATA",
      "Field 3: AIS Channel = B",
      "---- Repeat Section #1",
      "Field 4: ITU-R M.1371 Message = 177KQJ5000G?tO`K>RA1wUbN0TKH",
      "Field 5: Fill Bits = 0"}},
    {"ApbFirstDescriptorOfARepeatedFieldNumberWins", "$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,011,M,011,M,A*51", true,
     {"NMEA 0183 Sentence: GP APB (Heading/Track Controller (Autopilot) Sentence \"B\")",
      "Number of Fields = 15",
      "Original Length = 51",
      "Description = Cross track error, arrival status, bearings and heading to steer for an autopilot",
      "Field 2: Magnitude of Cross track Error, Nautical Miles = 0.10",
      "Field 5: Arrival status = V",
      "Field 6: Perpendicular passed at waypoint = V",
      "Field 7: Bearing origin to destination, M = 011",
      "Field 9: Destination waypoint ID = DEST",
      "Field 10: Bearing, Present position to destination = 011",
      "Field 12: Heading-to-steer to destination waypoint = 011",
      "Field 14: Mode Indicator = A"}},
    {"AamWithoutDescriptorsShowsTheHeaderOnly", "$GPAAM,A,A,0.10,N,WPT1*45", true,
     {"NMEA 0183 Sentence: GP AAM (Waypoint Arrival Alarm)",
      "Number of Fields = 5",
      "Original Length = 25",
      "Description = Arrival circle entered and perpendicular passed flags, arrival circle radius and waypoint ID"}},
    {"UnknownFormatterShowsNothing", "$GPXYZ,1,2*4F", true, {}},
    {"MakersPqmvSentenceShowsNothing", "$PQMVABC,1*47", true, {}},
    {"MakersPqmvbSentenceShowsNothingAndFails", "!PQMVB,1,1,05:8*73", false, {}},
};

class N183GoldenDecode : public testing::TestWithParam<GoldenCase> {};

TEST_P(N183GoldenDecode, GivesExactlyTheExpectedLines)
{
    const GoldenCase& c = GetParam();
    SentenceBuffer b(c.sentence);
    const Decoded d = Decode(b.view);
    // Unknown formatters and PQMV sentences give no lines but true; every PQMVB case in these
    // tables returns false.
    EXPECT_EQ(d.result, c.result);
    EXPECT_THAT(d.lines, ElementsAreArray(c.lines));
    // msg.text is compared after the decode to catch any write into the sentence bytes.
    EXPECT_STREQ(b.msg.text, c.sentence) << "the caller's text is never modified";
}

INSTANTIATE_TEST_SUITE_P(Sentences, N183GoldenDecode, testing::ValuesIn(kGolden),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST(N183GoldenDecode, InputsCarryCorrectChecksums)
{
    for (const GoldenCase& c : kGolden) {
        const char* star = std::strchr(c.sentence, '*');
        ASSERT_NE(star, nullptr) << c.name;
        unsigned sum = 0;
        // XOR of every byte after the start character up to the star, printed as two upper-case
        // hex digits, must equal the text after the star. This keeps a mistyped golden input from
        // silently turning into a checksum-error case.
        for (const char* p = c.sentence + 1; p != star; ++p)
            sum ^= static_cast<unsigned char>(*p);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        EXPECT_STREQ(star + 1, hex) << c.name;
    }
}

TEST(N183Decode, RefreshWithTheOtherMwvRowRewritesNameDescriptionAndLabels)
{
    CDecodeTreeWriter writer;
    SentenceBuffer relative("$IIMWV,045.0,R,10.2,N,A*0F");
    ASSERT_TRUE(DecodeN183ToTree(writer, relative.view));
    // The tree already holds the relative MWV decode when the refresh starts. The theoretical
    // decode must then leave exactly the lines a fresh decode gives, so the heading, description
    // and labels that differ between the two rows are rewritten rather than kept.
    writer.StartRefresh();
    SentenceBuffer theoretical("$IIMWV,312.5,T,14.8,N,A*03");
    ASSERT_TRUE(DecodeN183ToTree(writer, theoretical.view));
    EXPECT_THAT(writer.Lines(), ElementsAreArray(Decode(theoretical.view).lines));
}

// ---- bad input: each case names the fault it guards against

struct BadCase {
    const char* name;
    std::string text;
    uint32_t length;  // the view's length; the buffer holds exactly the text
    bool result;
    // lineCount is checked exactly, while head and last only spot-check content at the two ends.
    size_t lineCount;
    std::vector<std::string> head;  // the first lines
    std::string last;               // the last line, when there are any
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

// Marker meaning the view length is the text's own size; the other cases give explicit lengths of
// 5000 and 10.
constexpr uint32_t kTextLength = UINT32_MAX;

const std::string kDbtRoot = "NMEA 0183 Sentence: SD DBT (Depth Below Transducer)";
const std::string kDbtLast = "Field 4: Depth, Fathoms = 1.3";
const std::string kMtwRoot = "NMEA 0183 Sentence: II MTW (Water Temperature)";

// Any bad checksum (wrong, cut short, empty or non-hex) adds one "Checksum Error: received …,
// computed …" line after the fields and leaves the result true; a matching lower-case checksum is
// accepted. Text after the first checksum gives no fields but still counts in Original Length (43
// for two run-together sentences). Without a checksum, CR LF stays in the last field, and a second
// sentence runs on as fields 5 to 7.
const BadCase kBad[] = {
    {"LeadingGarbageIsNotTakenForAKnownFormatter", "xx$SDDBT,7.8,f,2.4,M,1.3,F*0D", kTextLength, true, 0, {}, ""},
    {"MissingChecksumStillDecodes", "$SDDBT,7.8,f,2.4,M,1.3,F", kTextLength, true, 7,
     {kDbtRoot, "Number of Fields = 6", "Original Length = 24"}, kDbtLast},
    {"WrongChecksumIsNeitherAFieldNorAFailureButEndsTheDecode", "$SDDBT,7.8,f,2.4,M,1.3,F*00", kTextLength, true,
     8, {kDbtRoot, "Number of Fields = 6", "Original Length = 27"}, "Checksum Error: received 00, computed 0D"},
    {"LowerCaseChecksumThatMatchesIsGood", "$SDDBT,7.8,f,2.4,M,1.3,F*0d", kTextLength, true, 7, {kDbtRoot},
     kDbtLast},
    {"SentenceSplicedIntoAnotherShowsItsFieldsAndTheWrongChecksum",
     "$GPGSV,3,3,10,26,0GPRMC,000426.00,A,5231.1234,N,01324.5678,E,0.02,,121226,,,A*4F", kTextLength, true, 23,
     {"NMEA 0183 Sentence: GP GSV (GNSS Satellites in View)"}, "Checksum Error: received 4F, computed 03"},
    {"ChecksumCutShortIsWrong", "$SDDBT,7.8,f,2.4,M,1.3,F*0", kTextLength, true, 8, {kDbtRoot},
     "Checksum Error: received 0, computed 0D"},
    {"ChecksumMarkWithoutDigitsIsWrong", "$SDDBT,7.8,f,2.4,M,1.3,F*\r\n", kTextLength, true, 8, {kDbtRoot},
     "Checksum Error: received none, computed 0D"},
    {"ChecksumOfNonHexCharactersIsWrong", "$SDDBT,7.8,f,2.4,M,1.3,F*0G", kTextLength, true, 8, {kDbtRoot},
     "Checksum Error: received 0G, computed 0D"},
    {"CrLfAfterTheChecksumIsNoField", "$SDDBT,7.8,f,2.4,M,1.3,F*0D\r\n", kTextLength, true, 7,
     {kDbtRoot, "Number of Fields = 6", "Original Length = 29"}, kDbtLast},
    {"CrLfWithoutChecksumStaysInTheLastField", "$HCHDT,98.3,T\r\n", kTextLength, true, 5,
     {"NMEA 0183 Sentence: HC HDT (Heading, True)", "Number of Fields = 2", "Original Length = 15"},
     "Field 0: Heading, Degrees True = 98.3"},
    {"CrLfInTheFormatterFindsNoDefinition", "$GPAAM\r\n", kTextLength, true, 0, {}, ""},
    {"RunTogetherSentencesStopAtTheFirstChecksum", "$SDDBT,7.8,f,2.4,M,1.3,F*0D$HCHDT,98.3,T*1B", kTextLength,
     true, 7, {kDbtRoot, "Number of Fields = 6", "Original Length = 43"}, kDbtLast},
    {"RunTogetherSentencesWithoutChecksumRunOnAsFields", "$SDDBT,7.8,f,2.4,M,1.3,F$HCHDT,98.3,T", kTextLength,
     true, 7, {kDbtRoot, "Number of Fields = 8", "Original Length = 37"}, kDbtLast},
    {"OnlyATalker", "$GP", kTextLength, true, 0, {}, ""},
    {"OnlyATalkerAndFields", "$GP,1,2", kTextLength, true, 0, {}, ""},
    {"OnlyAStartCharacter", "$", kTextLength, true, 0, {}, ""},
    {"EmptySentence", "", kTextLength, true, 0, {}, ""},
    {"ThousandCommasStopAtTwentySixEmptyFields", "$GPGSV" + std::string(1000, ','), kTextLength, true, 27,
     {"NMEA 0183 Sentence: GP GSV (GNSS Satellites in View)", "Number of Fields = 26", "Original Length = 1006",
      "Description = Satellites in view with the elevation, azimuth and signal to noise ratio of each",
      "Field 0: Total number of sentences = EMPTY - NO DATA"},
     "Field 18: SNR (C/No) 00-99 dB-Hz, null when not tracking = EMPTY - NO DATA"},
    {"NonAsciiBytesInTheFormatterFindNoDefinition", "$GP\xB0\xFF\x80,1,2", kTextLength, true, 0, {}, ""},
    {"NonAsciiAndControlBytesInAFieldPassThrough", "$HCHDT,\xB0\xFF\x01,T", kTextLength, true, 5,
     {"NMEA 0183 Sentence: HC HDT (Heading, True)"}, "Field 0: Heading, Degrees True = \xB0\xFF\x01"},
    {"ZeroByteInsideTheSentenceEndsItsLength", std::string("$SDDBT,7.8\0,f,2.4", 17), kTextLength, true, 6,
     {kDbtRoot, "Number of Fields = 3", "Original Length = 10"}, "Field 2: Depth, Metres = 2.4"},
    {"Over300CharactersAreCutTo299", "$IIMTW," + std::string(400, '9'), kTextLength, true, 5,
     {kMtwRoot, "Number of Fields = 1", "Original Length = 407"},
     "Field 0: Water Temperature = " + std::string(292, '9')},
    {"Full300ByteBufferWithoutTerminatorIsNotReadPast", "$IIMTW," + std::string(293, '9'), kTextLength, true, 5,
     {kMtwRoot, "Number of Fields = 1", "Original Length = 300"},
     "Field 0: Water Temperature = " + std::string(292, '9')},
    {"LengthBeyondTheBufferIsBoundedByIt", "$IIMTW,9.5,C", 5000, true, 5,
     {kMtwRoot, "Number of Fields = 2", "Original Length = 12"}, "Field 0: Water Temperature = 9.5"},
    {"LengthShorterThanTheTextSplitsOnlyThatMuch", "$IIMTW,9.5,C*02", 10, true, 5,
     {kMtwRoot, "Number of Fields = 1", "Original Length = 15"}, "Field 0: Water Temperature = 9.5"},
    {"PqmvbWithFewerThanThreeFieldsUnpacksNothing", "!PQMVB,1", kTextLength, false, 0, {}, ""},
    {"PqmvbWithoutFields", "!PQMVB", kTextLength, false, 0, {}, ""},
    {"PqmvWithoutTheBIsAnUnknownSentence", "!PQMV", kTextLength, true, 0, {}, ""},
    {"PqmvAlone", "$PQMV", kTextLength, true, 0, {}, ""},
};

class N183BadInput : public testing::TestWithParam<BadCase> {};

// The size cases show the limits. At most 299 characters are read, so "$IIMTW," plus 292 nines
// forms the last field both for 407 characters and for exactly 300 with no terminator. A thousand
// commas give 26 fields, of which GSV shows fields 0 to 18 in four repeat sections: 4 header
// lines, 3 fields and 4 × 5 lines, 27 in all.
TEST_P(N183BadInput, GivesABoundedResult)
{
    const BadCase& c = GetParam();
    // Original Length comes from the text, not the view. A view of 10 over the 15-character MTW
    // sentence still reports 15 but splits only one field, and a view of 5000 over 12 bytes
    // reports 12.
    ExactBuffer b(c.text, c.length == kTextLength ? static_cast<uint32_t>(c.text.size()) : c.length);
    const Decoded d = Decode(b.view);
    EXPECT_EQ(d.result, c.result);
    // The count is asserted before head is indexed, so a short result cannot be read past its end.
    ASSERT_EQ(d.lines.size(), c.lineCount) << testing::PrintToString(d.lines);
    for (size_t k = 0; k < c.head.size(); ++k)
        EXPECT_EQ(d.lines[k], c.head[k]) << k;
    // last is compared only when lines exist; cases expecting none leave it empty.
    if (!d.lines.empty()) {
        EXPECT_EQ(d.lines.back(), c.last);
    }
    EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.end()), c.text) << "the caller's text is never modified";
}

INSTANTIATE_TEST_SUITE_P(Sentences, N183BadInput, testing::ValuesIn(kBad),
                         [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(N183BadInput, ViewWithoutTextShowsNothing)
{
    // A view with a null text pointer yields no lines and still returns true.
    const N183MsgView_s view{0, 80, 0, nullptr};
    const Decoded d = Decode(view);
    EXPECT_TRUE(d.result);
    EXPECT_THAT(d.lines, IsEmpty());
}

// ---- six-bit armouring

TEST(AisSixBitValue, MapsTheTwoRangesOfTheArmouringSet)
{
    // The value is the character minus 48, less another 8 above 'W': 'W' (87) gives 39, '`' (96)
    // gives 40 and 'w' (119) gives 63. Characters outside the set are not rejected; ' ' (32) gives
    // -16, kept in 8 bits as 240, and 0xFF gives 255 - 48 - 8 = 199.
    EXPECT_EQ(AisSixBitValue('0'), 0);
    EXPECT_EQ(AisSixBitValue('W'), 39);
    EXPECT_EQ(AisSixBitValue('`'), 40);
    EXPECT_EQ(AisSixBitValue('w'), 63);
    EXPECT_EQ(AisSixBitValue(' '), 240) << "outside the set the value wraps in 8 bits";
    EXPECT_EQ(AisSixBitValue('\xFF'), 199);
}

TEST(UnarmourSixBit, CountsOnlyCompleteBytes)
{
    uint8_t out[kSixBitBufferSize] = {};
    // count starts at 99 to show each call overwrites it. Every character adds six bits, and only
    // whole bytes are counted. "0" is six bits, so no byte. "w7" is 63 then 7, bits 111111 000111,
    // so one full byte 0xFC plus a partial 0x70 holding the last four bits.
    unsigned count = 99;
    EXPECT_EQ(UnarmourSixBit("", out, count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(UnarmourSixBit("0", out, count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(UnarmourSixBit("w7", out, count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(out[0], 0xFC);
    EXPECT_EQ(out[1], 0x70) << "the partial byte is written";
}

TEST(UnarmourSixBit, UnpacksAnAisPositionReportMostSignificantBitFirst)
{
    uint8_t out[kSixBitBufferSize] = {};
    unsigned count = 0;
    // 28 characters give 168 bits, which is 21 bytes, packed most significant bit first. The type
    // is the top six bits of out[0]. The 30-bit number starts at bit 8, two bits after the type:
    // it takes out[1] to out[3] whole and the top six bits of out[4].
    ASSERT_EQ(UnarmourSixBit("177KQJ5000G?tO`K>RA1wUbN0TKH", out, count), 0);
    EXPECT_EQ(count, 21u);
    EXPECT_THAT(std::vector<uint8_t>(out, out + 6), ElementsAre(0x04, 0x71, 0xDB, 0x85, 0xA1, 0x40));
    const unsigned messageType = out[0] >> 2;
    const uint32_t mmsi = (uint32_t{out[1]} << 22 | uint32_t{out[2]} << 14 | uint32_t{out[3]} << 6 | out[4] >> 2) &
                          0x3FFFFFFF;
    EXPECT_EQ(messageType, 1u);
    EXPECT_EQ(mmsi, 477553000u);
}

TEST(UnarmourSixBit, StopsWithBufferFullAtThe300thCharacter)
{
    uint8_t out[kSixBitBufferSize];
    unsigned count = 0;
    const std::string text299(299, 'w');
    // 299 characters are 1794 bits, 224 whole bytes, and the call returns 0. With 400 characters
    // unpacking stops at the 300th: 1800 bits fill exactly 225 bytes, the call returns
    // kSixBitBufferFull, and the last byte is all ones from 'w'.
    EXPECT_EQ(UnarmourSixBit(text299.c_str(), out, count), 0);
    EXPECT_EQ(count, 224u);
    const std::string text400(400, 'w');
    EXPECT_EQ(UnarmourSixBit(text400.c_str(), out, count), kSixBitBufferFull);
    EXPECT_EQ(count, 225u);
    EXPECT_EQ(out[224], 0xFF);
}

}  // namespace
