/*
 * Tests the functions behind the node properties list, without any widget. NodePropLabel and
 * NodePropertyValues give each row's label and formatted value text from a node record, the name
 * table and the library. TotalNetworkLENText sums load over the node table. IsValidEditText,
 * EditorTakes, IsAboveEditLimit and ParseInstanceText judge text for the four editable rows.
 * RequestsForEdit turns an entered text into the commands to send, which Describe renders as one
 * line each.
 */
#include "ui/views/properties/node_prop_rows.h"

#include "link/commands/n2k_requests.h"
#include "tests/ui/views/properties/node_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui::properties;

// Builds a record whose NAME is valid and holds the given manufacturer, class and function. Only a
// nonzero database version also marks product information valid, so the default 0 models a node
// that sent no product information.
sNodeInformation Node(uint16_t manufacturer, uint8_t deviceClass, uint8_t function, uint16_t databaseVersion = 0)
{
    sNodeInformation node{};
    node.nameValid = 1;
    node.name.manufacturerCode = manufacturer;
    node.name.deviceClass = deviceClass;
    node.name.deviceFunction = function;
    if (databaseVersion != 0) {
        node.productValid = 1;
        node.product.nmea2000DatabaseVersion = databaseVersion;
    }
    return node;
}

// Each test gets a fresh name table and the library object returned by GetLibN2K;
// NodePropertyValues takes both to name classes, functions and manufacturers.
class NodePropRows : public ::testing::Test {
protected:
    CN2KNameTable table;
    const VexLib::ILibN2K& library = *VexLib::GetLibN2K();
};

// There are 23 rows, with empty labels as spacers at rows 8, 17 and 21. Indexes outside 0 to 22,
// such as -1 and 23, give an empty label.
TEST_F(NodePropRows, TheTwentyThreeLabelsWithTheirThreeSpacers)
{
    const std::vector<std::string> expected = {
        "Source Address", "Industry Group", "System Instance", "Device Class", "Device Function",
        "Device Instance", "Manufacturer ID", "Unique ID", "", "N2K Database Version", "N2K Certification Level",
        "Load Equiv. Number", "Manu. Product ID", "Manu. Model ID", "Manu. Software ID", "Manu. Hardware ID",
        "Manu. Serial ID", "", "Installation Details 1", "Installation Details 2", "Manu. Information", "",
        "Total Network LEN"};
    ASSERT_EQ(static_cast<int>(expected.size()), kNodePropRowCount);
    for (int row = 0; row < kNodePropRowCount; ++row)
        EXPECT_EQ(NodePropLabel(row), expected[static_cast<std::size_t>(row)]) << row;
    EXPECT_EQ(NodePropLabel(-1), "");
    EXPECT_EQ(NodePropLabel(23), "");
}

// The shown node 35 holds the full test record, and node 12 has load equivalency 0. The total
// therefore counts 2 devices but only node 35's 2 units, at 50 mA each, giving 100 mA. The
// function is the library's name, as for any database version above 1300; this record's version
// shows as 2.100. The model ID's 0xB0 byte passes through unchanged.
TEST_F(NodePropRows, AFullRecordShowsEveryValueInItsFormat)
{
    sNodeInformation other = Node(329, 60, 140);
    // With load equivalency 0, the other node adds nothing to the total but still counts as a
    // device.
    other.product.loadEquivalency = 0;
    const NodeTable nodes = {{35, ui_test::FullNodeRecord()}, {12, other}};
    const NodePropValues values = NodePropertyValues(35, nodes.at(35), nodes, table, library);
    const std::vector<std::string> expected = {
        "35", "4", "0", "Internetwork Device (25)", "PC Gateway (130)", "9", "Zelvane (273)", "12345", "",
        "2.100", "1", "100 mA (2)", "1234", "Depth \xB0 Sounder", "1.2.3", "Rev B", "SN-0042", "", "Engine room", "",
        "Zelvane Marine", "", "100 mA (from 2 devices)"};
    for (int row = 0; row < kNodePropRowCount; ++row)
        EXPECT_EQ(values[static_cast<std::size_t>(row)], expected[static_cast<std::size_t>(row)]) << row;
}

