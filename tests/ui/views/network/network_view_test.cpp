/*
 * Drives the network view through a document fixture. Address claims and product information
 * injected into the bus model, and document events fired directly, fill and reorder the view's row
 * model, which a QAbstractItemModelTester watches throughout. The tests check row texts and
 * colours, header-click sorting, where new rows land under each sort, and how the list's highlight
 * stays tied to the device a CNodePropView shows, following that device by its NAME across address
 * changes. Refresh is checked to empty the rows and the bus model, queue fresh requests to address
 * 255, and drop the stored messages of each device that had claimed an address.
 */
#include "ui/views/network/network_view.h"

#include "link/commands/n2k_requests.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/properties/node_prop_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui::network::SortKey;

// Set on the link's device before the views are built; the gateway's row has its own colour, and
// Refresh points the property view back to this address.
constexpr uint8_t kGateway = 10;

// Industry group is fixed at 4, and the instance is split into its low three bits and the rest, so
// Name(..., 12) stores 4 and 1.
sCANName Name(uint32_t unique, uint16_t manufacturer, uint8_t deviceClass, uint8_t function, uint8_t instance = 0)
{
    sCANName name{};
    name.uniqueNumber = unique;
    name.manufacturerCode = manufacturer;
    name.deviceClass = deviceClass;
    name.deviceFunction = function;
    name.deviceInstanceLower = instance & 7;
    name.deviceInstanceUpper = instance >> 3;
    name.industryGroup = 4;
    return name;
}

// The database version defaults to 2100, above the 1300 at which the function cell switches to the
// library's name.
sProductInformation Product(std::string serial, std::string firmware, uint16_t databaseVersion = 2100)
{
    sProductInformation info;
    info.nmea2000DatabaseVersion = databaseVersion;
    info.modelSerialCode = std::move(serial);
    info.softwareVersionCode = std::move(firmware);
    return info;
}

