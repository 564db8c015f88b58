/*
 * Exercises a connection frame and the main window over the fixture's app. A connection frame
 * holds two columns of tabbed views. Opening and closing port 7, and a gateway report (a model id
 * followed by the operating-mode event), make the frame drop or bring back its family views while
 * keeping their order, the user's front tabs and the views' state. The split between the columns
 * comes from ui::SplitSizer, which turns client widths into a left width, and from
 * ui::SplitterSizes, which turns that width into the two column sizes. The main-window tests start
 * the app with InitInstance and drive it through commands and scripted prompts.
 */
#include "platform/port_watch.h"
#include "platform/utc_clock.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/port_combo_box.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/split_sizer.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/conn_view.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/hwconfig/hardware_config_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/properties/node_prop_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using testing::ElementsAre;
using ui::Column;
using ui::ViewKind;

namespace {

// Model ids that the frame treats as gateways of family 2 and family 1, as the table test below
// pairs them.
constexpr int32_t kFamily2Model = 14;
constexpr int32_t kFamily1Model = 7;


// A view that counts its refreshes and can close its own connection's port from its own handler.
class SpyView final : public CConnView {
public:
    SpyView(ViewKind kind, CNMEAConnDoc& doc) : CConnView(kind, doc) {}
    // Setting the reported rate closes and reopens the port, which can remove this view's tab
    // while the handler is still running; the flag set afterwards shows the object was still
    // alive.
    void OnInitialUpdate() override
    {
        Listen(GetDocument().Events().PortBaudReceived, [this](int baud) {
            GetDocument().SetBaudRate(baud);
            handled = true;  // the view must still exist here
            return 0;
        });
    }
    void Refresh() override { ++refreshes; }
    void OnDetach() override { ++detaches; }
    int refreshes = 0;
    int detaches = 0;
    bool handled = false;
};

// Each test gets an app with port 7 in its list, so OpenPort(7) finds it, and a frame over a new
// document, which the destructor deletes.
class ConnFrame : public ui_test::AppFixture {
protected:
    ConnFrame()
    {
        MakeApp();
        app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        frame = new CNMEAConnFrame(*app, CNMEAConnDoc::Create(*app, library.get()));
    }
    ~ConnFrame() override { delete frame; }

    CNMEAConnDoc& Doc() { return frame->GetDocument(); }
    QStringList Labels(Column column) { return frame->Pane(column).TabLabels(); }
    // Sets the linked device's model id, then fires the operating-mode event; the frame answers it
    // by fitting its tabs to the model's family.
    void Report(int32_t modelId)
    {
        ui_test::Link(Doc()).m_device.m_modelId = modelId;
        Doc().Events().OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    }
    // Runs the pending deleteLater deletions, which is when removed views are destroyed.
    static void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CNMEAConnFrame* frame;
};

TEST_F(ConnFrame, SixTabsFromCreationEachViewFoundByKindInTheDocument)
{
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Properties", "Log"));
    for (ViewKind kind : ui::kAllViewKinds) {
        CConnView* view = frame->FindView(kind);
        ASSERT_NE(view, nullptr);
        // Each view sits in the column its kind belongs to.
        EXPECT_EQ(frame->Pane(ui::ColumnOf(kind)).indexOf(view) >= 0, true);
    }
    EXPECT_EQ(frame->Views().size(), 6u);
    // Constructing the frame registers it with the app.
    EXPECT_EQ(app->m_connFrames, std::vector<CNMEAConnFrame*>{frame});
}

// Each view's Arial, as the font system gives it: one face for all of them, whichever faces the
// computer has, at each one's own size and weight.
TEST_F(ConnFrame, EveryArialOfTheViewsComesToOneFaceAtItsOwnSizeAndWeight)
{
    struct Case {
        const char* what;
        QFont font;
        int pixels;
        bool bold;
    };
    const auto& config = *frame->FindView<CHardwareConfigView>();
    const Case cases[] = {
        {"data list", frame->FindView<CDataView>()->List().font(), 13, true},
        {"network list", frame->FindView<CNetworkView>()->findChild<QTableView*>()->font(), 13, true},
        {"properties list", frame->FindView<CNodePropView>()->findChild<QTableView*>()->font(), 13, true},
        {"transmit Enabled text", config.m_txEnabledText->font(), 15, true},
        {"receive Enabled text", config.m_rxEnabledText->font(), 15, true},
        {"log list", frame->FindView<CLogView>()->List().font(), 13, false},
    };
    // The data list's face is the reference that every other font must resolve to.
    const std::string face = QFontInfo(cases[0].font).family().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QFontInfo info(c.font);
        EXPECT_EQ(info.family().toStdString(), face);
        EXPECT_EQ(info.pixelSize(), c.pixels);
        EXPECT_EQ(info.bold(), c.bold);
    }
}

