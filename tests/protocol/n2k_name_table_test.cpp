/*
 * Tests the application's name lookups in CN2KNameTable for device classes, device functions and
 * manufacturer codes, and compares its manufacturer spellings with those from the library's
 * ILibN2K. The lookup tests walk fixed case arrays, where an empty expected name marks a miss. The
 * last test reads the row arrays directly to check code counts, duplicates and per-class function
 * counts. Each test that queries the table builds its own CN2KNameTable, so no state carries from
 * one test to the next.
 */
#include "protocol/lib_n2k.h"
#include "protocol/n2k_name_rows.h"
#include "protocol/n2k_name_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// One device class code and the exact name the application table must return for it, with empty
// text expected for a miss.
struct ClassCase {
    uint8_t deviceClass;
    const char* name;
};

struct FunctionCase {
    uint8_t deviceClass;
    uint8_t function;
    const char* name;
};

struct ManufacturerCase {
    uint16_t code;
    const char* name;
};

TEST(CN2KNameTable, DeviceClassNamesAndClassesOnlyTheLibraryKnowsAreEmpty)
{
    // Classes 35, 75, 85, 120 and 125 appear in the library's function rows (see perClass below)
    // but must still give empty text here, while 0 and 255 are absent from both.
    const ClassCase cases[] = {
        {10, "System tools"},
        {25, "Internetwork Device"},
        {30, "Power management and lighting systems"},
        {60, "Navigation systems"},
        {100, "Deck, cargo, and fishing equipment systems"},
        {0, ""},
        {35, ""},
        {75, ""},
        {85, ""},
        {120, ""},
        {125, ""},
        {255, ""},
    };
    const CN2KNameTable table;
    for (const ClassCase& c : cases)
        EXPECT_EQ(table.GetDeviceClassName(c.deviceClass), c.name) << int(c.deviceClass);
}

TEST(CN2KNameTable, DeviceFunctionNamesWithEmptyTextForEveryMiss)
{
    // Every kind of miss yields the same empty text, so a caller cannot tell a pair stored with an
    // empty name from a pair that is absent.
    const FunctionCase cases[] = {
        {25, 130, "Gateway"},
        {25, 160, "Repeater"},
        {40, 160, "Heading Sensors"},
        {50, 210, "Gauge Small"},
        {60, 145, "Global Navigation Satellite System (GNSS)"},
        {60, 205, "Electronic Chart Display & Information System (ECDIS)"},
        {60, 220, "Direction Finder"},
        {70, 190, "Radio-Telephone (VHF)"},
        {80, 200, "NMEA 0183 Converter"},
        {60, 140, ""},  // stored with an empty name
        {10, 130, ""},  // classes without functions
        {20, 120, ""},
        {90, 130, ""},
        {100, 130, ""},
        {25, 131, ""},  // a function the class does not hold
        {5, 130, ""},   // an absent class
        {35, 140, ""},  // a class only the library knows
    };
    const CN2KNameTable table;
    for (const FunctionCase& c : cases)
        EXPECT_EQ(table.GetDeviceFunctionName(c.deviceClass, c.function), c.name)
            << int(c.deviceClass) << "/" << int(c.function);
}

TEST(CN2KNameTable, ManufacturerNamesFirstLastAndAbsent)
{
    // 77 and 482 sit next to the stored codes 78 and 481, while 2047 and 0xFFFF probe the top of
    // the 11-bit code space and of uint16_t.
    const ManufacturerCase cases[] = {
        {78, "FW Murphy"},
        {394, "Capi 2"},
        {176, "Carling Technologies"},
        {273, "Zelvane"},
        {481, "Chetco Digital Instruments"},
        {1851, "Raymarine, Inc."},
        {1863, "Faria Instruments"},
        {0, ""},
        {77, ""},
        {482, ""},
        {2047, ""},
        {0xFFFF, ""},
    };
    const CN2KNameTable table;
    for (const ManufacturerCase& c : cases)
        EXPECT_EQ(table.GetManufacturerName(c.code), c.name) << c.code;
}