// An all-zero record, without even a valid NAME, is still formatted. Function and manufacturer 0
// take the library's names, the version reads 0.000, and a load of 0 reads 0 mA (0).
TEST_F(NodePropRows, AnEmptyRecordShowsZerosAndEmptyTexts)
{
    const sNodeInformation empty{};
    const NodeTable nodes = {{7, empty}};
    const NodePropValues values = NodePropertyValues(7, empty, nodes, table, library);
    EXPECT_EQ(values[kSourceAddressRow], "7");
    EXPECT_EQ(values[kDeviceClassRow], "Reserved (0)") << "the application's class without functions: the library's names";
    EXPECT_EQ(values[kDeviceFunctionRow], library.GetDeviceFunctionName(0, 0) + " (0)");
    EXPECT_EQ(values[kManufacturerRow], library.GetManufacturerName(0) + " (0)");
    EXPECT_EQ(values[kDatabaseVersionRow], "0.000");
    EXPECT_EQ(values[kLoadEquivalencyRow], "0 mA (0)");
    // Every text field is empty, and so are the spacer rows 8, 17 and 21.
    for (int row : std::initializer_list<int>{kModelIdRow, kSoftwareIdRow, kHardwareIdRow, kSerialIdRow, kInstallation1Row, kInstallation2Row,
                    kManufacturerInformationRow, 8, 17, 21})
        EXPECT_EQ(values[static_cast<std::size_t>(row)], "") << row;
    // The node table holds only this node, so the total says "from 1 device", singular.
    EXPECT_EQ(values[kTotalNetworkLENRow], "0 mA (from 1 device)");
}

// Only the function name differs between the first three cases. It comes from the table when
// product information is missing or the database version is at most 1300. It comes from the
// library above 1300, or when the table's function name is empty, as for class 60, function 140.
TEST_F(NodePropRows, ClassAndFunctionNamesComeFromTheLibraryAboveVersion1300OrWhenTheTableLacksOne)
{
    struct Case {
        const char* name;
        sNodeInformation node;
        const char* deviceClass;
        const char* function;
    };
    const Case cases[] = {
        {"no product information: the table", Node(273, 25, 130), "Internetwork Device (25)", "Gateway (130)"},
        {"version 1300: still the table", Node(273, 25, 130, 1300), "Internetwork Device (25)", "Gateway (130)"},
        {"version 1301: the library", Node(273, 25, 130, 1301), "Internetwork Device (25)", "PC Gateway (130)"},
        {"an empty function name in the table", Node(273, 60, 140), "Navigation (60)", "Ownship Attitude (140)"},
    };
    for (const Case& c : cases) {
        const NodeTable nodes = {{1, c.node}};
        const NodePropValues values = NodePropertyValues(1, c.node, nodes, table, library);
        EXPECT_EQ(values[kDeviceClassRow], c.deviceClass) << c.name;
        EXPECT_EQ(values[kDeviceFunctionRow], c.function) << c.name;
    }
}

// Code 2000 has no name of its own, so the library's Unknown Manufacturer text is shown with the
// code.
TEST_F(NodePropRows, TheManufacturerIsTheLibrarysNameOfTheElevenBitCode)
{
    struct Case {
        uint16_t code;
        const char* expected;
    };
    for (const Case& c : {Case{329, "Dief (329)"}, Case{273, "Zelvane (273)"}, Case{2000, "Unknown Manufacturer (2000)"}}) {
        const sNodeInformation node = Node(c.code, 25, 130);
        EXPECT_EQ(NodePropertyValues(1, node, {{1, node}}, table, library)[kManufacturerRow], c.expected) << c.code;
    }
}

// Each unit of load equivalency is 50 mA: 1 unit gives 50 mA, and 1 + 255 + 0 = 256 units give
// 12800 mA. Every node counts as a device, even with load 0 or no valid product flag, and only a
// count of one reads "device".
TEST_F(NodePropRows, TheNetworkTotalCountsEveryNodeAndSaysDeviceOnlyForOne)
{
    auto withLEN = [](uint8_t len) {
        sNodeInformation n{};
        n.product.loadEquivalency = len;
        return n;
    };
    EXPECT_EQ(TotalNetworkLENText({}), "0 mA (from 0 devices)");
    EXPECT_EQ(TotalNetworkLENText({{3, withLEN(1)}}), "50 mA (from 1 device)");
    EXPECT_EQ(TotalNetworkLENText({{3, withLEN(1)}, {4, withLEN(255)}, {5, withLEN(0)}}), "12800 mA (from 3 devices)");
}

