/*
 * Tests the shared NMEA 2000 lookup library reached through VexLib::GetLibN2K. The first tests
 * show that there is one instance, that it works when first called while static objects are still
 * being built, and that it still exists while statics built after it are destroyed. The lookup
 * tests show that names come from fixed tables and that any code outside them gets a fallback
 * text. The description tests pin the exact line layout, and the PGN test compares the library's
 * index row by row with PGNDefTableHeader.
 */
#include "protocol/lib_n2k.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Built during dynamic initialisation, in whatever order the test program's statics happen to run.
const std::string g_nameDuringStaticInitialisation = VexLib::GetLibN2K()->GetManufacturerName(273);

TEST(LibN2K, WorksWhenFirstUsedWhileStaticObjectsAreBuilt)
{
    // The global was filled before main ran, so a correct name here shows the first call worked
    // during static initialisation.
    EXPECT_EQ(g_nameDuringStaticInitialisation, "Zelvane");
}

TEST(LibN2K, GetLibN2KReturnsTheOneInstance)
{
    VexLib::ILibN2K* first = VexLib::GetLibN2K();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(VexLib::GetLibN2K(), first);
    // The interface pointer and the implementation's GetInstance must be the same object.
    EXPECT_EQ(VexLib::LibN2K_impl::GetInstance(), first);
    EXPECT_EQ(first->GetLibraryName(), "Zelvane NMEA 2000 Library");
}

