/*
 * Checks how a PortList's ports become the entries of a port selection box. PortBoxEntries puts a
 * not-selected entry numbered 0 first, then the ports ordered by their text. PortEntryToSelect
 * maps a remembered port number to its position in those entries. WithAbsentPort lists a port that
 * a connection keeps but that is not present. The fixture clears the list and fills it by hand, so
 * the tests see only these four ports.
 */
#include "ui/common/port_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

class PortEntriesTest : public ::testing::Test {
protected:
    PortEntriesTest()
    {
        ports.ports.clear();
        // The ports are inserted out of numeric order, and their texts sort differently from their
        // numbers (COM10 < COM200 < COM3 < COM7), so the expected order shows the sort is by text.
        ports.ports[3] = {"COM3", "USB Serial Port"};
        ports.ports[10] = {"COM10", "Gateway \xB0 adapter"};
        ports.ports[200] = {"COM200", "Keelsight gateway simulator"};
        // A port with an empty description still gets an entry, and its text ends in the colon and
        // space.
        ports.ports[7] = {"COM7", ""};
    }

    std::string logDirectory = "/nonexistent-keelsight-logs";
    PortList ports{logDirectory, {"/nonexistent", "/nonexistent", "/nonexistent"}};
};

TEST_F(PortEntriesTest, EmptyEntryFirstThenPortsSortedByTextWithTheirNumbers)
{
    // The description's byte 0xB0 is expected back as the character U+00B0, so descriptions are
    // converted from bytes to text before they are compared.
    const std::vector<PortEntry> expected = {
        {" - NOT SELECTED - ", 0},
        {QString::fromUtf8("COM10: Gateway \u00B0 adapter"), 10},
        {"COM200: Keelsight gateway simulator", 200},
        {"COM3: USB Serial Port", 3},
        {"COM7: ", 7},
    };
    EXPECT_EQ(PortBoxEntries(ports), expected);
}

TEST_F(PortEntriesTest, RefillKeepsTheSelectedPortWhereverItNowSits)
{
    const std::vector<PortEntry> entries = PortBoxEntries(ports);
    struct Case {
        const char* name;
        int selectedPort;
        int position;
    };
    // Positions index the sorted entries: port 3 sits at 3, after the empty entry, COM10 and
    // COM200, and port 200 sits at 2. An unknown port, 0 or -1 falls back to position 0, the
    // not-selected entry.
    const Case cases[] = {
        {"port still present", 3, 3},
        {"port gone", 4, 0},
        {"empty entry was selected", 0, 0},
        {"nothing was selected", -1, 0},
        {"highest port", 200, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortEntryToSelect(entries, c.selectedPort), c.position) << c.name;
}

// A connection keeps its port while the port is not present: the box lists it as such, in its
// place by text, once; a port the list still has (the scan not yet made again) is named as such.
TEST_F(PortEntriesTest, AKeptPortThatIsNotPresentIsListedAsSuchInItsPlace)
{
    const PortEntry empty{" - NOT SELECTED - ", 0};
    const PortEntry com10{QString::fromUtf8("COM10: Gateway \u00B0 adapter"), 10};
    const PortEntry com200{"COM200: Keelsight gateway simulator", 200};
    const PortEntry com3{"COM3: USB Serial Port", 3};
    const PortEntry com7{"COM7: ", 7};
    struct Case {
        const char* name;
        int port;
        std::vector<PortEntry> entries;
    };
    // Port 0 and -1 leave the entries unchanged. Port 9 goes last because "COM9" sorts after
    // "COM7", and port 1 goes right after the empty entry because "COM1" sorts before "COM10". A
    // port the list still has is renamed in place rather than listed twice.
    const Case cases[] = {
        {"none", 0, {empty, com10, com200, com3, com7}},
        {"no port number", -1, {empty, com10, com200, com3, com7}},
        {"a port the list has not", 9, {empty, com10, com200, com3, com7, {"COM9 (not present)", 9}}},
        {"first by its text", 1, {empty, {"COM1 (not present)", 1}, com10, com200, com3, com7}},
        {"a port the list still has", 3, {empty, com10, com200, {"COM3 (not present)", 3}, com7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithAbsentPort(PortBoxEntries(ports), c.port), c.entries) << c.name;
}

}  // namespace
}  // namespace ui