class NetworkViewTest : public ui_test::DocFixture {
protected:
    // Order matters: the document is built on the services, the gateway address is set before any
    // view reads it, and the log view is initialised before the network view. The model tester
    // attaches last and reports problems as warnings, not failures.
    NetworkViewTest()
    {
        MakeServices();
        doc = CNMEAConnDoc::Create(*services, library.get());
        ui_test::Link(*doc).m_device.m_address = kGateway;
        log = std::make_unique<CLogView>(*doc);
        log->OnInitialUpdate();
        view = std::make_unique<CNetworkView>(*doc);
        view->OnInitialUpdate();
        view->resize(800, 400);
        tester = std::make_unique<QAbstractItemModelTester>(&view->Model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // Teardown runs in reverse: the tester goes first so it never outlives the model it watches,
    // then the views and tabs, and last the document every view was built on.
    ~NetworkViewTest() override
    {
        tester.reset();
        view.reset();
        tabs.reset();
        log.reset();
        doc.reset();
    }

    // Claims and product information go through the bus model, so the view sees the events they
    // produce rather than direct calls.
    void Claim(uint8_t address, sCANName name) { ui_test::Link(*doc).m_bus.ProcessAddressClaim(address, name); }
    void Info(uint8_t address, sProductInformation info)
    {
        ui_test::Link(*doc).m_bus.SetProductInformation(address, info);
    }
    // Reads one row's six display texts through the model.
    std::vector<std::string> Row(int row) const
    {
        std::vector<std::string> cells;
        for (int c = 0; c < ui::network::kNetworkColumnCount; ++c)
            cells.push_back(view->Model().data(view->Model().index(row, c)).toString().toStdString());
        return cells;
    }
    std::vector<int> Addresses() const
    {
        std::vector<int> addresses;
        for (int r = 0; r < view->Model().rowCount(); ++r)
            addresses.push_back(view->Model().AddressAt(r));
        return addresses;
    }
    // Clicks a header by its text through the view's handler, needing no shown window; text
    // matching no header clicks nothing.
    void ClickHeader(const char* header)
    {
        for (int c = 0; c < ui::network::kNetworkColumnCount; ++c)
            if (view->Model().headerData(c, Qt::Horizontal).toString() == header)
                view->OnHeaderItemClick(c);
    }
    // A property view in the right column's tabs, behind another tab.
    CNodePropView& AddPropertyView()
    {
        // The property view sits in a tab that is not current, so the tests cover one that is off
        // screen. The tab widget owns it, and tabs is reset before doc in the destructor.
        tabs = std::make_unique<QTabWidget>();
        tabs->addTab(new QWidget, "Details");
        properties = new CNodePropView(*doc);
        tabs->addTab(properties, "Properties");
        properties->OnInitialUpdate();
        tabs->setCurrentIndex(0);
        return *properties;
    }

    // The gateway at 10 and devices at 35 and 36 in the shown list, with a property view.
    CNodePropView& ListThreeDevices()
    {
        CNodePropView& props = AddPropertyView();
        // The gateway comes first, so the rows read 10, 35, 36 under the SRC sort; 35 and 36
        // differ only by unique number.
        Claim(10, Name(1, 273, 25, 130));
        Claim(35, Name(2, 273, 60, 140));
        Claim(36, Name(3, 273, 60, 140));
        view->show();
        return props;
    }

    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CLogView> log;
    std::unique_ptr<CNetworkView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QTabWidget> tabs;
    CNodePropView* properties = nullptr;
};

TEST_F(NetworkViewTest, TheColumnsAndTheirWidths)
{
    const std::vector<std::pair<QString, int>> expected = {{"SRC", 50},        {"Manufacturer", 150}, {"Device Function", 200},
                                                           {"Serial Num", 100}, {"D. Instance", 100},  {"Firmware", 100}};
    ASSERT_EQ(view->Model().columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(view->Model().headerData(c, Qt::Horizontal).toString(), expected[static_cast<std::size_t>(c)].first);
        EXPECT_EQ(view->List().columnWidth(c), expected[static_cast<std::size_t>(c)].second);
    }
}

TEST_F(NetworkViewTest, ADeviceFillsItsRowFromItsClaimAndThenItsProductInformation)
{
    const sCANName sounder = Name(111, 273, 60, 140, 0x09);
    ui_test::Link(*doc).m_bus.AddNode(35, const_cast<sCANName&>(sounder));
    // AddNode alone gives a row with just the address; the other cells wait for the claim event
    // fired next.
    EXPECT_EQ(Row(0), (std::vector<std::string>{"35", "", "", "", "", ""})) << "first only its address";
    doc->Events().AddressClaimed.Fire(35, const_cast<sCANName&>(sounder));
    EXPECT_EQ(Row(0), (std::vector<std::string>{"35", "Zelvane", "Ownship Attitude (140)", "", "9", ""}));
    // Database version 1300 keeps the table's function name, and the serial's byte 0xB0 is shown
    // as U+00B0.
    Info(35, Product("SN \xB0 7", "2.0.1", 1300));
    EXPECT_EQ(Row(0), (std::vector<std::string>{"35", "Zelvane", "Ownship Attitude (140)", "SN \u00B0 7", "9", "2.0.1"}));

    // A device the application table does not know, without product information.
    Claim(36, Name(222, 2000, 25, 130));
    // An unknown manufacturer gives an empty cell, instance 0 prints "0", and missing product
    // fields stay empty.
    EXPECT_EQ(Row(1), (std::vector<std::string>{"36", "", "Gateway (130)", "", "0", ""}));
    // Product information of a newer database turns the function to the library's name.
    Info(36, Product("", "", 2100));
    EXPECT_EQ(Row(1)[2], "PC Gateway (130)");
}

TEST_F(NetworkViewTest, TheGatewaysRowHasItsOwnColour)
{
    Claim(kGateway, Name(1, 273, 25, 130));
    Claim(35, Name(2, 273, 60, 140));
    // Rows start sorted by SRC ascending, so the gateway is row 0.
    ASSERT_EQ(Addresses(), (std::vector<int>{10, 35}));
    for (int c = 0; c < 6; ++c) {
        // Every cell of the gateway's row carries the colour (170, 85, 0), while other rows carry
        // no foreground role at all.
        EXPECT_EQ(view->Model().data(view->Model().index(0, c), Qt::ForegroundRole).value<QColor>(), QColor(170, 85, 0));
        EXPECT_FALSE(view->Model().data(view->Model().index(1, c), Qt::ForegroundRole).isValid());
    }
    // Once selected, the row is drawn in the highlight colours: the role only colours the text
    // of rows that are not.
    view->show();
    view->List().selectRow(0);
    // A pixel to the right of the cell's centre is sampled from the grabbed viewport; it must
    // carry the palette's highlight colour, so selection drawing wins over the row's own colour.
    const QImage image = view->List().viewport()->grab().toImage();
    const QRect cell = view->List().visualRect(view->Model().index(0, 1));
    EXPECT_EQ(image.pixelColor(cell.center().x() + cell.width() / 3, cell.center().y()),
              view->List().palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(NetworkViewTest, RemovedDevicesLeaveAndInstanceChangesShow)
{
    Claim(35, Name(1, 273, 60, 140, 0));
    Claim(36, Name(2, 273, 60, 140, 0));
    Claim(37, Name(2, 273, 60, 140, 0));
    // 37 claims with 36's NAME: the same device moved, so its row at 36 is removed.
    EXPECT_EQ(Addresses(), (std::vector<int>{35, 37})) << "the device that moved left its old address";
    // The same NAME with a new instance updates the row in place.
    Claim(35, Name(1, 273, 60, 140, 12));
    EXPECT_EQ(Row(0)[4], "12");
    // A different NAME at 35 replaces the device, and the row is rebuilt with instance 3.
    Claim(35, Name(9, 273, 60, 140, 3));
    EXPECT_EQ(Addresses(), (std::vector<int>{35, 37})) << "another device at 35: its row anew";
    EXPECT_EQ(Row(0)[4], "3");
}

TEST_F(NetworkViewTest, EventsForUnknownAddressesChangeNothingAndAddNoRecord)
{
    // Events for address 50, which has no row, add no row and leave no record for 50 in the bus
    // model.
    Info(50, Product("X", "Y"));
    doc->Events().DeviceInstanceChanged.Fire(50);
    sCANName name = Name(1, 273, 60, 140);
    doc->Events().AddressClaimed.Fire(50, name);
    doc->Events().NodeRemoved.Fire(50);
    EXPECT_EQ(view->Model().rowCount(), 0);
    // A row whose record has gone keeps its texts.
    doc->Events().NodeAdded.Fire(51);
    doc->Events().DeviceInstanceChanged.Fire(51);
    doc->Events().AddressClaimed.Fire(51, name);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"51", "Zelvane", "", "", "0", ""}));
    EXPECT_TRUE(doc->Bus().nodes.empty());
}

TEST_F(NetworkViewTest, HeaderClicksSortEachColumnFirstDescendingWithTiesInPlace)
{
    // These give ties on manufacturer and function (10, 30), on the instance's low bits (10 has 0,
    // 20 has 8) and on serial (20, 30).
    Claim(20, Name(1, 329, 60, 140, 8));
    Claim(10, Name(2, 273, 25, 130, 0));
    Claim(30, Name(3, 273, 25, 130, 1));
    Info(20, Product("B", "1.9"));
    Info(10, Product("a", "1.10"));
    Info(30, Product("B", "1.10"));
    EXPECT_EQ(Addresses(), (std::vector<int>{10, 20, 30})) << "sorted in by SRC as they come";

    struct Case {
        const char* header;
        std::vector<int> expected;
    };
    // Each header's first click sorts descending and the next click ascending. Ties keep the order
    // the previous sort left, which is why the tied rows appear as they do.
    const Case cases[] = {
        {"SRC", {30, 20, 10}},
        {"SRC", {10, 20, 30}},
        {"Manufacturer", {10, 30, 20}},  // "Zelvane" twice, then "DEIF A/S"
        {"Manufacturer", {20, 10, 30}},
        {"Device Function", {20, 10, 30}},
        {"Device Function", {10, 30, 20}},
        {"D. Instance", {30, 10, 20}},  // 8 and 0 are equal
        {"D. Instance", {10, 20, 30}},
        {"Serial Num", {10, 20, 30}},   // "a" above "B"
        {"Serial Num", {20, 30, 10}},
        {"Firmware", {20, 30, 10}},     // "1.9" above "1.10"
        {"Firmware", {30, 10, 20}},
    };
    for (const Case& c : cases) {
        ClickHeader(c.header);
        EXPECT_EQ(Addresses(), c.expected) << c.header;
        // SortColumn reports the header text of the column last clicked.
        EXPECT_EQ(view->Model().SortColumn(), c.header);
    }
    // Through the header itself.
    view->show();
    QHeaderView* header = view->List().horizontalHeader();
    // A real click on section 0 goes through the header's signal. SRC was left ascending by its
    // second click above, so this click sorts descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(Addresses(), (std::vector<int>{30, 20, 10}));
}

TEST_F(NetworkViewTest, NewRowsAreSortedInUnlessSortedBySerialNumberWhichResortsOnProductInformation)
{
    Claim(20, Name(1, 273, 60, 140));
    Claim(10, Name(2, 273, 60, 140));
    // Under descending SRC, a new claim is sorted into place: 15 lands between 20 and 10.
    ClickHeader("SRC");
    Claim(15, Name(3, 273, 60, 140));
    EXPECT_EQ(Addresses(), (std::vector<int>{20, 15, 10}));

    // Serial Num's first click sorts descending, and each product report re-sorts the rows, since
    // it changes the serial key.
    ClickHeader("Serial Num");  // descending
    Info(20, Product("A", ""));
    Info(10, Product("C", ""));
    Info(15, Product("B", ""));
    EXPECT_EQ(Addresses(), (std::vector<int>{10, 15, 20}));
    // Under the serial sort, a new claim is appended at the end until its product information
    // arrives and re-sorts the list.
    Claim(5, Name(4, 273, 60, 140));
    EXPECT_EQ(Addresses(), (std::vector<int>{10, 15, 20, 5})) << "appended unsorted";
    Info(5, Product("Z", ""));
    EXPECT_EQ(Addresses(), (std::vector<int>{5, 10, 15, 20}));

    // The port close empties the list and sorts by SRC again, in SRC's own direction.
    doc->Events().PortClosed.Fire();
    EXPECT_EQ(view->Model().rowCount(), 0);
    EXPECT_EQ(view->Model().SortColumn(), "SRC");
    EXPECT_FALSE(view->Model().Ascending(SortKey::SerialNumber));
    Claim(1, Name(1, 273, 60, 140));
    Claim(2, Name(2, 273, 60, 140));
    EXPECT_EQ(Addresses(), (std::vector<int>{2, 1}));
}

TEST_F(NetworkViewTest, AClickOrAnArrowKeyShowsTheDeviceInThePropertyView)
{
    CNodePropView& props = ListThreeDevices();
    // A click on row 1 (address 35) shows that device, even though the property view's tab is not
    // current.
    QTest::mouseClick(view->List().viewport(), Qt::LeftButton, {},
                      view->List().visualRect(view->Model().index(1, 2)).center());
    EXPECT_EQ(props.NodeAddress(), 35);
    EXPECT_EQ(props.Model().Values()[0], "35");

    // Each arrow key moves the highlight one row and Properties follows: Down goes to 36, two Ups
    // go to 10.
    QTest::keyClick(&view->List(), Qt::Key_Down);
    EXPECT_EQ(props.NodeAddress(), 36);
    QTest::keyClick(&view->List(), Qt::Key_Up);
    QTest::keyClick(&view->List(), Qt::Key_Up);
    EXPECT_EQ(props.NodeAddress(), 10);

    // Activation selects the shown node's row.
    props.ShowNode(36);
    view->OnActivateView();
    EXPECT_EQ(view->SelectedRow(), 2);
    view->OnClick(-1);
    EXPECT_EQ(props.NodeAddress(), 36);
}

// The device shown in Properties is followed by its NAME: when it claims another address, the
// highlight and Properties go with it; when another device takes its address, both clear.
TEST_F(NetworkViewTest, TheHighlightAndThePropertiesFollowTheShownDeviceByItsName)
{
    // Each case rebuilds the three devices, highlights 35, then sends one claim; shownAddress -1
    // means another NAME took 35.
    const struct {
        const char* name;
        uint8_t claimedAddress;
        sCANName claimer;
        int shownAddress;  // -1: nothing shown, nothing highlighted
    } cases[] = {
        {"the shown device moves to a free address", 40, Name(2, 273, 60, 140), 40},
        {"the shown device moves below the others", 5, Name(2, 273, 60, 140, 1), 5},
        {"another device takes the shown device's address", 35, Name(9, 273, 60, 140), -1},
        {"another device claims another address", 41, Name(9, 273, 60, 140), 35},
    };
    CNodePropView& props = AddPropertyView();
    view->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Claim(kGateway, Name(1, 273, 25, 130));
        Claim(35, Name(2, 273, 60, 140));
        Claim(36, Name(3, 273, 60, 140));
        QTest::mouseClick(view->List().viewport(), Qt::LeftButton, {},
                          view->List().visualRect(view->Model().index(view->Model().RowOf(35), 2)).center());
        ASSERT_EQ(props.NodeAddress(), 35);
        ASSERT_EQ(view->SelectedRow(), view->Model().RowOf(35));

        Claim(c.claimedAddress, c.claimer);
        // Checked right after the claim and again after one refresh period, so a later
        // property-view tick must not undo the follow or the clear.
        for (const char* when : {"at once", "after a refresh tick"}) {
            SCOPED_TRACE(when);
            if (c.shownAddress < 0) {
                EXPECT_FALSE(props.NodeShown());
                EXPECT_EQ(props.Model().Values()[0], "");
                EXPECT_EQ(view->SelectedRow(), -1);
            } else {
                EXPECT_EQ(props.NodeAddress(), c.shownAddress);
                EXPECT_EQ(props.Model().Values()[0], std::to_string(c.shownAddress).c_str());
                EXPECT_EQ(view->SelectedRow(), view->Model().RowOf(static_cast<uint8_t>(c.shownAddress)));
            }
            uiThread.Advance(CNodePropView::kRefreshPeriodMs);
        }
        // Clears the bus model so the next case starts from fresh claims.
        ui_test::Link(*doc).m_bus.ForgetNodes();
    }
}

