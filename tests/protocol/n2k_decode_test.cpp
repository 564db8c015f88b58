/*
 * Golden-output tests that hand-built NMEA 2000 payloads to DecodeN2KToTree and compare every line
 * the tree writer collects, as well as the boolean result. Cases() assembles GoldenCase rows. Each
 * row gives a PGN, payload bytes built with TestBytes, the exact expected lines, the expected
 * return value, and the frame's priority, source and destination. The parameterised fixture
 * N2KGoldenDecode runs one test per row and names it after the row. The rows cover scaled fields,
 * not-available and out-of-range markers, data that ends early, counted and to-the-end repeat
 * groups, length-prefixed and fixed texts, special fields, range rows and floating-point fields.
 * Where the decoder returns false, the expected lines show exactly what is still written before it
 * stops.
 */
#include "protocol/n2k_decode.h"
#include "tests/protocol/n2k_test_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

using Lines = std::vector<std::string>;

// One decode scenario. The defaults of priority 6, source 3 and destination 255 produce the header
// lines "Source = 3, Destination = 255" and "Priority = 6". Only rows that need other header
// values pass the three trailing members.
struct GoldenCase {
    const char* name;
    uint32_t pgn;
    std::vector<uint8_t> data;
    Lines lines;
    // Expected return of DecodeN2KToTree. The rows expect false both when the data runs out before
    // the definition is satisfied and when the PGN has no definition at all.
    bool result;
    uint8_t priority = 6;
    uint8_t source = 3;
    uint8_t destination = 255;
};

// Lets gtest print a failing parameter as its name instead of a byte dump of the whole struct.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Concatenates line lists so that shared header and group blocks can be composed into a row's
// expectation. The left operand is taken by value, so constants such as kHeadingHeader7 are never
// modified.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- 127250 Vessel Heading
GoldenCase HeadingOrdinary()
{
    // Priority 2 and source 5 show that the header lines come from the view, not from the
    // defaults. The heading 15708 prints as 1.5708 rad, so one unit is 0.0001 rad. Deviation
    // 0x7FFF is the signed not-available value, while -32768 still prints as a number. The last
    // byte 0xFD has low bits 01, giving reference 1. Length 8 is 1+2+2+2+1.
    return {"heading_ordinary_fields_enum_and_not_available",
            127250,
            TestBytes().U8(1).U16(15708).I16(0x7FFF).I16(-32768).U8(0xFD),
            {"NMEA 2000 PGN: 127250 (0x1F112)", "Name: Vessel Heading ", "Source = 5, Destination = 255",
             "Priority = 2, Length = 8", "Number Of Fields = 6", "Field 1: SID = 1",
             "Field 2: Heading Sensor Reading = 1.5708 Radians (90.000 Degrees)",
             "Field 3: Deviation = Not Available", "Field 4: Variation = -3.2768 Radians (-187.747 Degrees)",
             "Field 5: Heading Sensor Reference = 1 (Direction Reference Magnetic)", "Field 6: Reserved field"},
            true,
            2,
            5,
            255};
}

// Header for a 7-byte heading payload, shared by the overrun row below.
const Lines kHeadingHeader7 = {"NMEA 2000 PGN: 127250 (0x1F112)", "Name: Vessel Heading ",
                               "Source = 3, Destination = 255", "Priority = 6, Length = 7", "Number Of Fields = 6"};