TEST_F(ConnFrame, TheFamilyTabsGoWithThePortAndComeBackInTheirPlacesForTheReportedFamily)
{
    Doc().OpenPort(7);
    // OpenPort(0) closes the port, which removes the family views until the next report.
    Doc().OpenPort(0);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Log"));
    EXPECT_EQ(frame->FindView(ViewKind::Network), nullptr);

    Report(kFamily2Model);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Properties", "Log"));
    // A second report of the same family adds nothing: there are still six views.
    Report(kFamily2Model);
    EXPECT_EQ(frame->Views().size(), 6u);

    Report(kFamily1Model);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Hardware Config"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Log"));
    // A model id of 0 leaves the tabs of the last known family in place.
    Report(0);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Hardware Config"));
    // Flushes the removed views' pending deletions before the fixture deletes the frame.
    DeleteLater();
}

// A column's tabs are the table's views of that column that serve the gateway, in the table's
// order: after the port closes those for every gateway, after a report those serving its family too.
TEST_F(ConnFrame, EachColumnShowsTheTablesViewsThatServeTheReportedGatewayInTheTablesOrder)
{
    const auto expected = [](Column column, int family) {
        QStringList labels;
        for (const ui::ViewSpec& spec : ui::ViewSpecs())
            if (spec.column == column && (spec.families == ui::kEveryGateway || ui::Serves(spec.families, family)))
                labels << spec.label;
        return labels;
    };
    // -1 marks the step where nothing has been reported since the close, so the first pair's model
    // is never sent.
    constexpr int kPortClosed = -1;
    Doc().OpenPort(7);
    Doc().OpenPort(0);
    // The steps run closed, family 2, family 1, then family 2 again, so tabs are removed and
    // brought back in both directions.
    for (const auto& [model, family] : {std::pair{0, kPortClosed}, std::pair{kFamily2Model, 2},
                                        std::pair{kFamily1Model, 1}, std::pair{kFamily2Model, 2}}) {
        if (family != kPortClosed)
            Report(model);
        for (Column column : {Column::Left, Column::Right})
            EXPECT_EQ(Labels(column), expected(column, family)) << "family " << family;
    }
    DeleteLater();
}

TEST_F(ConnFrame, AFamilyChangeBringsTheNetworkViewBackBeforeHardwareConfig)
{
    Doc().OpenPort(7);
    Report(kFamily1Model);
    ASSERT_THAT(Labels(Column::Left), ElementsAre("Data View", "Hardware Config"));
    Report(kFamily2Model);
    // Network View comes back between Data View and Hardware Config, at its place in the table,
    // not at the end.
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Properties", "Log"));
    Doc().CancelQueue();
    Doc().OpenPort(0);
    DeleteLater();
}

TEST_F(ConnFrame, AReopenedPortLeavesTheListsUnitItsSortAndTheTabsAsTheUserLeftThem)
{
    Doc().OpenPort(7);
    Report(kFamily2Model);
    auto* data = frame->FindView<CDataView>();
    ASSERT_NE(data, nullptr);
    // The user's state: frequencies shown instead of intervals, the list sorted by PGN (column 1),
    // and Properties in front on the right.
    data->OnShowFrequency();
    const int pgnColumn = 1;
    data->OnHeaderItemClick(pgnColumn);
    frame->Pane(Column::Right).setCurrentIndex(1);
    ASSERT_EQ(frame->Pane(Column::Right).tabText(1), "Properties");

    // A new rate, as the baud box or a followed port rate gives it: the port closes and opens again.
    Doc().SetBaudRate(38400);
    Report(kFamily2Model);
    // All three survive the close and reopen: the Hertz form, column 6 headed "Freq." and the sort
    // still on PGN.
    EXPECT_EQ(data->Model().HeaderIntervalForm(), ui::datalist::IntervalForm::Hertz);
    EXPECT_EQ(data->Model().headerData(6, Qt::Horizontal).toString(), "Freq.");
    EXPECT_EQ(data->Model().SortHeader(), "PGN");
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Properties", "Log"));
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Network View", "Hardware Config"));
    Doc().CancelQueue();
    Doc().OpenPort(0);
    DeleteLater();
}

