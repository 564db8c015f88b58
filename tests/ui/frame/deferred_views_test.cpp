// A connection's views that no tab shows at start are built at their first need, with their tabs
// there from the start.
#include "link/commands/gateway_requests.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/conn_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/properties/node_prop_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testing::ElementsAre;
using ui::Column;
using ui::ViewKind;

namespace {

// Checks that a connection frame builds only some of its six views when it is made, yet shows
// every tab from the start, and that each way of reaching a hidden view builds the rest. Those
// ways are a query of the frame or a column, a tab brought forward, an event while the port is
// closed, and an open of the port. The fixture finds built views by walking the frame's child
// widgets rather than asking the frame, since asking would build them. Each looped case makes its
// own frame with NewFrame, so building done in one case never carries into the next.
const std::set<ViewKind> kEveryKind(ui::kAllViewKinds.begin(), ui::kAllViewKinds.end());

class DeferredViews : public ui_test::AppFixture {
protected:
    DeferredViews()
    {
        MakeApp();
        // Port 7 is listed so that the last test's OpenPort(7) names a port the application knows.
        app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        frame = NewFrame();
    }
    ~DeferredViews() override { delete frame; }

    CNMEAConnFrame* NewFrame() { return new CNMEAConnFrame(*app, CNMEAConnDoc::Create(*app, library.get())); }
    CNMEAConnDoc& Doc() { return frame->GetDocument(); }

    // The kinds of the views the frame holds, found without asking the frame (which builds them).
    static std::set<ViewKind> BuiltKinds(const CNMEAConnFrame& f)
    {
        std::set<ViewKind> kinds;
        // findChildren searches the whole widget tree under the frame, and the dynamic_cast keeps
        // only connection views, so placeholder pages in the tabs are not counted.
        for (QWidget* child : f.findChildren<QWidget*>())
            if (auto* view = dynamic_cast<CConnView*>(child))
                kinds.insert(view->Kind());
        return kinds;
    }
    // A set hides a view built twice, so this count goes with BuiltKinds: six kinds with a count
    // of 6 means each view was built exactly once.
    static std::size_t BuiltCount(const CNMEAConnFrame& f)
    {
        std::size_t count = 0;
        for (QWidget* child : f.findChildren<QWidget*>())
            count += dynamic_cast<CConnView*>(child) != nullptr ? 1 : 0;
        return count;
    }

