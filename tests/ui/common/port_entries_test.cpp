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
        ports.ports[3] = {"COM3", "USB Serial Port"};
        ports.ports[10] = {"COM10", "Gateway \xB0 adapter"};
        ports.ports[200] = {"COM200", "Keelsight gateway simulator"};
        ports.ports[7] = {"COM7", ""};
    }

    std::string logDirectory = "/nonexistent-keelsight-logs";
    PortList ports{logDirectory, {"/nonexistent", "/nonexistent", "/nonexistent"}};
};

TEST_F(PortEntriesTest, EmptyEntryFirstThenPortsSortedByTextWithTheirNumbers)
{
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

}  // namespace
}  // namespace ui
