/*
 * Tests the helpers behind the network device list. These cover the six columns with their
 * headers, widths and the sort key each header selects, and the cell texts drawn from a node's
 * NAME, its product information, an application name table and the N2K library. They also cover
 * the address sort, which orders a list of addresses by any key in either direction, keeps ties in
 * their prior order and treats an address without a record as empty values. A property test checks
 * that CompareNodes is a strict weak ordering for every key and direction, and SortDirections
 * keeps one direction per key.
 */
#include "ui/views/network/network_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui::network;

// The 8-bit instance is split into its low three bits and the remaining upper bits. Product
// information counts as valid once any of serial, firmware or database version is set.
sNodeInformation Node(uint16_t manufacturer, uint8_t deviceClass, uint8_t function, uint8_t instance = 0,
                      std::string serial = {}, std::string firmware = {}, uint16_t databaseVersion = 0)
{
    sNodeInformation node{};
    node.nameValid = 1;
    node.name.manufacturerCode = manufacturer;
    node.name.deviceClass = deviceClass;
    node.name.deviceFunction = function;
    node.name.deviceInstanceLower = instance & 7;
    node.name.deviceInstanceUpper = instance >> 3;
    node.productValid = databaseVersion != 0 || !serial.empty() || !firmware.empty();
    node.product.modelSerialCode = std::move(serial);
    node.product.softwareVersionCode = std::move(firmware);
    node.product.nmea2000DatabaseVersion = databaseVersion;
    return node;
}

// Supplies the name table and the library instance that the text and sort helpers read.
class NetworkRows : public ::testing::Test {
protected:
    CN2KNameTable table;
    const VexLib::ILibN2K& library = *VexLib::GetLibN2K();
};

TEST_F(NetworkRows, TheSixColumnsWithTheirWidths)
{
    const std::vector<std::pair<std::string, int>> expected = {
        {"SRC", 50}, {"Manufacturer", 150}, {"Device Function", 200}, {"Serial Num", 100}, {"D. Instance", 100},
        {"Firmware", 100}};
    for (int c = 0; c < kNetworkColumnCount; ++c) {
        EXPECT_EQ(NetworkColumnOf(c).header, expected[static_cast<std::size_t>(c)].first);
        EXPECT_EQ(NetworkColumnOf(c).width, expected[static_cast<std::size_t>(c)].second);
        EXPECT_EQ(SelectSortKey(NetworkColumnOf(c).header).has_value(), true);
        EXPECT_EQ(SortHeader(*SelectSortKey(NetworkColumnOf(c).header)), expected[static_cast<std::size_t>(c)].first);
    }
    // A header selects a key only by exact text: lower-case, padded, empty or shortened forms
    // select none.
    for (const char* other : {"src", "SRC ", "", "Serial"})
        EXPECT_FALSE(SelectSortKey(other).has_value()) << other;
}

