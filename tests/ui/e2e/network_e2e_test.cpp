// The network view and the node property view against the gateway simulator through the real
// communications library: every simulated device and the gateway itself appear with their product
// and configuration information, instance and description changes made in the property view's
// editors, to a device and to the gateway, come back in both views, and an instance out of range
// never reaches the device.
#include "tests/ui/support/doc_link.h"
#include "tests/ui/support/simulator_fixture.h"
#include "tools/simulator/devices.h"
#include "tools/simulator/gateway_model.h"
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/properties/node_prop_view.h"

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ui::properties;
using ui::network::kNetworkColumnCount;

// One row the network view and property view should show: the address, NAME fields, product and
// configuration that the simulator gives the gateway or one of its devices.
struct Expected {
    uint8_t address;
    sim::DeviceName name;
    sim::ProductInfo product;
    sim::ConfigInfo config;
};

// Builds a document and its command log, network and node property views on the fixture's
// application, and keeps the list of what each node on the bus should report.
class NetworkEndToEnd : public ui_test::SimulatorFixture {
protected:
    // The views are made after the document because each one takes it by reference, and each gets
    // OnInitialUpdate before use. The property view is sized and shown so that clicking a value
    // can open its editor.
    NetworkEndToEnd()
    {
        app->OnTransferNormal();
        doc = CNMEAConnDoc::Create(*app, &dll);
        EXPECT_NE(doc, nullptr);
        log = std::make_unique<CLogView>(*doc);
        log->OnInitialUpdate();
        network = std::make_unique<CNetworkView>(*doc);
        network->OnInitialUpdate();
        properties = std::make_unique<CNodePropView>(*doc);
        properties->OnInitialUpdate();
        properties->resize(500, 700);
        properties->show();

        // The gateway goes first, so devices.front() is always the gateway. The default simulated
        // devices follow in their own order, so the tests' devices[2] and devices[3] are the
        // second and third simulated devices.
        const sim::GatewaySettings gateway;
        devices.push_back({gateway.address, gateway.name, gateway.product, gateway.config});
        for (const sim::SimDevice& device : sim::DefaultDevices())
            devices.push_back({device.address, device.name, device.product, device.config});
    }

    // OpenPort(0) leaves the document with no port, as port 0 does in the session tests. The views
    // go in the reverse of their creation order and before the document they refer to.
    ~NetworkEndToEnd() override
    {
        doc->OpenPort(0);
        properties.reset();
        network.reset();
        log.reset();
        doc.reset();
    }

    // The document has settled when no command is running and none is queued. Pump conditions pair
    // this with what a view should show, so a check never reads a value while a request is still
    // on its way.
    bool Idle() const
    {
        return doc->RunningCommand() == nullptr && doc->QueuedCommands().empty();
    }
    // RowOf gives a negative row when the address has no row. The cell then reads "(no row)", so a
    // failed expectation prints that text instead of indexing out of range.
    std::string Cell(uint8_t address, int column) const
    {
        const int row = network->Model().RowOf(address);
        return row >= 0 ? network->Model().CellText(row, column) : std::string("(no row)");
    }
    // Reads the value column of the property view; row is one of the k…Row constants and is not
    // range checked.
    std::string Value(int row) const { return properties->Model().Values()[static_cast<std::size_t>(row)]; }
    // A node counts as complete only once the bus holds it, its product information is valid, its
    // installation description 1 has arrived, and its serial number cell is filled in. Any node
    // short of this makes the tests wait.
    bool EveryDeviceComplete() const
    {
        for (const Expected& d : devices) {
            const sNodeInformation* node = doc->Bus().FindNode(d.address);
            if (node == nullptr || node->productValid == 0 || node->configuration.present[kInstallationDescription1] == 0 ||
                Cell(d.address, ui::network::kSerialNumberColumn).empty())
                return false;
        }
        return true;
    }
    // Opens the value's editor, types the text in place of what it holds and presses Enter.
    void Edit(int row, const QString& text)
    {
        // Clicking column 1 of the row opens its editor. A null editor means the row cannot be
        // edited, and the row number goes into the failure message. After Enter the editor must
        // have closed, which is how an accepted value shows.
        properties->OnClick(properties->Model().index(row, 1));
        CEditCtrl* editor = properties->Editor();
        ASSERT_NE(editor, nullptr) << row;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        ASSERT_EQ(editor->text(), text);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(properties->Editor(), nullptr);
    }
    // The command log's rows of the action with the result, or with any result when none is given.
    int LogRowsWith(const std::string& action, const std::optional<std::string>& result) const
    {
        // Column 2 of a log row holds the action and column 3 the result. With std::nullopt, rows
        // with any result are counted, so a count of 0 proves the request never went out.
        int count = 0;
        const CLogRows& rows = log->List().Log().Rows();
        for (std::size_t r = 0; r < rows.Count(); ++r)
            if (rows.Row(r).cells[2] == action && (!result || rows.Row(r).cells[3] == *result))
                ++count;
        return count;
    }