// Rows are pushed in the order the tests are instantiated; each row builds its payload afresh.
std::vector<GoldenCase> Cases()
{
    std::vector<GoldenCase> c;
    c.push_back(HeadingOrdinary());

    // 0xFFFF in the unsigned heading prints as Not Available. Byte 0xFF, however, gives reference
    // 3 with its enum text "Null", so this 2-bit field is not tested for the not-available
    // pattern.
    c.push_back({"heading_byte_field_all_ones_and_unchecked_bit_field_all_ones",
                 127250,
                 TestBytes().U8(0).U16(0xFFFF).I16(0).I16(0).U8(0xFF),
                 {"NMEA 2000 PGN: 127250 (0x1F112)", "Name: Vessel Heading ", "Source = 3, Destination = 255",
                  "Priority = 6, Length = 8", "Number Of Fields = 6", "Field 1: SID = 0",
                  "Field 2: Heading Sensor Reading = Not Available",
                  "Field 3: Deviation = 0.0000 Radians (0.000 Degrees)",
                  "Field 4: Variation = 0.0000 Radians (0.000 Degrees)", "Field 5: Heading Sensor Reference = 3 (Null)",
                  "Field 6: Reserved field"},
                 true});

    // Seven bytes cover fields 1 to 4 exactly. Field 5 has no byte at all, so neither it nor field
    // 6 gets a line, and the result is false.
    c.push_back({"heading_data_ending_before_a_field_is_an_overrun_without_its_line",
                 127250,
                 TestBytes().U8(9).U16(100).I16(-100).I16(100),
                 kHeadingHeader7 + Lines{"Field 1: SID = 9", "Field 2: Heading Sensor Reading = 0.0100 Radians (0.573 Degrees)",
                                         "Field 3: Deviation = -0.0100 Radians (-0.573 Degrees)",
                                         "Field 4: Variation = 0.0100 Radians (0.573 Degrees)"},
                 false});

    // Two bytes: the SID plus only half of the 16-bit heading. A partly present field prints Not
    // Available and ends decoding with false. This differs from the row above, where a wholly
    // absent field writes nothing.
    c.push_back({"heading_field_cut_off_by_the_end_of_data_shows_not_available_and_ends",
                 127250,
                 TestBytes().U8(9).U8(0x5C),
                 {"NMEA 2000 PGN: 127250 (0x1F112)", "Name: Vessel Heading ", "Source = 3, Destination = 255",
                  "Priority = 6, Length = 2", "Number Of Fields = 6", "Field 1: SID = 9",
                  "Field 2: Heading Sensor Reading = Not Available"},
                 false});

    // ---- 129540 GNSS Sats in View: a counted group
    const Lines satsHeader27 = {"NMEA 2000 PGN: 129540 (0x1FA04)", "Name: GNSS Sats in View ",
                                "Source = 3, Destination = 255", "Priority = 6, Length = 27", "Number Of Fields = 11"};
    // Fields 1 to 3 are shared by every sats row; field 4 is appended per row because the count
    // differs. Mode byte 0xFD has low bits 01, giving mode 1.
    const Lines satsFirst4 = {"Field 1: SID = 7", "Field 2: Mode = 1 (Range residuals were calculated after the position)",
                              "Field 3: Reserved field"};
    // Worked values: elevation 5236 gives 0.5236 rad; SNR 4200 gives 42.00 dB (unit 0.01);
    // residual -150000 gives -1.50000 m (unit 0.00001). Status byte 0xF2 keeps its low nibble 2,
    // "Used".
    const Lines satOne = {"Field 5: PRN (Sat ID) = 5", "Field 6: Elevation = 0.5236 Radians (30.000 Degrees)",
                          "Field 7: Azimuth = 3.1416 Radians (180.000 Degrees)", "Field 8: SNR = 42.00 Decibels",
                          "Field 9: Range Residuals = -1.50000 Metres", "Field 10: PRN Status = 2 (Used)",
                          "Field 11: Reserved field"};
    // 0x7FFF in the signed elevation and SNR, and 0x7FFFFFFF in the residuals, all print Not
    // Available. Status 15 prints as a bare number with no enum text.
    const Lines satTwo = {"Field 5: PRN (Sat ID) = 12", "Field 6: Elevation = Not Available",
                          "Field 7: Azimuth = 0.0000 Radians (0.000 Degrees)", "Field 8: SNR = Not Available",
                          "Field 9: Range Residuals = Not Available", "Field 10: PRN Status = 15",
                          "Field 11: Reserved field"};
    // Appends two 12-byte passes (1+2+2+2+4+1 each), so three head bytes plus 24 gives Length 27.
    const auto satBytes = [](TestBytes& b) {
        b.U8(5).I16(5236).U16(31416).I16(4200).I32(-150000).U8(0xF2);
        b.U8(12).I16(0x7FFF).U16(0).I16(0x7FFF).I32(0x7FFFFFFF).U8(0xFF);
    };
    {
        TestBytes b;
        b.U8(7).U8(0xFD).U8(2);
        satBytes(b);
        // Each pass is preceded by a "---- Repeat Section #n" line numbered from 1, and field
        // numbering restarts at 5 in every pass.
        c.push_back({"sats_in_view_two_passes", 129540, b,
                     satsHeader27 + satsFirst4 + Lines{"Field 4: Number of SVs = 2", "---- Repeat Section #1"} + satOne +
                         Lines{"---- Repeat Section #2"} + satTwo,
                     true});
    }
    // A count of 0 writes no repeat lines and still returns true with only the three head bytes.
    c.push_back({"sats_in_view_zero_passes_shows_the_fields_before_the_group",
                 129540,
                 TestBytes().U8(7).U8(0xFD).U8(0),
                 Lines{"NMEA 2000 PGN: 129540 (0x1FA04)", "Name: GNSS Sats in View ", "Source = 3, Destination = 255",
                       "Priority = 6, Length = 3", "Number Of Fields = 11"} +
                     satsFirst4 + Lines{"Field 4: Number of SVs = 0"},
                 true});
    // Count 255 is Not Available, so the group is skipped. The 12 zero bytes that follow are never
    // decoded, and the result stays true.
    c.push_back({"sats_in_view_count_not_available_shows_no_group",
                 129540,
                 TestBytes().U8(7).U8(0xFD).U8(255).Fill(0, 12),
                 Lines{"NMEA 2000 PGN: 129540 (0x1FA04)", "Name: GNSS Sats in View ", "Source = 3, Destination = 255",
                       "Priority = 6, Length = 15", "Number Of Fields = 11"} +
                     satsFirst4 + Lines{"Field 4: Number of SVs = Not Available"},
                 true});
    {
        TestBytes b;
        b.U8(7).U8(0xFD).U8(3);
        satBytes(b);
        // The count of 3 promises a third pass that the 27 bytes lack. Its section line is written
        // with no fields under it, and the result is false.
        c.push_back({"sats_in_view_count_beyond_the_data_ends_at_the_missing_pass", 129540, b,
                     satsHeader27 + satsFirst4 + Lines{"Field 4: Number of SVs = 3", "---- Repeat Section #1"} + satOne +
                         Lines{"---- Repeat Section #2"} + satTwo + Lines{"---- Repeat Section #3"},
                     false});
    }

    // ---- 130067 Route - WP Name & Position: a group repeated to the end of the data
    const Lines routeFirst5 = {"Field 1: Start RPS# = 0", "Field 2: nItems = 3", "Field 3: Number of WPs in the Route = 3",
                               "Field 4: Database ID = 1", "Field 5: Route ID = 2"};
    // Five 16-bit head fields, 10 bytes in all. Fields 6 to 9 then repeat as long as data remains.
    const auto routeHead = [](TestBytes& b) { b.U16(0).U16(3).U16(3).U16(1).U16(2); };
    {
        TestBytes b;
        routeHead(b);
        // The 56-byte length shows that Prefixed adds two bytes before the text: pass 1 is
        // 2+6+8=16, pass 2 is 2+2+8=12, pass 3 is 2+8+8=18, and 10+16+12+18=56. Latitude 515020576
        // prints as 51.5020576 degrees (unit 1e-7), and 0.5020576 times 60 gives 30.123456
        // minutes.
        b.U16(1).Prefixed("HOME").I32(515020576).I32(-1234567);
        b.U16(2).Prefixed("").I32(0).I32(0);
        b.U16(3).Prefixed("BUOY 7").I32(-339000000).I32(1512093000);
        // Longitude -1234567 becomes -0.1234567 degrees, shown as W with 0.1234567 times 60 =
        // 7.407402 minutes. A negative latitude likewise shows S.
        c.push_back(
            {"route_three_waypoints", 130067, b,
             Lines{"NMEA 2000 PGN: 130067 (0x1FC13)", "Name: Route and WP Service - Route - WP Name & Position ",
                   "Source = 3, Destination = 255", "Priority = 6, Length = 56", "Number Of Fields = 9"} +
                 routeFirst5 +
                 Lines{"---- Repeat Section #1", "Field 6: WPID = 1", "Field 7: WP Name = HOME",
                       "Field 8: WP Latitude = 51\xB0 30.123456' N (51.5020576\xB0)",
                       "Field 9: WP Longitude = 00\xB0 07.407402' W (-0.1234567\xB0)", "---- Repeat Section #2",
                       "Field 6: WPID = 2", "Field 7: WP Name = ",
                       "Field 8: WP Latitude = 00\xB0 00.000000' N (0.0000000\xB0)",
                       "Field 9: WP Longitude = 00\xB0 00.000000' E (0.0000000\xB0)", "---- Repeat Section #3",
                       "Field 6: WPID = 3", "Field 7: WP Name = BUOY 7",
                       "Field 8: WP Latitude = 33\xB0 54.000000' S (-33.9000000\xB0)",
                       "Field 9: WP Longitude = 151\xB0 12.558000' E (151.2093000\xB0)"},
             true});
    }
    {
        TestBytes b;
        routeHead(b);
        // With no bytes for even one pass, the result is false, yet the five head lines remain.
        c.push_back({"route_without_waypoints_is_an_overrun_keeping_the_lines_before", 130067, b,
                     Lines{"NMEA 2000 PGN: 130067 (0x1FC13)", "Name: Route and WP Service - Route - WP Name & Position ",
                           "Source = 3, Destination = 255", "Priority = 6, Length = 10", "Number Of Fields = 9"} +
                         routeFirst5,
                     false});
    }
    {
        TestBytes b;
        routeHead(b);
        // Length byte 1: no room even for the encoding byte; the text is empty and the next
        // field follows the length byte.
        b.U16(1).U8(1).I32(0).I32(0);
        // Length byte 0 moves nothing: the latitude is read from the length byte onwards.
        b.U16(2).U8(0).Fill(0, 3).I32(0);
        // A text whose length reaches past the data.
        b.U16(3).U8(40).U8(1).Raw({'A', 'B'});
        // Length 37 is 10 + 11 + 10 + 6. In pass 2 the latitude is the length byte plus three zero
        // bytes, and the longitude is the following I32. In pass 3 the text runs past the data, so
        // it prints Not Available, fields 8 and 9 get no line, and the result is false.
        c.push_back({"route_length_prefixed_texts_shorter_than_their_prefix_and_past_the_data", 130067, b,
                     Lines{"NMEA 2000 PGN: 130067 (0x1FC13)", "Name: Route and WP Service - Route - WP Name & Position ",
                           "Source = 3, Destination = 255", "Priority = 6, Length = 37", "Number Of Fields = 9"} +
                         routeFirst5 +
                         Lines{"---- Repeat Section #1", "Field 6: WPID = 1", "Field 7: WP Name = ",
                               "Field 8: WP Latitude = 00\xB0 00.000000' N (0.0000000\xB0)",
                               "Field 9: WP Longitude = 00\xB0 00.000000' E (0.0000000\xB0)", "---- Repeat Section #2",
                               "Field 6: WPID = 2", "Field 7: WP Name = ",
                               "Field 8: WP Latitude = 00\xB0 00.000000' N (0.0000000\xB0)",
                               "Field 9: WP Longitude = 00\xB0 00.000000' E (0.0000000\xB0)", "---- Repeat Section #3",
                               "Field 6: WPID = 3", "Field 7: WP Name = Not Available"},
                     false});
    }

    // ---- 126208 Request group function: the special field
    c.push_back({"request_group_function_special_field",
                 126208,
                 TestBytes().U8(1).U24(127250).U32(1000).U16(0).U8(1).U8(2).U8(100),
                 {"NMEA 2000 PGN: 126208 (0x1ED00)", "Name: NMEA -  Request group function ",
                  "Source = 3, Destination = 255", "Priority = 6, Length = 13", "Number Of Fields = 7",
                  "Field 1: Complex Request Group Function Code = 1", "Field 2: Requested PGN = 127250",
                  "Field 3: Transmission interval = 00:00:01", "Field 4: Transmission interval offset = 00:00:00",
                  "Field 5: Number of Pairs of Request Parameters to follow = 1", "---- Repeat Section #1",
                  "Field 6: Field number of first requested parameter = 2",
                  "Field 7: Value of first requested parameter = [Special Field Decode Required]"},
                 true});
    // Interval 2500 prints 00:00:02.500 (millisecond units), and offset 150 prints 00:00:01.500
    // (10 ms units). The special field 7 consumes no bytes, so pass 2 reads 100 as field 6. The
    // trailing byte 7 is never decoded, and the result is still true. Length 14 is 1+3+4+2+1+3.
    c.push_back({"request_group_function_second_pass_reads_the_next_byte_as_field_6",
                 126208,
                 TestBytes().U8(1).U24(127250).U32(2500).U16(150).U8(2).U8(2).U8(100).U8(7),
                 {"NMEA 2000 PGN: 126208 (0x1ED00)", "Name: NMEA -  Request group function ",
                  "Source = 3, Destination = 255", "Priority = 6, Length = 14", "Number Of Fields = 7",
                  "Field 1: Complex Request Group Function Code = 1", "Field 2: Requested PGN = 127250",
                  "Field 3: Transmission interval = 00:00:02.500", "Field 4: Transmission interval offset = 00:00:01.500",
                  "Field 5: Number of Pairs of Request Parameters to follow = 2", "---- Repeat Section #1",
                  "Field 6: Field number of first requested parameter = 2",
                  "Field 7: Value of first requested parameter = [Special Field Decode Required]",
                  "---- Repeat Section #2", "Field 6: Field number of first requested parameter = 100",
                  "Field 7: Value of first requested parameter = [Special Field Decode Required]"},
                 true});

    // The same bytes as the first request row, but with a count of 2. Pass 2 takes 100 as field 6,
    // and no byte is left for field 7, so its line is missing and the result is false.
    c.push_back({"request_group_function_data_ending_at_the_special_field_is_an_overrun",
                 126208,
                 TestBytes().U8(1).U24(127250).U32(1000).U16(0).U8(2).U8(2).U8(100),
                 {"NMEA 2000 PGN: 126208 (0x1ED00)", "Name: NMEA -  Request group function ",
                  "Source = 3, Destination = 255", "Priority = 6, Length = 13", "Number Of Fields = 7",
                  "Field 1: Complex Request Group Function Code = 1", "Field 2: Requested PGN = 127250",
                  "Field 3: Transmission interval = 00:00:01", "Field 4: Transmission interval offset = 00:00:00",
                  "Field 5: Number of Pairs of Request Parameters to follow = 2", "---- Repeat Section #1",
                  "Field 6: Field number of first requested parameter = 2",
                  "Field 7: Value of first requested parameter = [Special Field Decode Required]",
                  "---- Repeat Section #2", "Field 6: Field number of first requested parameter = 100"},
                 false});

    // ---- 126996 Product Information: fixed texts
    const Lines productHeader134 = {"NMEA 2000 PGN: 126996 (0x1F014)", "Name: Product Information ",
                                    "Source = 3, Destination = 255", "Priority = 6, Length = 134",
                                    "Number Of Fields = 8"};
    // Writes 2+2+3×32 = 100 bytes. The model ID padded with 0xFF and the model version padded with
    // zeros both print trimmed. The software version padded with blanks keeps all 18 trailing
    // spaces.
    const auto productStart = [](TestBytes& b) {
        b.U16(2100).U16(1234);
        b.Fixed("KS-100 Gateway", 32, 0xFF);
        b.Fixed("1.2.3 build 45", 32, ' ');
        b.Fixed("Rev B", 32, 0);
    };
    {
        TestBytes b;
        productStart(b);
        // The serial field is 7 text bytes, then 0xFF, "JUNK" and 20 × 0xFF, 32 bytes in all. The
        // text stops at the 0xFF, so JUNK never appears. Two more bytes bring the total to 134.
        b.Fixed("0012345", 7, 0).Raw({0xFF, 'J', 'U', 'N', 'K'}).Fill(0xFF, 20);
        b.U8(2).U8(3);
        c.push_back({"product_information_fixed_texts_padded_with_ff_blanks_and_zeros", 126996, b,
                     productHeader134 +
                         Lines{"Field 1: NMEA 2000 Database Version = 2100",
                               "Field 2: NMEA Manufacturer's Product Code = 1234",
                               "Field 3: Manufacturer's Model ID = KS-100 Gateway",
                               "Field 4: Manufacturer's Software Version Code = 1.2.3 build 45                  ",
                               "Field 5: Manufacturer's Model Version = Rev B",
                               "Field 6: Manufacturer's Model Serial Code = 0012345",
                               "Field 7: NMEA 2000 Certification Level = 2", "Field 8: Load Equivalency = 3"},
                     true});
    }
    {
        TestBytes b;
        productStart(b);
        // Only 10 of the serial field's 32 bytes are present. It prints Not Available, fields 7
        // and 8 are absent, and Length is 110.
        b.Fixed("00123", 10, 0);
        c.push_back({"product_information_text_cut_off_by_the_end_of_data_shows_not_available", 126996, b,
                     Lines{"NMEA 2000 PGN: 126996 (0x1F014)", "Name: Product Information ",
                           "Source = 3, Destination = 255", "Priority = 6, Length = 110", "Number Of Fields = 8",
                           "Field 1: NMEA 2000 Database Version = 2100",
                           "Field 2: NMEA Manufacturer's Product Code = 1234",
                           "Field 3: Manufacturer's Model ID = KS-100 Gateway",
                           "Field 4: Manufacturer's Software Version Code = 1.2.3 build 45                  ",
                           "Field 5: Manufacturer's Model Version = Rev B",
                           "Field 6: Manufacturer's Model Serial Code = Not Available"},
                     false});
    }

    // ---- 60160: no fields
    c.push_back({"transport_data_has_no_fields",
                 60160,
                 TestBytes().Fill(0x11, 8),
                 {"NMEA 2000 PGN:  60160 (0x0EB00)", "Name: ISO Transport Protocol Data ",
                  "Source = 3, Destination = 255", "Priority = 6, Length = 8", "Number Of Fields = 0"},
                 true});

    // ---- no definition
    c.push_back({"pgn_without_definition_writes_no_lines", 127249, TestBytes().Fill(0, 8), {}, false});

    // ---- range rows: the message's own PGN is shown
    c.push_back({"iso_request_to_one_address_uses_the_range_row",
                 59909,
                 TestBytes().U24(126996),
                 {"NMEA 2000 PGN:  59909 (0x0EA05)", "Name: ISO Request ", "Source = 3, Destination = 5",
                  "Priority = 6, Length = 3", "Number Of Fields = 1", "Field 1: PGN being requested = 126996"},
                 true,
                 6,
                 3,
                 5});
    // The first word packs manufacturer code 273 into the low 11 bits, reserved bits 3 above it
    // and industry group 4 in the top 3 bits. The binary field prints an empty value, and its six
    // 0xAB bytes are not shown.
    c.push_back({"proprietary_single_frame_binary_field_reads_nothing",
                 65285,
                 TestBytes().U16(273 | 3 << 11 | 4 << 13).Fill(0xAB, 6),
                 {"NMEA 2000 PGN:  65285 (0x0FF05)", "Name: Manu. Proprietary single-frame non-addressed ",
                  "Source = 3, Destination = 255", "Priority = 6, Length = 8", "Number Of Fields = 4",
                  "Field 1: NMEA 2000 Manufacturer Code = 273", "Field 2: Reserved field",
                  "Field 3: Industry Group = 4", "Field 4: Manufacturer defined field(s) = "},
                 true});

    // ---- 129029 GNSS Position Data: the bit fields that recognise not available and out of range
    {
        // Time 452967890 prints 12:34:56.789 (unit 0.0001 s). Latitude 515000000000000000 prints
        // 51.5 degrees (unit 1e-16). Altitude 12500000 prints 12.5 m (unit 1e-6).
        TestBytes b;
        b.U8(1).U16(16020).U32(452967890).I64(515000000000000000).I64(-5000000000000000).I64(12500000);
        // In 0xEF, low nibble 0xF makes the system type Not Available and high nibble 0xE makes
        // the method Out of range. In 0xFF, the 2-bit integrity prints plain 3. HDOP 85 prints
        // 0.85, and geoidal 4712 prints 47.12.
        b.U8(0xEF).U8(0xFF).U8(12).I16(85).I16(160).I32(4712).U8(2);
        // Station type 0 sits in the low nibble and ID 101 in the upper 12 bits. Age 250 prints
        // 00:00:02.500 (unit 0.01 s).
        b.U16(101 << 4 | 0).U16(250);
        // Type 0xF and age 0xFFFF print Not Available; ID 0xFFE prints Out of range. The total is
        // 43 + 4 + 4 = 51 bytes.
        b.U16(0xFFE << 4 | 0xF).U16(0xFFFF);
        c.push_back({"gnss_position_flagged_bit_fields_read_not_available_and_out_of_range", 129029, b,
                     {"NMEA 2000 PGN: 129029 (0x1F805)", "Name: GNSS Position Data ", "Source = 3, Destination = 255",
                      "Priority = 6, Length = 51", "Number Of Fields = 18", "Field 1: SID = 1",
                      "Field 2: Position date = 11/11/2013", "Field 3: Position time = 12:34:56.789",
                      "Field 4: Latitude = 51\xB0 30.000000' N (51.5000000000000000\xB0)",
                      "Field 5: Longitude = 00\xB0 30.000000' W (-0.5000000000000000\xB0)",
                      "Field 6: Altitude = 12.500000 Metres", "Field 7: Type of System = Not Available",
                      "Field 8: Method, GNSS = Out of range", "Field 9: Integrity = 3", "Field 10: Reserved field",
                      "Field 11: Number of SVs = 12", "Field 12: HDOP = 0.85", "Field 13: PDOP = 1.60",
                      "Field 14: Geoidal Separation = 47.12 Metres", "Field 15: Number of Reference Stations = 2",
                      "---- Repeat Section #1", "Field 16: Reference Station Type = 0 (GPS)",
                      "Field 17: Reference Station ID = 101", "Field 18: Age of DGNSS Corrections = 00:00:02.500",
                      "---- Repeat Section #2", "Field 16: Reference Station Type = Not Available",
                      "Field 17: Reference Station ID = Out of range",
                      "Field 18: Age of DGNSS Corrections = Not Available"},
                     true});
    }

    // ---- engines: kelvin, pressures, multipliers, run time
    c.push_back({"engine_rapid_update_multiplier_and_positive_exponent",
                 127488,
                 TestBytes().U8(0).U16(7201).U16(1500).U8(0xFB).U16(0xFFFF),
                 {"NMEA 2000 PGN: 127488 (0x1F200)", "Name: Engine Parameters, Rapid Update ",
                  "Source = 3, Destination = 255", "Priority = 6, Length = 8", "Number Of Fields = 5",
                  "Field 1: Engine Instance = 0 (Single Engine or Dual Engine Port)",
                  "Field 2: Engine Speed = 1800 Revs Per Minute", "Field 3: Engine Boost Pressure = 150000 Pascals",
                  "Field 4: Engine tilt/trim = -5 Percent", "Field 5: Reserved field"},
                 true});
    // Oil pressure 3500 prints 350000 Pa. Oil temperature 3731 is 373.1 K (unit 0.1), and engine
    // temperature 35315 is 353.15 K (unit 0.01). Run time 3600000 s prints 1000:00:00, so hours do
    // not wrap at 24. 0xFFFF prints Not Available, 0xFFFE prints Out of range, and torque 0x7F
    // prints Not Available.
    c.push_back({"engine_dynamic_temperatures_and_run_time",
                 127489,
                 TestBytes()
                     .U8(1)
                     .U16(3500)
                     .U16(3731)
                     .U16(35315)
                     .I16(1425)
                     .I16(-12)
                     .U32(3600000)
                     .U16(0xFFFF)
                     .U16(0xFFFE)
                     .U8(0xFF)
                     .U16(0x0003)
                     .U16(0)
                     .U8(75)
                     .U8(0x7F),
                 {"NMEA 2000 PGN: 127489 (0x1F201)", "Name: Engine Parameters, Dynamic ",
                  "Source = 3, Destination = 255", "Priority = 6, Length = 26", "Number Of Fields = 14",
                  "Field 1: Engine instance = 1 (Dual Engine Starboard)",
                  "Field 2: Engine oil pressure = 350000 Pascals",
                  "Field 3: Engine oil temp. = 373.1 Kelvin (99.95 Degrees C)",
                  "Field 4: Engine temp. = 353.15 Kelvin (80.00 Degrees C)",
                  "Field 5: Alternator potential = 14.25 Volts", "Field 6: Fuel rate = -0.0012 Cubic Metres Per Hour",
                  "Field 7: Total engine hours = 1000:00:00", "Field 8: Engine coolant pressure = Not Available",
                  "Field 9: Fuel Pressure = Out of range", "Field 10: Reserved field",
                  "Field 11: Engine Discrete Status 1 = 3", "Field 12: Engine Discrete Status 2 = 0",
                  "Field 13: Percent Engine Load = 75 Percent", "Field 14: Percent Engine Torque = Not Available"},
                 true});

    // ---- floating-point fields
    {
        // Three signed 32-bit deltas at 0.01 m each: 150 gives 1.50 and -250 gives -2.50.
        TestBytes b;
        b.I32(150).I32(-250).I32(0);
        for (float f : {0.5f, -1.25e-05f, 0.0f, 1.000001f}) {
            // memcpy copies the float's four bytes into an integer, which U32 then appends like
            // any other 32-bit field.
            uint32_t raw;
            std::memcpy(&raw, &f, 4);
            b.U32(raw);
        }
        // 637813700 prints 6378137.00 m. Then 0x7FFFFFFF prints Not Available. The datum name
        // fills four bytes, giving 12+16+4+4+4 = 40.
        b.I32(637813700);
        b.U32(0x7FFFFFFF);
        b.Fixed("W84", 4, 0);
        c.push_back({"user_datum_single_precision_fields_show_their_number", 129045, b,
                     {"NMEA 2000 PGN: 129045 (0x1F815)", "Name: User Datum Settings ",
                      "Source = 3, Destination = 255", "Priority = 6, Length = 40", "Number Of Fields = 10",
                      "Field 1: Delta X = 1.50 Metres", "Field 2: Delta Y = -2.50 Metres", "Field 3: Delta Z = 0.00 Metres",
                      "Field 4: Rotation in X = 0.5 Radians", "Field 5: Rotation in Y = -1.25e-05 Radians",
                      "Field 6: Rotation in Z = 0 Radians", "Field 7: Scale = 1.000001",
                      "Field 8: Ellipsoid Semi-major Axis = 6378137.00 Metres",
                      "Field 9: Ellipsoid Flattening Inverse = Not Available", "Field 10: Datum Name = W84"},
                     true});
    }
    // The vector is returned by value for ValuesIn, which copies each row into the test registry.
    return c;
}

// Has no state of its own; each test reads only its GoldenCase parameter.
class N2KGoldenDecode : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(N2KGoldenDecode, WritesTheExpectedLines)
{
    const GoldenCase& c = GetParam();
    // The view's length is the vector's size, which is why every header shows "Length =" equal to
    // the bytes a row built.
    const N2KMsgView_s view = MakeView(c.pgn, c.data, static_cast<uint32_t>(c.data.size()), c.priority, c.source,
                                       c.destination);
    // Collects every line written during the decode so that the whole sequence can be compared at
    // once.
    CDecodeTreeWriter writer;
    // EXPECT rather than ASSERT, so a wrong result still reports the line differences below it.
    EXPECT_EQ(DecodeN2KToTree(writer, view), c.result);
    EXPECT_THAT(writer.Lines(), ElementsAreArray(c.lines));
}

// The row name becomes the test name. gtest requires such names to be unique and made of letters,
// digits and underscores, which every row name keeps.
INSTANTIATE_TEST_SUITE_P(Messages, N2KGoldenDecode, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