// System instance takes 0 to 12 and device instance 0 to 252, as ASCII digits only. Signs and
// spaces are refused, leading zeros are allowed, and digit runs too large for 32 or 64 bits are
// refused; an empty instance is valid. Descriptions take up to 70 bytes of printable ASCII, 0x20
// to 0x7E, so tab, control bytes, DEL, NUL and any byte above 127 fail. Rows that are not editable
// accept nothing.
TEST(NodePropEdit, WhatEachEditorMayHold)
{
    struct Case {
        int row;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {kSystemInstanceRow, "", true},
        {kSystemInstanceRow, "12", true},
        {kSystemInstanceRow, "13", false},
        {kSystemInstanceRow, "a", false},
        {kSystemInstanceRow, "0012", true},
        {kSystemInstanceRow, "-1", false},
        {kSystemInstanceRow, "+5", false},
        {kSystemInstanceRow, " 5", false},
        {kDeviceInstanceRow, "252", true},
        {kDeviceInstanceRow, "253", false},
        {kDeviceInstanceRow, "4294967308", false},
        {kDeviceInstanceRow, std::string(40, '9'), false},
        {kDeviceInstanceRow, std::string(40, '0') + "7", true},
        {kInstallation1Row, std::string(70, 'x'), true},
        {kInstallation1Row, std::string(71, 'x'), false},
        {kInstallation2Row, "", true},
        {kInstallation2Row, " Printable ASCII: 0-9 A-Z a-z !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", true},
        {kInstallation2Row, std::string(69, 'x') + "\xB0", false},
        {kInstallation2Row, "ABC\xB0" "DEF", false},
        {kInstallation1Row, "\x80", false},
        {kInstallation1Row, "\xFF", false},
        {kInstallation1Row, "Tab\there", false},
        {kInstallation1Row, "\x1F", false},
        {kInstallation1Row, "\x7F", false},
        {kInstallation1Row, std::string("a\0b", 3), false},
        {kManufacturerInformationRow, "x", false},
        {kSourceAddressRow, "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEditText(c.row, c.text), c.valid) << c.row << " '" << c.text << "'";
    // Only rows 2, 5, 18 and 19 are editable: system instance, device instance and the two
    // installation details.
    for (int row = 0; row < kNodePropRowCount; ++row)
        EXPECT_EQ(IsEditableRow(row), row == 2 || row == 5 || row == 18 || row == 19) << row;
}

// EditorTakes is what the editor lets stand while typing. An instance row keeps any run of digits,
// so a too-large value stays for Enter to refuse, and a description keeps up to 70 printable ASCII
// bytes, digits included. IsAboveEditLimit flags only instance digit runs above the row's limit,
// with or without leading zeros, such as 0013 against 12. An empty text is neither refused nor
// above the limit.
TEST(NodePropEdit, WhatAnEditorTakesAsTypedAndWhatEnterRefusesForItsRange)
{
    struct Case {
        int row;
        std::string text;
        bool takes;
        bool aboveLimit;
    };
    const Case cases[] = {
        {kSystemInstanceRow, "", true, false},
        {kSystemInstanceRow, "12", true, false},
        {kSystemInstanceRow, "13", true, true},
        {kSystemInstanceRow, "0013", true, true},
        {kSystemInstanceRow, "a", false, false},
        {kSystemInstanceRow, "-1", false, false},
        {kDeviceInstanceRow, "252", true, false},
        {kDeviceInstanceRow, "253", true, true},
        {kDeviceInstanceRow, "4294967297", true, true},
        {kDeviceInstanceRow, std::string(40, '9'), true, true},
        {kDeviceInstanceRow, "25 3", false, false},
        {kInstallation1Row, std::string(70, 'x'), true, false},
        {kInstallation1Row, std::string(71, 'x'), false, false},
        {kInstallation1Row, "999", true, false},
        {kInstallation2Row, "ABC\xB0" "DEF", false, false},
        {kManufacturerInformationRow, "1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorTakes(c.row, c.text), c.takes) << c.row << " '" << c.text << "'";
        EXPECT_EQ(IsAboveEditLimit(c.row, c.text), c.aboveLimit) << c.row << " '" << c.text << "'";
    }
}

// Empty text parses as instance 0. 4294967308 is 2^32 + 12 and 18446744073709551628 is 2^64 + 12,
// so a parse that wrapped would return 12; both must give nullopt. So must values above the limit
// and text with non-digits.
TEST(NodePropEdit, InstanceTextsParseWithoutWrapping)
{
    EXPECT_EQ(ParseInstanceText("", 12), std::optional<uint8_t>(0));
    EXPECT_EQ(ParseInstanceText("252", 252), std::optional<uint8_t>(252));
    EXPECT_EQ(ParseInstanceText("253", 252), std::nullopt);
    EXPECT_EQ(ParseInstanceText("4294967308", 12), std::nullopt) << "would wrap to 12 in 32 bits";
    EXPECT_EQ(ParseInstanceText("18446744073709551628", 12), std::nullopt) << "would wrap to 12 in 64 bits";
    EXPECT_EQ(ParseInstanceText("1x", 12), std::nullopt);
}

// What an edit submits, as a line per request: its kind, target, value or text, and whether it is logged.
std::vector<std::string> Describe(const std::vector<EditRequest>& requests)
{
    // Each request's command is matched against the three command types in turn; a command of any
    // other type adds no line.
    std::vector<std::string> lines;
    for (const EditRequest& r : requests) {
        const std::string logged = r.logged ? " logged" : "";
        if (const auto* c = dynamic_cast<const CChangeInstanceRequest*>(r.command.get()))
            lines.push_back((c->m_kind == ChangeInstanceRequest_e::DeviceInstance ? "device instance " : "system instance ") +
                            std::to_string(c->m_value) + " to " + std::to_string(c->m_destination) + logged);
        else if (const auto* d = dynamic_cast<const CInstallationDetailsRequest*>(r.command.get()))
            lines.push_back("details " + std::to_string(static_cast<int>(d->m_field)) + " '" +
                            std::string(d->m_text, static_cast<std::size_t>(d->m_length)) + "' to " +
                            std::to_string(d->m_destination) + logged);
        else if (const auto* q = dynamic_cast<const CN2KDataRequest*>(r.command.get()))
            lines.push_back("data request " + std::to_string(static_cast<int>(q->m_code)) + " to " +
                            std::to_string(q->m_destination) + logged);
    }
    return lines;
}

// Instance edits send one logged change to the target; an empty or above-limit instance sends
// nothing. A description sends its details, unlogged, with field number 1 or 2, even an empty text
// that clears it. For a target other than the gateway, a data request with code 9 follows to read
// it back. Text over 70 bytes or with a byte above 127, the addresses 254 and 255, and rows that
// are not editable send nothing.
TEST(NodePropEdit, WhatEnterSubmits)
{
    using Lines = std::vector<std::string>;
    constexpr uint8_t kGateway = 10;
    struct Case {
        const char* name;
        int row;
        std::string text;
        uint8_t target;
        Lines expected;
    };
    const Case cases[] = {
        {"device instance", kDeviceInstanceRow, "9", 35, {"device instance 9 to 35 logged"}},
        {"device instance of the gateway", kDeviceInstanceRow, "252", kGateway, {"device instance 252 to 10 logged"}},
        {"system instance 0", kSystemInstanceRow, "0", 35, {"system instance 0 to 35 logged"}},
        {"an empty system instance sends nothing", kSystemInstanceRow, "", 35, {}},
        {"an empty device instance sends nothing", kDeviceInstanceRow, "", kGateway, {}},
        {"system instance over the limit", kSystemInstanceRow, "13", 35, {}},
        {"description 1 of another device, read back", kInstallation1Row, "Bow", 35,
         {"details 1 'Bow' to 35", "data request 9 to 35"}},
        {"description 2 of the gateway only", kInstallation2Row, "Mast", kGateway, {"details 2 'Mast' to 10"}},
        {"70 characters", kInstallation1Row, std::string(70, 'q'), kGateway, {"details 1 '" + std::string(70, 'q') + "' to 10"}},
        {"71 characters", kInstallation1Row, std::string(71, 'q'), kGateway, {}},
        {"an empty description clears it", kInstallation2Row, "", 35, {"details 2 '' to 35", "data request 9 to 35"}},
        {"a description with a byte above 127", kInstallation1Row, "ABC\xB0" "DEF", 35, {}},
        {"address 254", kDeviceInstanceRow, "1", 254, {}},
        {"address 255", kInstallation1Row, "x", 255, {}},
        {"a row that is not editable", kUniqueIdRow, "1", 35, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(RequestsForEdit(c.row, c.text, c.target, kGateway)), c.expected) << c.name;
}

}  // namespace