    std::vector<Expected> devices;
    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CLogView> log;
    std::unique_ptr<CNetworkView> network;
    std::unique_ptr<CNodePropView> properties;
};

// Opens the simulator's port and waits until every node is complete. The network view must have
// exactly one row per expected node, and the gateway address the document found must be the
// gateway's.
TEST_F(NetworkEndToEnd, EveryDeviceIsListedAndItsInstanceAndDescriptionChangesComeBack)
{
    doc->OpenPort(kSimulatorPort);
    ASSERT_TRUE(Pump([&] { return Idle() && EveryDeviceComplete(); }));
    ASSERT_EQ(network->Model().rowCount(), static_cast<int>(devices.size()));
    EXPECT_EQ(doc->GatewayAddress(), devices.front().address);

    // The expected cells follow the column order: address, manufacturer name, function name
    // followed by its number in parentheses (function 130 gives "<name> (130)"), serial code,
    // device instance and software version.
    for (const Expected& d : devices) {
        const std::string function = app->m_libN2K->GetDeviceFunctionName(d.name.deviceClass, d.name.function) + " (" +
                                     std::to_string(d.name.function) + ")";
        const std::vector<std::string> expected = {std::to_string(d.address),
                                                   app->m_nameTable.GetManufacturerName(d.name.manufacturer),
                                                   function,
                                                   d.product.serialCode,
                                                   std::to_string(d.name.deviceInstance),
                                                   d.product.softwareVersion};
        for (int c = 0; c < kNetworkColumnCount; ++c)
            EXPECT_EQ(Cell(d.address, c), expected[static_cast<std::size_t>(c)]) << int(d.address) << " column " << c;

        properties->ShowNode(d.address);
        EXPECT_EQ(Value(kSourceAddressRow), std::to_string(d.address));
        EXPECT_EQ(Value(kModelIdRow), d.product.modelId);
        EXPECT_EQ(Value(kHardwareIdRow), d.product.modelVersion);
        EXPECT_EQ(Value(kInstallation1Row), d.config.installation1);
        EXPECT_EQ(Value(kInstallation2Row), d.config.installation2);
        EXPECT_EQ(Value(kManufacturerInformationRow), d.config.manufacturer);
    }
    // The gateway's row, and only its own colour is checked here, is drawn in this foreground
    // colour in column 0.
    EXPECT_EQ(network->Model().data(network->Model().index(network->Model().RowOf(devices.front().address), 0),
                                    Qt::ForegroundRole)
                  .value<QColor>(),
              QColor(170, 85, 0));

    // A device of the network, then the gateway itself.
    for (const uint8_t address : {devices[3].address, devices.front().address}) {
        SCOPED_TRACE(int(address));
        properties->ShowNode(address);
        // The instance and the description change in one pass. The pump waits until the network
        // cell and both property values show the new text, which can only happen after the device
        // has answered.
        Edit(kDeviceInstanceRow, "21");
        Edit(kInstallation2Row, "Changed by Keelsight");
        ASSERT_TRUE(Pump([&] {
            return Idle() && Cell(address, ui::network::kDeviceInstanceColumn) == "21" &&
                   Value(kDeviceInstanceRow) == "21" && Value(kInstallation2Row) == "Changed by Keelsight";
        })) << Cell(address, ui::network::kDeviceInstanceColumn) << " / " << Value(kDeviceInstanceRow) << " / "
            << Value(kInstallation2Row);
        // Installation description 1 must be left as it was. Index 0 of devices is the gateway and
        // index 3 the device edited.
        EXPECT_EQ(Value(kInstallation1Row), devices[address == devices.front().address ? 0 : 3].config.installation1);
    }
    // One passed "Change Device Instance" row for each of the two addresses edited.
    EXPECT_EQ(LogRowsWith("Change Device Instance", "Passed"), 2);
}