TEST_F(NetworkViewTest, WithoutAPropertyViewAClickDoesNothing)
{
    // With no property view, neither a click nor activation selects a row.
    Claim(35, Name(2, 273, 60, 140));
    view->OnClick(0);
    view->OnActivateView();
    EXPECT_EQ(view->SelectedRow(), -1);
}

TEST_F(NetworkViewTest, RefreshEmptiesListAndBusModelCancelsTheQueueAndAsksTheNetworkAgain)
{
    CNodePropView& props = AddPropertyView();
    Claim(kGateway, Name(1, 273, 25, 130));
    Claim(35, Name(2, 273, 60, 140));
    props.ShowNode(35);
    ASSERT_FALSE(doc->QueuedCommands().empty()) << "the claims queued their product requests";

    // Refresh must clear the rows and bus records and drop the queued product requests. It leaves
    // two data requests to address 255, codes 1 then 7, each with one command-log observer, and
    // points Properties at the gateway.
    view->Refresh();
    EXPECT_EQ(view->Model().rowCount(), 0);
    EXPECT_TRUE(doc->Bus().nodes.empty());
    std::vector<std::string> queue;
    for (const auto& command : doc->QueuedCommands()) {
        const auto* request = dynamic_cast<const CN2KDataRequest*>(command.get());
        ASSERT_NE(request, nullptr);
        ASSERT_EQ(command->m_observers.size(), 1u);
        EXPECT_NE(dynamic_cast<const CCommandLogObserver*>(command->m_observers[0].get()), nullptr);
        queue.push_back(std::to_string(static_cast<int>(request->m_code)) + " to " + std::to_string(request->m_destination));
    }
    EXPECT_EQ(queue, (std::vector<std::string>{"1 to 255", "7 to 255"}));
    EXPECT_EQ(props.NodeAddress(), kGateway);
    // Properties already points at the gateway but shows no values until that record returns.
    EXPECT_FALSE(props.ValuesShown()) << "the gateway's record is not back yet";

    // The answers refill the list, and the property view's next tick shows the gateway.
    Claim(35, Name(2, 273, 60, 140));
    Claim(kGateway, Name(1, 273, 25, 130));
    EXPECT_EQ(Addresses(), (std::vector<int>{10, 35}));
    uiThread.Advance(CNodePropView::kRefreshPeriodMs);
    EXPECT_EQ(props.Model().Values()[0], "10");
}