// A port that closes and opens again (a rate change) takes the family tabs away until the
// gateway's report; each column then shows in front the tab the user had there, once it is there
// again, unless the user chose another tab in the meantime. Bringing it back brings nothing else
// forward.
TEST_F(ConnFrame, TheTabsTheUserHadInFrontComeBackInFrontWhenTheyAreThereAgain)
{
    struct Click {
        Column column;
        const char* label;
    };
    const struct {
        const char* name;
        std::vector<Click> before;      // the user's clicks on the tabs while the port is open
        std::vector<Click> meanwhile;   // and while the family tabs are gone
        std::vector<int32_t> reports;   // the gateway's reports after the reopen
        const char* left;
        const char* right;
    } cases[] = {
        {"Network View and Properties",
         {{Column::Left, "Network View"}, {Column::Right, "Properties"}}, {}, {kFamily2Model},
         "Network View", "Properties"},
        {"Hardware Config, then Details on the right",
         {{Column::Left, "Hardware Config"}, {Column::Right, "Details"}}, {}, {kFamily2Model},
         "Hardware Config", "Details"},
        {"Hardware Config of an NMEA 0183 gateway", {{Column::Left, "Hardware Config"}}, {}, {kFamily1Model},
         "Hardware Config", "Log"},
        {"tabs an NMEA 0183 gateway has not, back with an NMEA 2000 one",
         {{Column::Left, "Network View"}, {Column::Right, "Properties"}}, {}, {kFamily1Model, kFamily2Model},
         "Network View", "Properties"},
        {"the user chooses other tabs meanwhile",
         {{Column::Left, "Network View"}, {Column::Right, "Properties"}},
         {{Column::Left, "Data View"}, {Column::Right, "Details"}}, {kFamily2Model},
         "Data View", "Details"},
    };
    frame->show();
    // Clicks the labelled tab on the tab bar as a user would, and checks that it came to the
    // front.
    const auto click = [this](const Click& c) {
        CTabbedView& pane = frame->Pane(c.column);
        const int index = static_cast<int>(pane.TabLabels().indexOf(c.label));
        ASSERT_GE(index, 0) << c.label;
        QTest::mouseClick(pane.tabBar(), Qt::LeftButton, {}, pane.tabBar()->tabRect(index).center());
        ASSERT_EQ(pane.currentIndex(), index) << c.label;
    };
    const auto front = [this](Column column) {
        const CTabbedView& pane = frame->Pane(column);
        return pane.tabText(pane.currentIndex()).toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc().OpenPort(7);
        Report(kFamily2Model);
        // Each case starts from family 2 with the first tab in front in each column.
        frame->Pane(Column::Left).setCurrentIndex(0);
        frame->Pane(Column::Right).setCurrentIndex(0);
        for (const Click& before : c.before)
            click(before);

        // Alternates between two rates, so the new rate always differs from the current one and
        // the port closes and opens again.
        Doc().SetBaudRate(Doc().Baud() == 38400 ? 115200 : 38400);
        // The port is open again, but the family tabs stay away until a report comes.
        ASSERT_TRUE(Doc().IsPortOpen());
        for (const Click& meanwhile : c.meanwhile)
            click(meanwhile);
        for (int32_t model : c.reports)
            Report(model);
        EXPECT_EQ(front(Column::Left), c.left);
        EXPECT_EQ(front(Column::Right), c.right);
        Doc().CancelQueue();
        Doc().OpenPort(0);
        DeleteLater();
    }
}

TEST_F(ConnFrame, ARemovedViewStopsHearingEventsAtOnceAndIsDeletedOnlyLater)
{
    // The QPointer becomes null once the view is deleted, which lets the test see when that
    // happens.
    QPointer<CConnView> network = frame->FindView(ViewKind::Network);
    Doc().OpenPort(7);
    Doc().OpenPort(0);
    ASSERT_FALSE(network.isNull());
    // The close detaches the view from the document's events at once, though the object still
    // exists.
    EXPECT_TRUE(network->IsDetached());
    const std::vector<CConnView*> views = frame->Views();
    EXPECT_EQ(std::count(views.begin(), views.end(), network.data()), 0);
    DeleteLater();
    EXPECT_TRUE(network.isNull());
}

TEST_F(ConnFrame, ChoosingHardwareConfigBringsTheLogToTheFront)
{
    CTabbedView& right = frame->Pane(Column::Right);
    right.setCurrentIndex(0);
    frame->Pane(Column::Left).setCurrentWidget(frame->FindView(ViewKind::HardwareConfig));
    EXPECT_EQ(right.currentWidget(), frame->FindView(ViewKind::CommandLog));
    // Choosing a left tab other than Hardware Config leaves Details, index 0, in front on the
    // right.
    right.setCurrentIndex(0);
    frame->Pane(Column::Left).setCurrentWidget(frame->FindView(ViewKind::Network));
    EXPECT_EQ(right.currentWidget(), frame->FindView(ViewKind::Details));
}

TEST_F(ConnFrame, AClickInTheNetworkViewBringsThePropertiesOfItsDeviceToTheFront)
{
    CTabbedView& right = frame->Pane(Column::Right);
    right.setCurrentIndex(0);
    sCANName name{};
    name.uniqueNumber = 2;
    name.industryGroup = 4;
    // An address claim from address 35 gives the bus a device there, and so a row in the network
    // view.
    ui_test::Link(Doc()).m_bus.ProcessAddressClaim(35, name);
    auto* network = dynamic_cast<CNetworkView*>(frame->FindView(ViewKind::Network));
    ASSERT_NE(network, nullptr);
    // Clicking that row shows the device's properties and brings that view forward.
    network->OnClick(network->Model().RowOf(35));
    auto* properties = dynamic_cast<CNodePropView*>(frame->FindView(ViewKind::NodeProperties));
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(right.currentWidget(), properties);
    EXPECT_EQ(properties->NodeAddress(), 35);
}