// An instance the field cannot hold is refused on Enter with its range and never reaches the device;
// what the user types next is what the device keeps.
TEST_F(NetworkEndToEnd, AnInstanceAboveItsRangeIsRefusedOnEnterAndTheDeviceGetsOnlyWhatIsTypedNext)
{
    doc->OpenPort(kSimulatorPort);
    ASSERT_TRUE(Pump([&] { return Idle() && EveryDeviceComplete(); }));
    const uint8_t address = devices[3].address;
    properties->ShowNode(address);
    const std::string deviceInstance = Value(kDeviceInstanceRow);
    const std::string systemInstance = Value(kSystemInstanceRow);
    // The value typed at the end must be a real change, or the final pump would pass without any
    // request.
    ASSERT_NE(deviceInstance, "25");

    struct Case {
        int row;
        const char* typed;
        const char* said;
    };
    // Each case is one above the field's range, 252 for the device instance and 12 for the system
    // instance, with the message the view must give.
    for (const Case& c : {Case{kDeviceInstanceRow, "253", "Enter an integer between 0 and 252."},
                          Case{kSystemInstanceRow, "13", "Enter an integer between 0 and 12."}}) {
        SCOPED_TRACE(c.typed);
        properties->OnClick(properties->Model().index(c.row, 1));
        CEditCtrl* editor = properties->Editor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        ASSERT_EQ(editor->text(), c.typed);
        // The answer is set before Enter because the refusal's message box is raised from inside
        // the key press.
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_FALSE(prompts.MessageTexts().empty());
        EXPECT_EQ(prompts.MessageTexts().back(), c.said);
        EXPECT_TRUE(Idle()) << "nothing queued";
        // A refusal keeps the same editor open with the rejected text. Escape then closes it
        // without applying anything.
        ASSERT_EQ(properties->Editor(), editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(properties->Editor(), nullptr);
    }
    // Waits two refresh periods so that any change that reached the device would have been read
    // back into the view; the values and the log must still be as they were.
    const uint64_t later = uiThread.Now() + 2 * CNodePropView::kRefreshPeriodMs;
    ASSERT_TRUE(Pump([&] { return uiThread.Now() >= later; }));
    EXPECT_EQ(Value(kDeviceInstanceRow), deviceInstance);
    EXPECT_EQ(Value(kSystemInstanceRow), systemInstance);
    EXPECT_EQ(LogRowsWith("Change Device Instance", std::nullopt), 0);
    EXPECT_EQ(LogRowsWith("Change System Instance", std::nullopt), 0);

    // Once the bad entries are refused, a valid one goes through as a single passed request.
    Edit(kDeviceInstanceRow, "25");
    ASSERT_TRUE(Pump([&] { return Idle() && Value(kDeviceInstanceRow) == "25"; })) << Value(kDeviceInstanceRow);
    EXPECT_EQ(Cell(address, ui::network::kDeviceInstanceColumn), "25");
    EXPECT_EQ(LogRowsWith("Change Device Instance", std::nullopt), 1);
    EXPECT_EQ(LogRowsWith("Change Device Instance", "Passed"), 1);
}

// What the user sees in the editor when pressing Enter is what the device keeps and shows back:
// a character the field cannot carry is refused as it is typed.
TEST_F(NetworkEndToEnd, ADescriptionComesBackAsTheEditorShowedIt)
{
    doc->OpenPort(kSimulatorPort);
    ASSERT_TRUE(Pump([&] { return Idle() && EveryDeviceComplete(); }));

    for (const uint8_t address : {devices[2].address, devices.front().address}) {
        SCOPED_TRACE(int(address));
        properties->ShowNode(address);
        const std::string before = Value(kInstallation1Row);
        properties->OnClick(properties->Model().index(kInstallation1Row, 1));
        CEditCtrl* editor = properties->Editor();
        ASSERT_NE(editor, nullptr);
        int beeps = 0;
        // The hook counts each character the editor refuses; the degree sign is the only one typed
        // here that it refuses.
        editor->beep = [&beeps] { ++beeps; };
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("ABC\u00B0DEF"));
        // The editor text is converted as the field carries it, so "shown" is what the user saw at
        // Enter.
        const std::string shown = ui::ToCp1252(editor->text());
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(shown, "ABCDEF");

        // Waits for a value that differs from the one before the edit, then requires it to be
        // exactly what the editor showed.
        ASSERT_TRUE(Pump([&] { return Idle() && Value(kInstallation1Row) != before; })) << Value(kInstallation1Row);
        EXPECT_EQ(Value(kInstallation1Row), shown);
    }
}