TEST_F(NetworkRows, CellTextsComeFromTheirOwnSources)
{
    EXPECT_EQ(SourceText(0), "0");
    EXPECT_EQ(SourceText(254), "254");
    struct Case {
        const char* name;
        sNodeInformation node;
        const char* manufacturer;
        const char* function;
    };
    // Manufacturer names come from the table by the 11-bit code, and a code the table lacks gives
    // an empty text. The function text is "<name> (<function>)": the name is the table's up to
    // database version 1300, and the library's above 1300 or when the table's name is empty.
    const Case cases[] = {
        {"the application table's names", Node(273, 25, 130), "Zelvane", "Gateway (130)"},
        {"database version 1300 keeps the table", Node(329, 25, 130, 0, "", "", 1300), "DEIF A/S", "Gateway (130)"},
        {"above 1300 the library's function name", Node(329, 25, 130, 0, "", "", 2100), "DEIF A/S", "PC Gateway (130)"},
        {"an empty name in the table: the library's", Node(273, 60, 140), "Zelvane", "Ownship Attitude (140)"},
        {"a manufacturer the table lacks is empty", Node(2000, 25, 130), "", "Gateway (130)"},
        {"only the 11 bits of the code", Node(0x7FF, 25, 130), "", "Gateway (130)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ManufacturerText(table, c.node.name), c.manufacturer) << c.name;
        EXPECT_EQ(DeviceFunctionText(table, library, c.node), c.function) << c.name;
    }
    // The instance text joins both parts again: 0x09 prints "9" and 0xFF prints "255".
    EXPECT_EQ(DeviceInstanceText(Node(1, 1, 1, 0x09).name), "9");
    EXPECT_EQ(DeviceInstanceText(Node(1, 1, 1, 0xFF).name), "255") << "all eight bits";
}

TEST_F(NetworkRows, EachKeySortsInItsDirectionAndEqualKeysKeepTheirOrder)
{
    // Address 50 has no record, so each sort places it as if its fields were empty or zero, and
    // must not add it to the table.
    const NodeTable nodes = {
        {10, Node(273, 25, 130, 8, "B-2", "1.10")},   // Zelvane
        {20, Node(329, 60, 140, 0, "a-1", "1.9")},    // DEIF A/S
        {30, Node(2000, 25, 130, 1, "B-2", "\xB0")},  // no name in the table
        {40, Node(273, 25, 120, 9, "", "1.10")},      // Zelvane
    };
    struct Case {
        SortKey key;
        bool ascending;
        std::vector<uint8_t> expected;
    };
    // The input is always 10..50 in order, so ties keep that order in both directions:
    // Manufacturer descending gives 10 before 40 and 30 before 50.
    const Case cases[] = {
        {SortKey::Source, true, {10, 20, 30, 40, 50}},
        {SortKey::Source, false, {50, 40, 30, 20, 10}},
        // 30 and 50 (no record) have no name; 10 and 40 share one.
        {SortKey::Manufacturer, true, {30, 50, 20, 10, 40}},
        {SortKey::Manufacturer, false, {10, 40, 20, 30, 50}},
        // (class, function): 50 (0,0), 40 (25,120), 10 = 30 (25,130), 20 (60,140).
        {SortKey::DeviceFunction, true, {50, 40, 10, 30, 20}},
        {SortKey::DeviceFunction, false, {20, 10, 30, 40, 50}},
        // Low three bits: 10 (8) = 20 (0) = 50 (none): 0; 30 (1) and 40 (9): 1.
        {SortKey::DeviceInstance, true, {10, 20, 50, 30, 40}},
        {SortKey::DeviceInstance, false, {30, 40, 10, 20, 50}},
        // Bytes compared unsigned and case-sensitive: "" < "B-2" < "a-1".
        {SortKey::SerialNumber, true, {40, 50, 10, 30, 20}},
        {SortKey::SerialNumber, false, {20, 10, 30, 40, 50}},
        // "1.10" < "1.9" byte by byte; 0xB0 above every ASCII byte.
        {SortKey::Firmware, true, {50, 10, 40, 20, 30}},
        {SortKey::Firmware, false, {30, 20, 10, 40, 50}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> addresses = {10, 20, 30, 40, 50};
        SortAddresses(addresses, c.key, c.ascending, nodes, table);
        EXPECT_EQ(addresses, c.expected) << static_cast<int>(c.key) << (c.ascending ? " ascending" : " descending");
    }
    EXPECT_TRUE(nodes.find(50) == nodes.end()) << "a missing record is never added";
}

TEST_F(NetworkRows, EveryOrderIsAStrictWeakOrdering)
{
    NodeTable nodes;
    // 24 records with repeating manufacturers, functions, instances, serials and firmware give
    // many equal keys. Addresses 24 and 25 have no record, so the checks also compare against
    // missing nodes.
    for (uint8_t a = 0; a < 24; ++a)
        nodes[a] = Node(a % 3 == 0 ? 273 : 2000, 25, static_cast<uint8_t>(130 + a % 2), a, a % 4 ? "S" : "",
                        a % 5 ? "1.0" : "2.0");
    // For all six keys in both directions, this checks that a compared with itself is 0, that
    // swapping sides negates the result exactly, and that "not greater" is transitive over c
    // sampled in steps of 5.
    for (SortKey key : {SortKey::Source, SortKey::Manufacturer, SortKey::DeviceFunction, SortKey::DeviceInstance,
                        SortKey::SerialNumber, SortKey::Firmware})
        for (bool ascending : {true, false})
            for (uint8_t a = 0; a < 26; ++a) {
                EXPECT_EQ(CompareNodes(key, ascending, a, a, nodes, table), 0);
                for (uint8_t b = 0; b < 26; ++b) {
                    const int ab = CompareNodes(key, ascending, a, b, nodes, table);
                    EXPECT_EQ(ab, -CompareNodes(key, ascending, b, a, nodes, table));
                    for (uint8_t c = 0; c < 26; c += 5) {
                        if (ab <= 0 && CompareNodes(key, ascending, b, c, nodes, table) <= 0) {
                            EXPECT_LE(CompareNodes(key, ascending, a, c, nodes, table), 0);
                        }
                    }
                }
            }
}

TEST(NetworkSortDirections, EveryKeyStartsAscendingAndFlipsOnItsOwn)
{
    // Toggling one key flips only that key, and a second toggle restores it; Source stays
    // ascending throughout.
    SortDirections directions;
    EXPECT_TRUE(directions.Ascending(SortKey::Firmware));
    directions.Toggle(SortKey::Firmware);
    EXPECT_FALSE(directions.Ascending(SortKey::Firmware));
    EXPECT_TRUE(directions.Ascending(SortKey::Source));
    directions.Toggle(SortKey::Firmware);
    EXPECT_TRUE(directions.Ascending(SortKey::Firmware));
}

}  // namespace
