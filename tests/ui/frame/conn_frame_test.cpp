#include "tests/ui/support/app_fixture.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/split_sizer.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/conn_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QSplitter>

using testing::ElementsAre;
using ui::Column;
using ui::ViewKind;

namespace {

constexpr int32_t kFamily2Model = 14;
constexpr int32_t kFamily1Model = 7;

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
    void Report(int32_t modelId)
    {
        Doc().m_device.m_modelId = modelId;
        Doc().m_device.OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    }
    static void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CNMEAConnFrame* frame;
};

TEST_F(ConnFrame, SixTabsFromCreationEachViewFoundByKindInTheDocument)
{
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Properties", "Log"));
    for (ViewKind kind : ui::kAllViewKinds) {
        CConnView* view = Doc().FindView(kind);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(frame->Pane(ui::ColumnOf(kind)).indexOf(view) >= 0, true);
    }
    EXPECT_EQ(Doc().Views().size(), 6u);
    EXPECT_EQ(app->m_connFrames, std::vector<CNMEAConnFrame*>{frame});
}

TEST_F(ConnFrame, TheFamilyTabsGoWithThePortAndComeBackAtTheEndForTheReportedFamily)
{
    Doc().OpenPort(7);
    Doc().OpenPort(0);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Log"));
    EXPECT_EQ(Doc().FindView(ViewKind::Network), nullptr);

    Report(kFamily2Model);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Log", "Properties"));
    Report(kFamily2Model);
    EXPECT_EQ(Doc().Views().size(), 6u);

    Report(kFamily1Model);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Hardware Config"));
    EXPECT_THAT(Labels(Column::Right), ElementsAre("Details", "Log"));
    Report(0);
    EXPECT_THAT(Labels(Column::Left), ElementsAre("Data View", "Hardware Config"));
    DeleteLater();
}

TEST_F(ConnFrame, ARemovedViewStopsHearingEventsAtOnceAndIsDeletedOnlyLater)
{
    QPointer<CConnView> network = Doc().FindView(ViewKind::Network);
    Doc().OpenPort(7);
    Doc().OpenPort(0);
    ASSERT_FALSE(network.isNull());
    EXPECT_TRUE(network->IsDetached());
    EXPECT_EQ(std::count(Doc().Views().begin(), Doc().Views().end(), network.data()), 0);
    DeleteLater();
    EXPECT_TRUE(network.isNull());
}

TEST_F(ConnFrame, ChoosingHardwareConfigBringsTheLogToTheFront)
{
    CTabbedView& right = frame->Pane(Column::Right);
    right.setCurrentIndex(0);
    frame->Pane(Column::Left).setCurrentWidget(Doc().FindView(ViewKind::HardwareConfig));
    EXPECT_EQ(right.currentWidget(), Doc().FindView(ViewKind::CommandLog));
    right.setCurrentIndex(0);
    frame->Pane(Column::Left).setCurrentWidget(Doc().FindView(ViewKind::Network));
    EXPECT_EQ(right.currentWidget(), Doc().FindView(ViewKind::Details));
}

TEST_F(ConnFrame, TheFirstShowPutsTheSplitAtSixTenthsOfTheClient)
{
    frame->resize(1000 + (frame->width() - frame->widget()->width()), 400);
    frame->show();
    QApplication::processEvents();
    const int client = frame->Splitter().width();
    EXPECT_EQ(frame->SplitWidth(), client * 6 / 10);
    frame->RestoreSplit(30);
    EXPECT_EQ(frame->SplitWidth(), 0);  // below the minimum: hidden
}

TEST(SplitSizer, FirstShowRestoreAndTheProportionOfTheLastSizeMoveStart)
{
    ui::SplitSizer sizer;
    EXPECT_EQ(sizer.OnSize(1000), std::nullopt);  // not shown yet
    sizer.OnFirstShow();
    EXPECT_EQ(sizer.OnSize(1000), 600);
    EXPECT_EQ(sizer.OnSize(1200), std::nullopt);  // no size-move yet: the split stays
    sizer.OnSizeMoveStart(600, 1000);
    EXPECT_EQ(sizer.OnSize(1500), 900);
    EXPECT_EQ(sizer.OnSize(1600), 960);  // still the proportion of the start, not of the last size
    sizer.OnRestore(333);
    EXPECT_EQ(sizer.OnSize(1600), 333);

    ui::SplitSizer narrow;
    narrow.OnFirstShow();
    EXPECT_EQ(narrow.OnSize(83), 49);
}