TEST_F(ConnFrame, TheFirstShowPutsTheSplitAtSixTenthsOfTheClient)
{
    // The frame's width minus its central widget's width is its border, so this makes the client
    // 1000 wide.
    frame->resize(1000 + (frame->width() - frame->widget()->width()), 400);
    frame->show();
    QApplication::processEvents();
    const int client = frame->Splitter().width();
    // Six tenths of the splitter's width, rounded down.
    EXPECT_EQ(frame->SplitWidth(), client * 6 / 10);
    frame->RestoreSplit(30);
    EXPECT_EQ(frame->SplitWidth(), 0);  // below the minimum: hidden
}

TEST_F(ConnFrame, RefreshGoesToTheLeftColumnsActiveViewOnly)
{
    auto* left = new SpyView(ViewKind::Data, Doc());
    auto* right = new SpyView(ViewKind::Details, Doc());
    frame->Pane(Column::Left).addTab(left, "spy");
    frame->Pane(Column::Right).addTab(right, "spy");
    frame->Pane(Column::Right).setCurrentWidget(right);
    frame->Pane(Column::Left).setCurrentWidget(left);
    // Only the left column's current view refreshes; the right column's current view is skipped.
    frame->OnViewRefresh();
    EXPECT_EQ(left->refreshes, 1);
    EXPECT_EQ(right->refreshes, 0);
    // Once the spy is no longer current on the left, a refresh reaches another view and the count
    // stays at 1.
    frame->Pane(Column::Left).setCurrentIndex(0);
    frame->OnViewRefresh();
    EXPECT_EQ(left->refreshes, 1);
}

TEST_F(ConnFrame, AViewWhoseOwnHandlerClosesThePortOutlivesThatHandlerAndGoesLater)
{
    Doc().OpenPort(7);
    auto* spy = new SpyView(ViewKind::HardwareConfig, Doc());
    frame->Pane(Column::Left).addTab(spy, "spy");
    // The spy is added by hand, so its listener is also set up by hand.
    spy->OnInitialUpdate();
    QPointer<SpyView> watched = spy;
    // The baud change closes the port, and the close removes every Hardware Config tab, this one
    // included, while its handler runs.
    Doc().Events().PortBaudReceived.Fire(9600);
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(watched->handled);
    EXPECT_TRUE(watched->IsDetached());
    EXPECT_EQ(watched->detaches, 1);
    EXPECT_EQ(frame->Pane(Column::Left).indexOf(spy), -1);
    // The handler's rate took effect, and the port opened again at that rate.
    EXPECT_EQ(Doc().Baud(), 9600);
    EXPECT_TRUE(Doc().IsPortOpen());
    DeleteLater();
    EXPECT_TRUE(watched.isNull());
}

TEST(SplitSizer, FirstShowRestoreAndTheProportionOfTheLastSizeMoveStart)
{
    ui::SplitSizer sizer;
    EXPECT_EQ(sizer.OnSize(1000), std::nullopt);  // not shown yet
    sizer.OnFirstShow();
    // The first size after the first show gets six tenths: 600 of 1000.
    EXPECT_EQ(sizer.OnSize(1000), 600);
    EXPECT_EQ(sizer.OnSize(1200), std::nullopt);  // no size-move yet: the split stays
    sizer.OnSizeMoveStart(600, 1000);
    // The start's proportion, 600 of 1000, applied to 1500 gives 900.
    EXPECT_EQ(sizer.OnSize(1500), 900);
    EXPECT_EQ(sizer.OnSize(1600), 960);  // still the proportion of the start, not of the last size
    sizer.OnRestore(333);
    // A restored width is returned unchanged at the next size.
    EXPECT_EQ(sizer.OnSize(1600), 333);

    ui::SplitSizer narrow;
    narrow.OnFirstShow();
    // 83 × 6 / 10 = 49.8, truncated to 49.
    EXPECT_EQ(narrow.OnSize(83), 49);
}

TEST(SplitterSizes, HidesTheLeftColumnBelowFiftyAndLeavesTheHandleItsWidth)
{
    struct Case {
        int left, total, handle;
        std::pair<int, int> sizes;
    };
    // Each case reads left, total, handle, then the sizes. The right column gets total − left −
    // handle, so 1000 − 600 − 4 = 396. A left below 50 is hidden and the right takes the whole 83.
    // A left beyond the room is cut to 500 − 4 = 496.
    for (const Case& c : {Case{600, 1000, 4, {600, 396}}, Case{49, 83, 4, {0, 83}}, Case{50, 84, 4, {50, 30}},
                          Case{0, 500, 4, {0, 500}}, Case{900, 500, 4, {496, 0}}})
        EXPECT_EQ(ui::SplitterSizes(c.left, c.total, c.handle), c.sizes) << c.left << " of " << c.total;
}