TEST_F(NetworkViewTest, RefreshIsEveryDeviceLeavingForTheViewsThatFollowTheBus)
{
    CDataView data(*doc);
    data.OnInitialUpdate();
    Claim(kGateway, Name(1, 273, 25, 130));
    Claim(35, Name(2, 273, 60, 140));
    // Sources 10 and 35 claimed; 50 never did, so it gives the data view a third row without being
    // a device.
    for (const uint8_t source : {kGateway, uint8_t{35}, uint8_t{50}}) {
        N2KMsg_s message = datalist_test::Message(127250, source, {1, 2, 3, 4, 5, 6, 7, 8});
        ui_test::Link(*doc).m_n2kStock.OnMessage(message);
    }
    uiThread.Advance(ui::datalist::DataListModel::kPublishPeriodMs);
    ASSERT_EQ(data.Model().rowCount(), 3);

    // Refresh drops the stored messages and data rows of the sources that had claimed (10, 35), as
    // if each had left, and keeps those of 50.
    view->Refresh();
    std::vector<int> stored;
    for (int entry = 0; entry < static_cast<int>(doc->N2KMessages().entries.size()); ++entry)
        if (doc->N2KMessages().Holds(entry))
            stored.push_back(doc->N2KMessages().entries[static_cast<std::size_t>(entry)].message.source);
    EXPECT_EQ(stored, std::vector<int>{50}) << "a source that never claimed is no device that left";
    EXPECT_EQ(data.Model().rowCount(), 1);
}

}  // namespace