TEST(SplitterSizes, HidesTheLeftColumnBelowFiftyAndLeavesTheHandleItsWidth)
{
    struct Case {
        int left, total, handle;
        std::pair<int, int> sizes;
    };
    for (const Case& c : {Case{600, 1000, 4, {600, 396}}, Case{49, 83, 4, {0, 83}}, Case{50, 84, 4, {50, 30}},
                          Case{0, 500, 4, {0, 500}}, Case{900, 500, 4, {496, 0}}})
        EXPECT_EQ(ui::SplitterSizes(c.left, c.total, c.handle), c.sizes) << c.left << " of " << c.total;
}

class MainFrame : public ui_test::AppFixture {
protected:
    MainFrame() { MakeApp(); }
};

TEST_F(MainFrame, StartsWithOneMaximisedConnectionAndKeepsItsOwnTitle)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    EXPECT_TRUE(app->m_connFrames[0]->isMaximized());
    EXPECT_EQ(app->m_connFrames[0]->windowTitle(), "NMEA Connection");
    EXPECT_EQ(main.ActiveDocument(), &app->m_connFrames[0]->GetDocument());
    QApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), "Keelsight");
    EXPECT_EQ(app->m_desiredOperatingMode, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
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
    doc.m_device.m_modelId = kFamily2Model;
    doc.m_device.m_operatingMode = OPERATING_MODE_TRANSFER_NORMAL;
    main.UpdateCommandUI();
    EXPECT_TRUE(normal->isEnabled());
    EXPECT_TRUE(normal->isChecked());

    delete app->m_connFrames[0];
    main.UpdateCommandUI();
    EXPECT_TRUE(receiveAll->isEnabled());
    EXPECT_TRUE(receiveAll->isChecked());
    EXPECT_TRUE(main.OnCommand(ui::ID_TRANSFER_NORMAL));
    main.UpdateCommandUI();
    EXPECT_EQ(app->m_desiredOperatingMode, OPERATING_MODE_TRANSFER_NORMAL);
    EXPECT_TRUE(normal->isChecked());
    EXPECT_FALSE(receiveAll->isChecked());
}

TEST_F(MainFrame, ANewConnectionThatCannotOpenSaysWhyAndTheWindowStaysUsable)
{
    ui_test::FakeLibrary().decodeCallbackResult = -1896;
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_TRUE(app->m_connFrames.empty());
    ASSERT_EQ(prompts.MessageTexts().size(), 1u);
    EXPECT_TRUE(prompts.MessageTexts()[0].contains("libZelvaneComms.so")) << prompts.MessageTexts()[0].toStdString();
    ui_test::FakeLibrary().decodeCallbackResult = 0;
    EXPECT_TRUE(app->MainFrame()->OnCommand(ui::ID_FILE_NEW_CONNECTION));
    EXPECT_EQ(app->m_connFrames.size(), 1u);
}

TEST_F(MainFrame, FileOpenTitlesANewConnectionWithTheFileNameAndReadsNothing)
{
    ASSERT_TRUE(app->InitInstance());
    prompts.AnswerFileToOpen(folder.path() + "/harbour.log");
    app->MainFrame()->OnCommand(ui::ID_FILE_OPEN);
    ASSERT_EQ(app->m_connFrames.size(), 2u);
    EXPECT_EQ(app->MainFrame()->ActiveDocument()->GetTitle(), "harbour.log");
    EXPECT_EQ(app->m_connFrames[1]->windowTitle(), "harbour.log");
}

TEST_F(MainFrame, ExitClosesEveryConnectionWithItsPort)
{
    ASSERT_TRUE(app->InitInstance());
    app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
    app->MainFrame()->ActiveDocument()->OpenPort(7);
    ASSERT_TRUE(app->MainFrame()->ActiveDocument()->m_wrapper.IsOpen());
    int closes = 0;
    boost::function<int()> onClosed = [&] { return ++closes; };
    app->MainFrame()->ActiveDocument()->m_device.m_portEvents.Closed.Connect(&onClosed);
    app->MainFrame()->OnCommand(ui::ID_APP_EXIT);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(app->m_connFrames.empty());
}

}  // namespace