TEST(SplitSizer, ARestoredWidthWaitsForAClientThatHoldsItThenKeepsItsProportion)
{
    const struct {
        const char* name;
        int restored;
        std::vector<int> clients;
        std::vector<std::optional<int>> lefts;
    } cases[] = {
        {"held in its first client", 600, {1000, 500, 2000}, {600, 300, 1200}},
        {"first laid out too narrow, then maximised", 900, {700, 1500, 750}, {900, 900, 450}},
        {"never held: the saved width each time", 900, {700, 800, 900}, {900, 900, 900}},
        {"hidden", 30, {700, 1400}, {30, 60}},
    };
    for (const auto& c : cases) {
        ui::SplitSizer sizer;
        sizer.SetMinimums(120, 130);  // the right column's least width and the bar's
        // A width counts as held when it plus the right column's least width, 130, fits the
        // client. 600 + 130 ≤ 1000, so the proportion 0.6 gives 300 at 500 and 1200 at 2000. 900
        // fits neither 700 nor 800, so it comes back as saved until 1500; after that, 900/1500 of
        // 750 is 450. 30 in 700 doubles to 60 at 1400.
        sizer.OnRestore(c.restored);
        std::vector<std::optional<int>> lefts;
        for (int client : c.clients)
            lefts.push_back(sizer.OnSize(client));
        EXPECT_EQ(lefts, c.lefts) << c.name;
    }
}

TEST(SplitSizer, ARestoredWidthWithItsClientKeepsItsProportionAndIsExactInAClientOfThatWidth)
{
    const struct {
        const char* name;
        int restored, savedIn;
        std::vector<int> clients;
        std::vector<std::optional<int>> lefts;
    } cases[] = {
        {"laid out normal first, then maximised", 562, 1916, {1800, 1916}, {527, 562}},
        {"in a client too narrow to hold it", 900, 1500, {700, 1500, 750}, {420, 900, 450}},
        {"hidden", 30, 1000, {1000, 2000}, {30, 60}},
    };
    for (const auto& c : cases) {
        ui::SplitSizer sizer;
        sizer.SetMinimums(120, 130);
        // Saved with its client, the proportion applies from the first size: 1800 × 562 / 1916 =
        // 527.97, giving 527, and 700 × 900 / 1500 = 420, even though 900 would not fit in 700.
        sizer.OnRestore(c.restored, c.savedIn);
        std::vector<std::optional<int>> lefts;
        for (int client : c.clients)
            lefts.push_back(sizer.OnSize(client));
        EXPECT_EQ(lefts, c.lefts) << c.name;
    }

    // Restored before the frame is first shown: the first show does not put it at six tenths.
    ui::SplitSizer early;
    early.OnRestore(300, 1000);
    early.OnFirstShow();
    // 300 of 1000, applied to 500.
    EXPECT_EQ(early.OnSize(500), 150);
}

TEST(SplitterSizes, NeitherShownColumnGoesBelowItsLeastWidthWhereBothFit)
{
    struct Case {
        int left, total, handle, minLeft, minRight;
        std::pair<int, int> sizes;
    };
    // With least widths of 120 and 130: 900 leaves the right its 130, so the left is 1000 − 4 −
    // 130 = 866; 60 rises to 120; 49 is still hidden. Where 120 + 130 + 4 = 254 exceeds 200, the
    // left keeps 120 and the right gets 76. At 100 the left is cut to 96 and the right gets 0.
    for (const Case& c : {Case{600, 1000, 4, 120, 130, {600, 396}}, Case{900, 1000, 4, 120, 130, {866, 130}},
                          Case{60, 1000, 4, 120, 130, {120, 876}}, Case{49, 1000, 4, 120, 130, {0, 1000}},
                          Case{2000, 200, 4, 120, 130, {120, 76}}, Case{2000, 100, 4, 120, 130, {96, 0}}})
        EXPECT_EQ(ui::SplitterSizes(c.left, c.total, c.handle, c.minLeft, c.minRight), c.sizes)
            << c.left << " of " << c.total;
}

class MainFrame : public ui_test::AppFixture {
protected:
    MainFrame() { MakeApp(); }
};

// The main window over the polling port watch, with a ports folder of the test's own.
class MainFramePortWatch : public ui_test::AppFixture {
protected:
    MainFramePortWatch()
    {
        // The two environment variables send the ports scan and the configuration into the test's
        // own folder.
        const std::string root = folder.path().toStdString();
        std::filesystem::create_directories(m_ports);
        m_environment.Set("KEELSIGHT_PORTS_DIR", m_ports);
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
    }
    // The application stops the watch it was given.
    ~MainFramePortWatch() override { app.reset(); }

    // A ports-folder entry that is not a link is its own device.
    void Plug(int port) const { std::ofstream(m_ports + "/COM" + std::to_string(port)) << ""; }

    // Given to the app through MakeApp in the test.
    platform::PollingPortWatch watch{SerialRoots()};

private:
    std::string m_ports = folder.path().toStdString() + "/ports";
    testing_support::ScopedEnvironment m_environment;
};