// A right-click shows its row's device as a click does; a dialog that comes and goes over the
// window (a message, say) leaves the highlight and Properties on that row.
TEST_F(NetworkViewTest, ADialogComingAndGoingLeavesTheHighlightOnTheRowTheUserPutItOn)
{
    CNodePropView& props = ListThreeDevices();
    // The window is made active first, so the dialog below takes activation from it and gives it
    // back when it closes.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTableView& list = view->List();
    const auto at = [&](uint8_t address) {
        return list.visualRect(view->Model().index(view->Model().RowOf(address), 2)).center();
    };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(35));
    ASSERT_TRUE(list.hasFocus());
    ASSERT_EQ(props.NodeAddress(), 35);
    // A right-click moves the highlight and Properties to 36, as a left click does.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at(36));
    ASSERT_EQ(view->SelectedRow(), view->Model().RowOf(36));
    ASSERT_EQ(props.NodeAddress(), 36);

    QDialog dialog;
    // The zero-delay timer rejects the dialog from inside its own event loop, so exec returns once
    // the dialog has been shown.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    dialog.exec();
    // Lets pending activation and focus events reach the list before the checks.
    QApplication::processEvents();
    EXPECT_EQ(view->SelectedRow(), view->Model().RowOf(36));
    EXPECT_EQ(props.NodeAddress(), 36);
}

// Ctrl+click and Ctrl+Space on the highlighted device leave it highlighted, as Properties goes on
// showing it.
TEST_F(NetworkViewTest, CtrlClickOrCtrlSpaceOnTheHighlightedDeviceLeavesItHighlightedWithProperties)
{
    CNodePropView& props = ListThreeDevices();
    QTableView& list = view->List();
    const QPoint at35 = list.visualRect(view->Model().index(view->Model().RowOf(35), 2)).center();
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"Ctrl+click", [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, at35); }},
        {"Ctrl+Space", [&] { QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first highlights 35 with a plain click; the Ctrl action on that same row must
        // then leave both the highlight and Properties on 35.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at35);
        ASSERT_EQ(props.NodeAddress(), 35);
        c.act();
        EXPECT_EQ(view->SelectedRow(), view->Model().RowOf(35));
        EXPECT_EQ(props.NodeAddress(), 35);
    }
}