// A static object built after the library's first use is destroyed while the instance still exists.
TEST(LibN2KDeathTest, InstanceOutlivesStaticObjectsBuiltAfterIt)
{
    struct UsesLibraryAtExit {
        // Built in the child after GetLibN2K has already run, so at exit it is destroyed before
        // the library instance. Its destructor prints whether GetInstance still returns the
        // pointer it saw, along with a name read through that pointer. EXPECT_EXIT requires exit
        // code 0 and matches that text on the child's stderr.
        VexLib::ILibN2K* seen = VexLib::GetLibN2K();
        ~UsesLibraryAtExit()
        {
            const bool same = VexLib::LibN2K_impl::GetInstance() == seen;
            std::fprintf(stderr, "%s %s\n", same ? "same" : "recreated", seen->GetManufacturerName(273).c_str());
        }
    };
    EXPECT_EXIT(
        {
            static UsesLibraryAtExit user;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "same Zelvane");
}

TEST(LibN2K, IndustryGroups)
{
    const struct {
        uint8_t code;
        const char* name;
    } cases[] = {
        {0, "Global, applies to all"},
        {1, "On-Highway Equipment"},
        {2, "Agricultural & Forestry Equipment"},
        {3, "Construction Equipment"},
        {4, "Marine"},
        {5, "Industrial-Process Control-Stationary"},
        {6, "Reserved for future assignment"},
        {7, "Not available"},
        {8, "Unknown Industry Group"},
        {255, "Unknown Industry Group"},
    };
    // Codes 0 to 7 each have their own text; 8 and anything above fall back to the unknown text.
    const VexLib::ILibN2K* lib = VexLib::GetLibN2K();
    for (const auto& c : cases)
        EXPECT_EQ(lib->GetIndustryGroupName(c.code), c.name) << int(c.code);
}

TEST(LibN2K, ManufacturerNamesWithUnknownTextForMisses)
{
    const struct {
        uint16_t code;
        const char* name;
    } cases[] = {
        {78, "FW Murphy"},
        {176, "Carling Technologies"},
        {273, "Zelvane"},
        {329, "Dief"},
        {1863, "Faria Instruments"},
        {481, "Unknown Manufacturer"},  // only the application table names it
        {0, "Unknown Manufacturer"},
        {77, "Unknown Manufacturer"},
        {2047, "Unknown Manufacturer"},
        {273 | 0x800, "Unknown Manufacturer"},  // the library does not mask to 11 bits
    };
    // 273 | 0x800 is 2321, which is not in the table, so it falls back like 0, 77 and 2047.
    const VexLib::ILibN2K* lib = VexLib::GetLibN2K();
    for (const auto& c : cases)
        EXPECT_EQ(lib->GetManufacturerName(c.code), c.name) << c.code;
}

TEST(LibN2K, DeviceClassAndFunctionNames)
{
    const char* const noClass = "Unknown Device Class";
    const char* const noFunction = "Unknown Device Class & Function combination";
    const struct {
        uint8_t deviceClass;
        uint8_t function;
        const char* className;
        const char* functionName;
    } cases[] = {
        {0, 130, "Reserved", noFunction},  // a class without functions
        {5, 130, noClass, noFunction},
        {10, 120, "System Tools", "NMEA 2000 Certification Tool"},
        {10, 122, "System Tools", "NMEA Network Gateway Cert. Tool - 2000 Interface"},  // the first text wins
        {10, 123, "System Tools", noFunction},
        {25, 130, "Internetwork Device", "PC Gateway"},
        {30, 130, "Electrical Distribution", "Binary Event Monitor"},
        {35, 180, "Electrical Generation", "Engine Gateway"},
        {60, 140, "Navigation", "Ownship Attitude"},
        {60, 230, "Navigation", "Voyage Status"},
        {70, 190, "Communication", "Radiotelephone"},
        {100, 130, "Deck, Cargo and Fishing Equipment", "Scale (Catch)"},
        {125, 140, "Entertainment", "Multimedia Controller"},
        {126, 130, noClass, noFunction},
        {255, 255, noClass, noFunction},
    };
    // An unknown class always has no function name either, while a known class such as 0 can still
    // lack a function for a given code.
    const VexLib::ILibN2K* lib = VexLib::GetLibN2K();
    for (const auto& c : cases) {
        EXPECT_EQ(lib->GetDeviceClassName(c.deviceClass), c.className) << int(c.deviceClass);
        EXPECT_EQ(lib->GetDeviceFunctionName(c.deviceClass, c.function), c.functionName)
            << int(c.deviceClass) << "/" << int(c.function);
    }
}

TEST(LibN2K, DescribeDeviceLines)
{
    const VexLib::ILibN2K* lib = VexLib::GetLibN2K();
    // Layout: node address as three digits, manufacturer, function, the SID text in parentheses,
    // then the class; unknown codes put their fallback texts in the same places.
    EXPECT_EQ(lib->DescribeDevice(5, 273, 25, 130, "abc"), "005: Zelvane PC Gateway (SID abc), Internetwork Device");
    EXPECT_EQ(lib->DescribeDevice(200, 2047, 5, 7, ""),
              "200: Unknown Manufacturer Unknown Device Class & Function combination (SID ), Unknown Device Class");
    // The text goes in as it is, never as a format.
    EXPECT_EQ(lib->DescribeDevice(255, 78, 0, 0, "%s%n 100%"),
              "255: FW Murphy Unknown Device Class & Function combination (SID %s%n 100%), Reserved");
}

TEST(LibN2K, DescribeNodeTakesTheNameFieldsItsOwnBits)
{
    // The extractors drop the bits above each field, so 0xF800 | 273 gives manufacturer 273 and
    // 0x80 | 25 gives class 25.
    const VexLib::N2KNode_s node{42, {0xF800 | 273, 0x80 | 25, 130}, "node"};
    EXPECT_EQ(VexLib::NodeManufacturerCode(node), 273);
    EXPECT_EQ(VexLib::NodeDeviceClass(node), 25);
    EXPECT_EQ(VexLib::NodeDeviceFunction(node), 130);
    EXPECT_EQ(VexLib::GetLibN2K()->DescribeNode(node), "042: Zelvane PC Gateway (SID node), Internetwork Device");
}

TEST(LibN2K, PGNIndexMatchesExactPGNsOnly)
{
    const VexLib::ILibN2K* lib = VexLib::GetLibN2K();
    // FindPGN matches exact PGN values only and returns the row's own address, while FindPGNDef
    // also matches a PGN that falls inside a range row. GetPGNByIndex returns row 0 for any index
    // from 122 up to 0xFFFFFFFF.
    ASSERT_EQ(lib->GetPGNCount(), 122u);
    for (uint32_t i = 0; i < PGNDefTableHeader.rowCount; ++i) {
        const PGNDef_s& row = PGNDefTableHeader.rows[i];
        EXPECT_EQ(lib->FindPGN(row.pgn), &row) << row.pgn;
        EXPECT_EQ(lib->GetPGNByIndex(i), &row) << i;
    }
    EXPECT_EQ(lib->FindPGN(59393), nullptr);
    EXPECT_EQ(lib->FindPGN(59905), nullptr);  // inside a range row, which FindPGNDef would match
    EXPECT_NE(FindPGNDef(59905), nullptr);
    EXPECT_EQ(lib->FindPGN(0), nullptr);

    EXPECT_EQ(lib->GetPGNByIndex(0)->pgn, 59392u);
    EXPECT_EQ(lib->GetPGNByIndex(121)->pgn, 130816u);
    EXPECT_EQ(lib->GetPGNByIndex(122)->pgn, 59392u);
    EXPECT_EQ(lib->GetPGNByIndex(0xFFFFFFFFu)->pgn, 59392u);
}

}  // namespace