// The port list scans as the program starts; a port that comes after that scan and before the port
// watch starts is listed at the watch's first look.
TEST_F(MainFramePortWatch, APortThatComesAfterTheStartsScanIsListedAtTheWatchsFirstLook)
{
    MakeApp(nullptr, &watch);
    // Plugged after the app is made, when the port list has scanned, and before InitInstance
    // starts the watch.
    Plug(9);
    ASSERT_TRUE(app->InitInstance());
    QComboBox& box = *app->MainFrame()->m_wndCommsBar->m_cbPort;
    EXPECT_LT(box.findData(9), 0);
    // One default period on the test's UI-thread clock makes the watch take its first look.
    uiThread.Advance(platform::PollingPortWatch::kDefaultPeriodMs);
    EXPECT_GE(box.findData(9), 0);
    EXPECT_TRUE(app->m_portList.HasPort(9));
}

TEST_F(MainFrame, StartsWithOneMaximisedConnectionWhoseTitleTheMainWindowShows)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    EXPECT_TRUE(app->m_connFrames[0]->isMaximized());
    EXPECT_EQ(app->m_connFrames[0]->windowTitle(), "NMEA Connection");
    EXPECT_EQ(main.ActiveDocument(), &app->m_connFrames[0]->GetDocument());
    // The main title changes only once the pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), "Keelsight - [NMEA Connection]");
    EXPECT_EQ(app->m_desiredOperatingMode, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
}

TEST_F(MainFrame, TheMainTitleNamesTheActiveConnectionWhileItsWindowIsMaximised)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    CNMEAConnFrame* first = app->m_connFrames[0];
    const auto title = [&] {
        QApplication::processEvents();
        return main.windowTitle();
    };
    ASSERT_EQ(title(), "Keelsight - [NMEA Connection]");

    first->GetDocument().SetTitle(QStringLiteral("USB device has been unplugged"));
    EXPECT_EQ(title(), "Keelsight - [USB device has been unplugged]") << "an unplug is seen";

    // While the connection is not maximised, its title stays on its own title bar.
    first->showNormal();
    EXPECT_EQ(title(), "Keelsight") << "the connection's own title bar shows it";
    first->showMaximized();
    EXPECT_EQ(title(), "Keelsight - [USB device has been unplugged]");

    CNMEAConnFrame* second = app->OnFileNewConnection();
    ASSERT_NE(second, nullptr);
    second->showMaximized();
    EXPECT_EQ(title(), "Keelsight - [NMEA Connection]") << "the active connection's";
    main.MdiArea().setActiveSubWindow(first);
    EXPECT_EQ(title(), "Keelsight - [USB device has been unplugged]");

    delete second;
    delete first;
    EXPECT_EQ(title(), "Keelsight") << "no connection";
}

TEST_F(MainFrame, TheTransferItemsFollowTheDesiredModeWithoutAConnectionAndTheGatewayWithOne)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    QAction* normal = main.Action(ui::ID_TRANSFER_NORMAL);
    QAction* receiveAll = main.Action(ui::ID_TRANSFER_RECEIVE_ALL);
    main.UpdateCommandUI();
    EXPECT_FALSE(normal->isEnabled());  // a connection whose gateway is not known yet
    EXPECT_FALSE(receiveAll->isChecked());
    CNMEAConnDoc& doc = *main.ActiveDocument();
    // Once the device reports a family-2 model in normal mode, the items follow the gateway.
    ui_test::Link(doc).m_device.m_modelId = kFamily2Model;
    ui_test::Link(doc).m_device.m_operatingMode = OPERATING_MODE_TRANSFER_NORMAL;
    main.UpdateCommandUI();
    EXPECT_TRUE(normal->isEnabled());
    EXPECT_TRUE(normal->isChecked());

    const auto preferencesTitle = [&] {
        for (QMenu* menu : main.findChildren<QMenu*>())
            if (menu->title().contains("Preferences"))
                return menu->title();
        return QString();
    };
    EXPECT_EQ(preferencesTitle(), "Preferences...");

    // With no connection, the menu title gains its & accelerator and the transfer items follow the
    // app's desired mode.
    delete app->m_connFrames[0];
    main.UpdateCommandUI();
    EXPECT_EQ(preferencesTitle(), "&Preferences...");
    EXPECT_TRUE(receiveAll->isEnabled());
    EXPECT_TRUE(receiveAll->isChecked());
    // With no connection, the command changes the desired mode itself.
    EXPECT_TRUE(main.OnCommand(ui::ID_TRANSFER_NORMAL));
    main.UpdateCommandUI();
    EXPECT_EQ(app->m_desiredOperatingMode, OPERATING_MODE_TRANSFER_NORMAL);
    EXPECT_TRUE(normal->isChecked());
    EXPECT_FALSE(receiveAll->isChecked());
}

TEST_F(MainFrame, ANewConnectionThatCannotOpenSaysWhyAndTheWindowStaysUsable)
{
    // A negative decodeCallbackResult makes the first connection fail to open; its message,
    // answered Ok, must name the library file.
    ui_test::FakeLibrary().decodeCallbackResult = -1896;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_TRUE(app->m_connFrames.empty());
    ASSERT_EQ(prompts.MessageTexts().size(), 1u);
    EXPECT_TRUE(prompts.MessageTexts()[0].contains("libZelvaneComms.so")) << prompts.MessageTexts()[0].toStdString();
    // With the result back to success, the command opens a new connection, so the window stays
    // usable.
    ui_test::FakeLibrary().decodeCallbackResult = 0;
    EXPECT_TRUE(app->MainFrame()->OnCommand(ui::ID_FILE_NEW_CONNECTION));
    EXPECT_EQ(app->m_connFrames.size(), 1u);
}