    CNMEAConnFrame* frame;
};

TEST_F(DeferredViews, ANewFrameBuildsOnlyTheViewsInFrontAndHardwareConfigYetHasEveryTab)
{
    // Data and Details are the front tabs of the left and right columns (index 0), while Hardware
    // Config is built though its tab is behind, making three views in all.
    EXPECT_EQ(BuiltKinds(*frame), (std::set{ViewKind::Data, ViewKind::HardwareConfig, ViewKind::Details}));
    EXPECT_EQ(BuiltCount(*frame), 3u);
    EXPECT_THAT(frame->Pane(Column::Left).TabLabels(), ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_THAT(frame->Pane(Column::Right).TabLabels(), ElementsAre("Details", "Properties", "Log"));
    EXPECT_EQ(frame->Pane(Column::Left).currentIndex(), 0);
    EXPECT_EQ(frame->Pane(Column::Right).currentIndex(), 0);
}

// The columns ask for the room they asked for with every view built: the frame's first size and
// its split come from these.
TEST_F(DeferredViews, TheColumnsAskForTheSameRoomBeforeTheRestIsBuiltAsAfter)
{
    // The sizes are pushed in a fixed order (left hint, left minimum, right hint, right minimum),
    // so the two vectors compare position by position.
    std::vector<QSize> before;
    for (Column column : {Column::Left, Column::Right})
        before.insert(before.end(), {frame->Pane(column).sizeHint(), frame->Pane(column).minimumSizeHint()});
    // Views() is the call that builds the remaining views; the following assert confirms the build
    // happened before the second measurement.
    ASSERT_EQ(frame->Views().size(), 6u);
    ASSERT_EQ(BuiltKinds(*frame), kEveryKind);
    std::vector<QSize> after;
    for (Column column : {Column::Left, Column::Right})
        after.insert(after.end(), {frame->Pane(column).sizeHint(), frame->Pane(column).minimumSizeHint()});
    EXPECT_EQ(after, before);
}

// The column's tab bar, which tells the column of a change of tab first, is the one a tab widget
// makes for itself: it looks and behaves the same.
TEST_F(DeferredViews, AColumnsTabBarIsTheOneATabWidgetMakesForItself)
{
    // A plain tab widget given the same labels as the right column provides the reference tab bar
    // to compare against.
    QTabWidget plain;
    for (const QString& label : frame->Pane(Column::Right).TabLabels())
        plain.addTab(new QWidget, label);
    QTabBar& ours = *frame->Pane(Column::Right).tabBar();
    QTabBar& theirs = *plain.tabBar();
    EXPECT_EQ(ours.objectName(), theirs.objectName());
    EXPECT_EQ(ours.drawBase(), theirs.drawBase());
    EXPECT_EQ(ours.documentMode(), theirs.documentMode());
    EXPECT_EQ(ours.elideMode(), theirs.elideMode());
    EXPECT_EQ(ours.usesScrollButtons(), theirs.usesScrollButtons());
    EXPECT_EQ(ours.expanding(), theirs.expanding());
    EXPECT_EQ(ours.shape(), theirs.shape());
    EXPECT_EQ(ours.isMovable(), theirs.isMovable());
    EXPECT_EQ(ours.tabsClosable(), theirs.tabsClosable());
    EXPECT_EQ(ours.focusPolicy(), theirs.focusPolicy());
    EXPECT_EQ(ours.isHidden(), theirs.isHidden());
    EXPECT_EQ(ours.sizeHint(), theirs.sizeHint());
    EXPECT_EQ(ours.minimumSizeHint(), theirs.minimumSizeHint());
    // Both bars are resized to the same size so that their grabbed images can be compared pixel
    // for pixel.
    ours.resize(ours.sizeHint());
    theirs.resize(ours.sizeHint());
    EXPECT_EQ(ours.grab().toImage(), theirs.grab().toImage());
}

// Every query of the views builds them all, each in its own tab's place.
TEST_F(DeferredViews, AnyQueryOfTheViewsBuildsThemAllInTheirTabs)
{
    // Each entry is a different frame or column entry point, and each one alone must build all six
    // views.
    const std::vector<std::pair<const char*, std::function<void(CNMEAConnFrame&)>>> queries = {
        {"Views", [](CNMEAConnFrame& f) { f.Views(); }},
        {"FindView", [](CNMEAConnFrame& f) { f.FindView(ViewKind::CommandLog); }},
        {"FindView of a class", [](CNMEAConnFrame& f) { f.FindView<CNetworkView>(); }},
        {"a column's TabViews", [](CNMEAConnFrame& f) { f.Pane(Column::Left).TabViews(); }},
        {"a column's ActiveView", [](CNMEAConnFrame& f) { f.Pane(Column::Right).ActiveView(); }},
        {"a column's page", [](CNMEAConnFrame& f) { f.Pane(Column::Right).widget(2); }},
        {"View > Refresh", [](CNMEAConnFrame& f) { f.OnViewRefresh(); }},
    };
    for (const auto& [name, query] : queries) {
        SCOPED_TRACE(name);
        std::unique_ptr<CNMEAConnFrame> f(NewFrame());
        // Only the three front views exist before the query, so any later growth comes from the
        // query itself.
        ASSERT_EQ(BuiltCount(*f), 3u);
        query(*f);
        EXPECT_EQ(BuiltKinds(*f), kEveryKind);
        EXPECT_EQ(BuiltCount(*f), 6u);
        // Every built view must sit in its own column's tab under its own label, at the place its
        // tab already held.
        for (ViewKind kind : ui::kAllViewKinds) {
            CTabbedView& pane = f->Pane(ui::ColumnOf(kind));
            const int index = pane.indexOf(f->FindView(kind));
            ASSERT_GE(index, 0) << ui::TabLabel(kind);
            EXPECT_EQ(pane.tabText(index), ui::TabLabel(kind));
        }
        // Building the hidden views leaves the front tabs where they were.
        EXPECT_EQ(f->Pane(Column::Left).currentWidget(), f->FindView(ViewKind::Data));
        EXPECT_EQ(f->Pane(Column::Right).currentWidget(), f->FindView(ViewKind::Details));
    }
}

// However a tab whose view is not built comes to the front, the column tells of the view itself,
// once, and shows it.
TEST_F(DeferredViews, ATabBroughtForwardShowsItsViewBuiltBeforeTheColumnTellsOfIt)
{
    struct Case {
        const char* name;
        Column column;
        ViewKind kind;
        std::function<void(CNMEAConnFrame&)> bringForward;
    };
    // Clicks the middle of the tab's rectangle on the column's tab bar, the same way a user would.
    const auto click = [](CNMEAConnFrame& f, Column column, int index) {
        QTabBar* bar = f.Pane(column).tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    };
    const std::vector<Case> cases = {
        {"a click on Network View", Column::Left, ViewKind::Network,
         [&](CNMEAConnFrame& f) { click(f, Column::Left, 1); }},
        {"a click on Log", Column::Right, ViewKind::CommandLog,
         [&](CNMEAConnFrame& f) { click(f, Column::Right, 2); }},
        {"Ctrl+Tab in the right column", Column::Right, ViewKind::NodeProperties,
         [](CNMEAConnFrame& f) { QTest::keyClick(&f.Pane(Column::Right), Qt::Key_Tab, Qt::ControlModifier); }},
        {"setCurrentIndex", Column::Right, ViewKind::CommandLog,
         [](CNMEAConnFrame& f) { f.Pane(Column::Right).setCurrentIndex(2); }},
        {"Hardware Config chosen brings the Log forward", Column::Right, ViewKind::CommandLog,
         [](CNMEAConnFrame& f) { f.Pane(Column::Left).setCurrentIndex(2); }},
        {"a device opened brings Properties forward", Column::Right, ViewKind::NodeProperties,
         [](CNMEAConnFrame& f) { f.GetDocument().Selection().OpenDevice(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNMEAConnFrame> f(NewFrame());
        // The frame is shown and its events processed so that isVisible can become true; a view in
        // an unshown window never reports visible.
        f->resize(900, 500);
        f->show();
        QApplication::processEvents();
        ASSERT_EQ(BuiltKinds(*f).count(c.kind), 0u);
        CTabbedView& pane = f->Pane(c.column);
        std::vector<QWidget*> told;
        std::vector<bool> shownWhenTold;
        // The slot is connected before the tab changes and records what the column reports at the
        // moment it signals. ElementsAre then requires exactly one signal, naming the built view,
        // which must already be visible and be the page at that index.
        QObject::connect(&pane, &QTabWidget::currentChanged, &pane, [&](int index) {
            told.push_back(pane.currentWidget());
            shownWhenTold.push_back(pane.currentWidget() != nullptr && pane.currentWidget()->isVisible() &&
                                    pane.currentWidget() == pane.QTabWidget::widget(index));
        });
        // In the Hardware Config case the left column changes, and the right column is expected to
        // bring Log forward.
        c.bringForward(*f);
        CConnView* view = f->FindView(c.kind);
        ASSERT_NE(view, nullptr);
        EXPECT_THAT(told, ElementsAre(view));
        EXPECT_THAT(shownWhenTold, ElementsAre(true));
        EXPECT_EQ(pane.currentWidget(), view);
        EXPECT_TRUE(view->isVisible());
        // Bringing any one hidden tab forward builds all six views, not only the one shown.
        EXPECT_EQ(BuiltCount(*f), 6u);
    }
}

// What a hidden view follows while the port is closed reaches it as it did when every view was
// built with the frame.
TEST_F(DeferredViews, WhatComesWhileThePortIsClosedReachesTheViewsNotYetBuilt)
{
    struct Case {
        const char* name;
        std::function<void(CNMEAConnFrame&)> happen;
        std::function<void(CNMEAConnFrame&)> expect;
    };
    // Counts the rows held by the document's command log, which the Log view displays.
    const auto logRows = [](CNMEAConnFrame& f) { return f.GetDocument().CommandLog().Rows().Count(); };
    const std::vector<Case> cases = {
        {"a note goes to the Log",
         [](CNMEAConnFrame& f) { f.GetDocument().NoteAdded.Fire(QStringLiteral("The gateway keeps its mode")); },
         [&](CNMEAConnFrame& f) {
             ASSERT_EQ(logRows(f), 1u);
             EXPECT_EQ(f.GetDocument().CommandLog().Rows().Row(0).cells[LogColumnAction], "The gateway keeps its mode");
         }},
        {"a logged command writes its row in the Log",
         [](CNMEAConnFrame& f) {
             f.GetDocument().Submit(std::make_unique<COperatingMode>(), true);
             f.GetDocument().CancelQueue();
         },
         [&](CNMEAConnFrame& f) {
             EXPECT_TRUE(f.GetDocument().CommandLog().IsShown());
             EXPECT_GE(logRows(f), 1u);
         }},
        {"a device's claim is listed in the Network View",
         [](CNMEAConnFrame& f) {
             // A zero-filled name with only the unique number set is enough for a claim, and
             // address 35 must then have a row in the network model.
             sCANName name{};
             name.uniqueNumber = 2;
             ui_test::Link(f.GetDocument()).m_bus.ProcessAddressClaim(35, name);
         },
         [](CNMEAConnFrame& f) {
             auto* network = f.FindView<CNetworkView>();
             ASSERT_NE(network, nullptr);
             EXPECT_GE(network->Model().RowOf(35), 0);
         }},
        {"the first message's sender is shown in Properties",
         [](CNMEAConnFrame& f) {
             // PGN 127250 from source 50 with eight data bytes, the first message the store sees
             // in this frame.
             N2KMsg_s message = datalist_test::Message(127250, 50, {50, 1, 2, 3, 4, 5, 6, 7});
             ui_test::Link(f.GetDocument()).m_n2kStock.OnMessage(message);
         },
         [](CNMEAConnFrame& f) {
             EXPECT_TRUE(f.GetDocument().Selection().Shown().shown);
             auto* properties = f.FindView<CNodePropView>();
             ASSERT_NE(properties, nullptr);
             EXPECT_EQ(properties->NodeAddress(), 50);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNMEAConnFrame> f(NewFrame());
        ASSERT_EQ(BuiltCount(*f), 3u);
        c.happen(*f);
        // The event alone has already built the views, before any expectation looks for them.
        EXPECT_EQ(BuiltCount(*f), 6u);
        c.expect(*f);
    }
}

// The views are there before the library is asked to open the port, so they follow it from its
// first byte: even an open the library refuses finds them built.
TEST_F(DeferredViews, OpeningThePortBuildsTheViewsBeforeTheLibraryIsAsked)
{
    // The fake library refuses the open, and the queued Ok answers the message that the failed
    // open raises.
    ui_test::FakeLibrary().openResult = -1;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Doc().OpenPort(7);
    ASSERT_FALSE(Doc().IsPortOpen());
    // The port stayed closed, yet every view exists, so building happens before the library is
    // asked.
    EXPECT_EQ(BuiltKinds(*frame), kEveryKind);
}

}  // namespace