// An address conflict: the display claims the compass's address and the device with the higher
// NAME moves on. Properties and the Network View's highlight stay on the compass by its NAME,
// wherever it ends up.
TEST_F(NetworkEndToEnd, PropertiesAndTheHighlightStayOnTheirDeviceThroughAnAddressConflict)
{
    doc->OpenPort(kSimulatorPort);
    ASSERT_TRUE(Pump([&] { return Idle() && EveryDeviceComplete(); }));
    const std::vector<sim::SimDevice> simulated = sim::DefaultDevices();
    // The compass is the first default device and the display the last. Clicking the compass's row
    // must point both the property view and the network selection at it before the conflict
    // starts.
    const sim::SimDevice& compass = simulated.front();
    const sim::SimDevice& display = simulated.back();
    network->OnClick(network->Model().RowOf(compass.preferredAddress));
    ASSERT_EQ(properties->NodeAddress(), compass.preferredAddress);
    ASSERT_EQ(network->SelectedRow(), network->Model().RowOf(compass.preferredAddress));

    // The simulator's reply names the address the losing device moves to. Ten characters skip "
    // moves to ", so a reply containing " moves to 35" yields 35.
    const std::string settled = Control("conflict");
    const std::size_t moves = settled.find(" moves to ");
    ASSERT_NE(moves, std::string::npos) << settled;
    const auto movedTo = static_cast<uint8_t>(std::stoi(settled.substr(moves + 10)));
    // If the reply says the compass loses, the compass is at the new address and the display holds
    // the old one. Otherwise the display moved and the compass stayed.
    const bool compassMoves = settled.find("; " + compass.label + " loses") != std::string::npos;
    const uint8_t compassAt = compassMoves ? movedTo : compass.preferredAddress;
    const uint8_t displayAt = compassMoves ? compass.preferredAddress : movedTo;
    // A node is identified by the unique number in its NAME, not by its address.
    const auto holds = [&](uint8_t address, const sim::SimDevice& device) {
        const sNodeInformation* node = doc->Bus().FindNode(address);
        return node != nullptr && node->name.uniqueNumber == device.name.uniqueNumber;
    };
    ASSERT_TRUE(Pump([&] { return holds(compassAt, compass) && holds(displayAt, display); })) << settled;
    // The first pass checks right after the bus has settled, then waits one refresh period. The
    // second pass checks again after that refresh.
    for (const char* when : {"at once", "after a refresh tick"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(properties->NodeAddress(), compassAt) << settled;
        EXPECT_EQ(Value(kSourceAddressRow), std::to_string(compassAt));
        EXPECT_EQ(Value(kModelIdRow), compass.product.modelId);
        EXPECT_EQ(network->SelectedRow(), network->Model().RowOf(compassAt));
        const uint64_t tick = uiThread.Now() + CNodePropView::kRefreshPeriodMs;
        ASSERT_TRUE(Pump([&] { return uiThread.Now() >= tick; }));
    }
}

}  // namespace