TEST_F(MainFrame, FileOpenTitlesANewConnectionWithTheFileNameAndReadsNothing)
{
    ASSERT_TRUE(app->InitInstance());
    // The file does not exist; the new connection takes only its name as its title.
    prompts.AnswerFileToOpen(folder.path() + "/harbour.log");
    app->MainFrame()->OnCommand(ui::ID_FILE_OPEN);
    ASSERT_EQ(app->m_connFrames.size(), 2u);
    EXPECT_EQ(app->MainFrame()->ActiveDocument()->GetTitle(), "harbour.log");
    EXPECT_EQ(app->m_connFrames[1]->windowTitle(), "harbour.log");
}

TEST_F(MainFrame, OnlyTheActiveConnectionFeedsTheBusLoadAndTheOldOneLetsGoFirst)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    CNMEAConnFrame* first = app->m_connFrames[0];
    CNMEAConnFrame* second = app->OnFileNewConnection();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main.ActiveFrame(), second);
    // Only the active connection's document has a listener on the bus-load event.
    EXPECT_EQ(first->GetDocument().Events().BusLoadReceived.ConnectionCount(), 0u);
    EXPECT_EQ(second->GetDocument().Events().BusLoadReceived.ConnectionCount(), 1u);
    main.MdiArea().setActiveSubWindow(first);
    EXPECT_EQ(main.ActiveFrame(), first);
    EXPECT_EQ(first->GetDocument().Events().BusLoadReceived.ConnectionCount(), 1u);
    EXPECT_EQ(second->GetDocument().Events().BusLoadReceived.ConnectionCount(), 0u);
    // close() only posts the deletion; sending the deferred deletes removes the frame from the
    // app's list and makes the second frame active and listening again.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->m_connFrames, std::vector<CNMEAConnFrame*>{second});
    EXPECT_EQ(main.ActiveFrame(), second);
    EXPECT_EQ(second->GetDocument().Events().BusLoadReceived.ConnectionCount(), 1u);
}

TEST_F(MainFrame, ChoosingTheLogDirectoryStartsAtTheDocumentsFolderAndACancelKeepsIt)
{
    app->m_logDirectory.clear();
    // A cancel while there is no log folder still sets the folder to the documents folder, and the
    // next chooser starts there.
    prompts.AnswerFolder(std::nullopt);
    app->OnChooseLogDirectory();
    EXPECT_EQ(app->m_logDirectory, folder.path().toStdString() + "/Documents");
    prompts.AnswerFolder(folder.path() + "/logs");
    app->OnChooseLogDirectory();
    EXPECT_EQ(app->m_logDirectory, folder.path().toStdString() + "/logs");
    ASSERT_EQ(prompts.AllShown().size(), 2u);
    EXPECT_EQ(prompts.AllShown()[1].text, folder.path() + "/Documents");
}

// With no documents folder to start from (HOME names no absolute folder), the chooser opens all the
// same, at the root: a cancel leaves no log folder, a choice makes one.
TEST_F(MainFrame, ChoosingTheLogDirectoryWithNoDocumentsFolderStartsAtTheRootAndAChoiceIsTaken)
{
    ASSERT_TRUE(app->InitInstance());
    // Clears the documents-folder override; with HOME unset there is then no folder to derive one
    // from.
    platform::SetDocumentsFolderForTesting(std::nullopt);
    testing_support::ScopedEnvironment environment;
    environment.Unset("HOME");
    app->m_logDirectory.clear();
    prompts.AnswerFolder(std::nullopt);
    app->MainFrame()->OnCommand(ui::ID_CHOOSE_LOG_DIRECTORY);
    EXPECT_EQ(app->m_logDirectory, "");
    prompts.AnswerFolder(folder.path() + "/logs");
    app->MainFrame()->OnCommand(ui::ID_CHOOSE_LOG_DIRECTORY);
    EXPECT_EQ(app->m_logDirectory, folder.path().toStdString() + "/logs");
    ASSERT_EQ(prompts.AllShown().size(), 2u);
    for (const ui_test::ScriptedPrompts::Shown& shown : prompts.AllShown()) {
        EXPECT_EQ(shown.kind, ui_test::ScriptedPrompts::Kind::Folder);
        EXPECT_EQ(shown.text, "/");
    }
}