// The 17 manufacturers whose names the two tables spell differently.
TEST(N2KNameTables, ManufacturerSpellingsDifferBetweenApplicationAndLibrary)
{
    // One code with the library's spelling and the application's spelling, both compared as exact
    // text.
    struct Case {
        uint16_t code;
        const char* library;
        const char* application;
    };
    const Case cases[] = {
        {154, "Westerbeke Corp", "Westerbeke Corp."},
        {165, "Cpac Systems AB", "CPac Systems AB"},
        {192, "Floscan Instrument Co., Inc", "Floscan Instrument Co., Inc."},
        {235, "SailorMade Marine Telemetry/Tetra Technology Ltd",
         "SailorMade Marine Telemetry/Tetra Technology Ltd."},
        {307, "MBW/MAS Technologies", "MBW Technologies"},
        {329, "Dief", "DEIF A/S"},
        {381, "B&G", "B & G"},
        {404, "Com Nav", "COM Nav"},
        {421, "Vertex Standard Co Ltd", "Vertex Standard Co. Ltd."},
        {427, "Em-Trak/SRT Marine Electronics Ltd", "EM-Trak Marine Electronics Ltd."},
        {431, "Tohatsu Co JP", "Tohatsu Co. JP"},
        {437, "Digital Yacht Limited", "Digital Yacht Ltd."},
        {459, "Alltek Marine Electronics Corp", "Alltek Marine Electronics Corp."},
        {466, "VeeThree", "Veethree"},
        {475, "GME aka Standard Communications Pty Ltd", "GME aka Standard Communications Pty Ltd."},
        {1853, "Japan Radio Co", "Japan Radio Co."},
        {1862, "Sanshin Industries /Yamaha Marine", "Sanshin Industries/Yamaha Marine"},
    };
    const CN2KNameTable table;
    // The same code is looked up in both sources, so each row checks both spellings at once.
    const VexLib::ILibN2K* library = VexLib::GetLibN2K();
    for (const Case& c : cases) {
        EXPECT_EQ(library->GetManufacturerName(c.code), c.library) << c.code;
        EXPECT_EQ(table.GetManufacturerName(c.code), c.application) << c.code;
    }

    // Every other code is spelled alike, and 481 is the application's only extra code.
    int differing = 0;
    // Code 481 is skipped because the library has no row for it, so its missing name would count
    // as a difference.
    for (const N2KManufacturerRow_s& row : AppManufacturerRows) {
        if (row.code == 481)
            continue;
        // The comparison result adds 0 or 1 to the count.
        differing += library->GetManufacturerName(row.code) != row.name;
    }
    // 17 must match the length of the case array above, so any new spelling difference has to be
    // listed there as well.
    EXPECT_EQ(differing, 17);
}

TEST(N2KNameTables, RowsHoldTheStatedCountsWithNoCodeTwice)
{
    // Sets collapse repeated codes, so their sizes count distinct codes only.
    std::set<uint16_t> appCodes;
    for (const N2KManufacturerRow_s& row : AppManufacturerRows)
        appCodes.insert(row.code);
    std::set<uint16_t> libCodes;
    for (const ManufacturerCode_s& row : ManufacturerCodeTable) {
        // Library codes are stored wider than 16 bits, so the upper bits must be zero before the
        // cast on the next line drops them.
        EXPECT_EQ(row.code >> 16, 0u) << row.name;
        libCodes.insert(static_cast<uint16_t>(row.code));
    }
    EXPECT_EQ(appCodes.size(), 95u);
    EXPECT_EQ(libCodes.size(), 94u);
    // After 481 is added the sets must be equal, which proves the library's codes are the
    // application's codes minus 481 alone.
    libCodes.insert(481);
    EXPECT_EQ(appCodes, libCodes);

    std::set<std::pair<int, int>> appFunctions;
    for (const N2KFunctionRow_s& row : AppDeviceFunctionRows)
        appFunctions.insert({row.deviceClass, row.function});
    EXPECT_EQ(appFunctions.size(), 45u);

    std::map<int, std::set<int>> libFunctions;
    for (const N2KFunctionRow_s& row : LibDeviceFunctionRows)
        libFunctions[row.deviceClass].insert(row.function);
    // Distinct function counts per library class, which add up to
    // 5+5+9+4+16+7+13+17+7+5+8+2+1+1+2+2 = 104; at() throws for a class missing from this map.
    const std::map<int, size_t> perClass = {{10, 5}, {20, 5},  {25, 9},  {30, 4},  {35, 16}, {40, 7},
                                            {50, 13}, {60, 17}, {70, 7},  {75, 5},  {80, 8},  {85, 2},
                                            {90, 1},  {100, 1}, {120, 2}, {125, 2}};
    size_t total = 0;
    for (const auto& [cls, functions] : libFunctions) {
        EXPECT_EQ(functions.size(), perClass.at(cls)) << cls;
        total += functions.size();
    }
    // This fails if a class listed here has no library rows, which at() alone would not catch.
    EXPECT_EQ(libFunctions.size(), perClass.size());
    EXPECT_EQ(total, 104u);
}

}  // namespace