TEST_F(MainFrame, ARestoredDesiredModeOtherThanOneOrTwoBecomesTwo)
{
    // Stored 1 and 2 map to their own modes; every other value shown, 0, 3, -1 and 7, becomes
    // receive all.
    for (const auto& [stored, desired] : std::vector<std::pair<int32_t, OperatingMode_e>>{
             {1, OPERATING_MODE_TRANSFER_NORMAL}, {2, OPERATING_MODE_TRANSFER_RECEIVE_ALL},
             {0, OPERATING_MODE_TRANSFER_RECEIVE_ALL}, {3, OPERATING_MODE_TRANSFER_RECEIVE_ALL},
             {-1, OPERATING_MODE_TRANSFER_RECEIVE_ALL}, {7, OPERATING_MODE_TRANSFER_RECEIVE_ALL}}) {
        app->RestoreDesiredOperatingMode(stored);
        EXPECT_EQ(app->m_desiredOperatingMode, desired) << stored;
    }
}

TEST_F(MainFrame, TileHorizontallyStacksTheConnectionsAndTileVerticallyPutsThemSideBySide)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    main.resize(900, 700);
    ASSERT_NE(app->OnFileNewConnection(), nullptr);
    QApplication::processEvents();
    const QRect area = main.MdiArea().viewport()->rect();
    CNMEAConnFrame* first = app->m_connFrames[0];
    CNMEAConnFrame* second = app->m_connFrames[1];

    main.OnCommand(ui::ID_WINDOW_TILE_HORZ);
    // Horizontal tiling splits the viewport's height in two, the first frame on top; vertical
    // tiling splits its width, the first frame on the left.
    EXPECT_EQ(first->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(second->geometry(), QRect(0, area.height() / 2, area.width(), area.height() / 2));
    main.OnCommand(ui::ID_WINDOW_TILE_VERT);
    EXPECT_EQ(first->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(second->geometry(), QRect(area.width() / 2, 0, area.width() / 2, area.height()));
}

TEST_F(MainFrame, NextPaneMovesTheFocusToTheOtherColumn)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    CNMEAConnFrame* frame = main.ActiveFrame();
    frame->Pane(Column::Left).currentWidget()->setFocus();
    main.OnCommand(ui::ID_NEXT_PANE);
    EXPECT_TRUE(frame->Pane(Column::Right).isAncestorOf(main.focusWidget()));
    main.OnCommand(ui::ID_PREV_PANE);
    EXPECT_TRUE(frame->Pane(Column::Left).isAncestorOf(main.focusWidget()));
}

TEST_F(MainFrame, ExitClosesEveryConnectionWithItsPort)
{
    ASSERT_TRUE(app->InitInstance());
    app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
    app->MainFrame()->ActiveDocument()->OpenPort(7);
    ASSERT_TRUE(app->MainFrame()->ActiveDocument()->IsPortOpen());
    int closes = 0;
    // Counts PortClosed events, so the exit can be shown to close the port exactly once.
    boost::function<int()> onClosed = [&] { return ++closes; };
    app->MainFrame()->ActiveDocument()->Events().PortClosed.Connect(&onClosed);
    ui::LastWishAnswer no;
    no.remember = false;
    // The last-wish prompt is answered in advance, so the exit runs through without stopping.
    prompts.AnswerLastWish(no);
    app->MainFrame()->OnCommand(ui::ID_APP_EXIT);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(app->m_connFrames.empty());
}

// The log folder stops taking files while the program runs: at exit the command log's rows go to
// the documents folder, and the message says so rather than that they stay in the list.
TEST_F(MainFrame, ExitPutsTheCommandLogRowsTheLogFolderRefusesInTheDocumentsFolderAndSaysSo)
{
    // A fixed clock makes the log file's time stamp, and so its name, known in advance.
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 13, 5, 9, 0}; });
    ASSERT_TRUE(app->InitInstance());
    const std::string logs = folder.path().toStdString() + "/logs";
    const std::string documents = folder.path().toStdString() + "/Documents";
    QDir().mkpath(QString::fromStdString(logs));
    app->m_logDirectory = logs;
    app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
    CNMEAConnDoc& document = *app->MainFrame()->ActiveDocument();
    document.OpenPort(7);
    app->MainFrame()->OnCommand(ui::ID_FILE_LOG_CONNECTION_DATA);
    ASSERT_TRUE(document.IsLogging());
    // Replacing the log folder with a plain file makes writing there fail with "Not a directory".
    QDir(QString::fromStdString(logs)).removeRecursively();
    std::ofstream(logs) << "";

    prompts.AnswerLastWish(ui::LastWishAnswer{});
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    app->MainFrame()->OnCommand(ui::ID_APP_EXIT);
    // The name joins the port name, the description shortened as shown, and the fixed time stamp.
    const std::string name = "/COM7 Simulated gate_20261212_130509.txt";
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts().back().toStdString(),
              "The command log " + logs + name + " cannot be written: Not a directory. Its rows are in " + documents +
                  name + " instead.");
    std::ifstream written(documents + name, std::ios::binary);
    const std::string rows{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    // The cancelled operating-mode update is among the rows written.
    EXPECT_NE(rows.find("Update Operating Mode  Cancelled"), std::string::npos) << rows;
    EXPECT_TRUE(app->m_connFrames.empty());
}

}  // namespace
