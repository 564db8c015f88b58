// The data view in a connection frame, among the frame's real views.
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/fake_node_props.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/detail/detail_view.h"
#include "ui/views/list_helpers.h"

#include <gtest/gtest.h>

#include <QTableView>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ui::datalist::DataListModel;

using datalist_test::FakeNodeProps;

using datalist_test::Message;
using datalist_test::Sentence;

// Eight data bytes, so every single-frame message decodes.
std::vector<uint8_t> Bytes8(uint8_t seed) { return {seed, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}; }
// The application, for the frames the tests make.
class DataViewTest : public ui_test::AppFixture {
protected:
    DataViewTest() { MakeApp(); }
};

TEST_F(DataViewTest, TheFramesDataTabIsTheDataView)
{
    auto* frame = new CNMEAConnFrame(*app, CNMEAConnDoc::Create(*app, library.get()));
    EXPECT_NE(frame->FindView<CDataView>(), nullptr);
    EXPECT_EQ(frame->Pane(ui::Column::Left).widget(0), frame->FindView<CDataView>());
    delete frame;
}

// The data view among the frame's real views, with a node property view in the Properties tab.
class DataViewInFrame : public ui_test::AppFixture {
protected:
    DataViewInFrame()
    {
        MakeApp();
        frame = new CNMEAConnFrame(*app, CNMEAConnDoc::Create(*app, library.get()));
        CTabbedView& right = frame->Pane(ui::Column::Right);
        right.RemoveView(frame->FindView(ui::ViewKind::NodeProperties));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        props = new FakeNodeProps(Doc());
        right.insertTab(1, props, "Properties");
        view = frame->FindView<CDataView>();
        detail = frame->FindView<CDetailedView>();
    }
    ~DataViewInFrame() override { delete frame; }

    CNMEAConnDoc& Doc() { return frame->GetDocument(); }
    void Send(N2KMsg_s m) { ui_test::Link(Doc()).m_n2kStock.OnMessage(m); }
    void Send(N183Msg_s s) { ui_test::Link(Doc()).m_n183Stock.OnMessage(s); }
    void Select(int row)
    {
        view->List().selectionModel()->select(view->Model().index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QWidget* RightFront() { return frame->Pane(ui::Column::Right).currentWidget(); }

    CNMEAConnFrame* frame;
    FakeNodeProps* props;
    CDataView* view;
    CDetailedView* detail;
};

TEST_F(DataViewInFrame, ARowShowsItsEntryInTheDetailsAndItsSenderInTheProperties)
{
    Send(Message(127250, 50, Bytes8(50)));
    EXPECT_EQ(detail->ShownStore(), DetailStore_e::N2K);
    EXPECT_EQ(detail->ShownIndex(), 0);
    EXPECT_EQ(props->shown, std::vector<uint8_t>{50});
    Send(Message(127250, 12, Bytes8(12)));
    uiThread.Advance(DataListModel::kPublishPeriodMs);
    Select(0);  // source 12 sorts first
    view->OnClick();
    EXPECT_EQ(detail->ShownIndex(), 1);
    EXPECT_EQ(props->shown.back(), 12);
    EXPECT_GT(detail->Tree().topLevelItemCount(), 0);
}

TEST_F(DataViewInFrame, DoubleClicksTakeTurnsBetweenDetailsAndProperties)
{
    Send(Message(127250, 50, Bytes8(50)));
    frame->Pane(ui::Column::Right).setCurrentWidget(detail);
    Select(0);
    view->OnDblClick();
    EXPECT_EQ(RightFront(), props);
    view->OnDblClick();
    EXPECT_EQ(RightFront(), detail);
}

// The first sentence, at the start and after each reopen of the port, is decoded in Details,
// whichever tab is in front; only the user's double click brings Details forward.
TEST_F(DataViewInFrame, TheFirstSentenceShowsItsDecodeInDetailsAndLeavesTheFrontTabAlone)
{
    QWidget* log = frame->Pane(ui::Column::Right).widget(2);
    for (const char* when : {"at the start", "after a reopen"}) {
        SCOPED_TRACE(when);
        frame->Pane(ui::Column::Right).setCurrentWidget(log);
        // The reopened port's first sentence comes before the gateway's report.
        if (std::string(when) == "after a reopen")
            Doc().Events().PortClosed.Fire();
        Send(Sentence("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"));
        EXPECT_EQ(view->SelectedRow(), 0);
        EXPECT_EQ(detail->ShownStore(), DetailStore_e::N183);
        EXPECT_EQ(detail->ShownIndex(), 0);
        EXPECT_EQ(RightFront(), log);
        if (std::string(when) == "at the start") {
            EXPECT_TRUE(props->shown.empty()) << "sentences have no sender to show";
        }
    }
    view->OnDblClick();
    EXPECT_EQ(RightFront(), detail);
}

TEST_F(DataViewInFrame, ActivationKeepsTheDetailsWhenTheyShowTheNodeAlready)
{
    Send(Message(127250, 50, Bytes8(50)));
    Send(Message(127488, 50, Bytes8(50)));
    Send(Message(127250, 12, Bytes8(12)));
    uiThread.Advance(DataListModel::kPublishPeriodMs);
    Select(2);  // the second row of source 50
    view->OnClick();
    const int shown = detail->ShownIndex();
    view->OnActivateView();
    EXPECT_EQ(detail->ShownIndex(), shown);
    EXPECT_EQ(view->SelectedRow(), 2);

    Doc().Selection().ShowDevice(12);
    view->OnActivateView();
    EXPECT_EQ(view->SelectedRow(), 0);
    EXPECT_EQ(detail->ShownIndex(), 2) << "the entry of source 12";
}

TEST_F(DataViewInFrame, AfterTheListIsRebuiltTheDetailsShowTheHighlightedRowOrNothing)
{
    // A rate change closes the port and keeps the stores; the first message after the reopen
    // rebuilds the list from the whole store, and the highlight stays on the message that was
    // highlighted when it is the one that comes first again.
    const struct {
        const char* name;
        std::vector<N2KMsg_s> messages;
        std::vector<N183Msg_s> sentences;
        int firstAfterReopen;  // the message or sentence that comes first again
        int highlightedEntry;
    } cases[] = {
        {"sentences stay in arrival order",
         {},
         {Sentence("$HEHDG,238.5,,,1.5,E*1A"), Sentence("$IIMWV,214.8,R,8.4,N,A*23")},
         1,
         1},
        {"messages are placed by source",
         {Message(127250, 50, Bytes8(50)), Message(127250, 12, Bytes8(12))},
         {},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_test::Link(Doc()).m_n2kStock.Clear();
        ui_test::Link(Doc()).m_n183Stock.Clear();
        Doc().Events().PortClosed.Fire();
        for (const N2KMsg_s& m : c.messages)
            Send(m);
        for (const N183Msg_s& s : c.sentences)
            Send(s);
        uiThread.Advance(DataListModel::kPublishPeriodMs);
        Select(1);
        view->OnClick();

        Doc().Events().PortClosed.Fire();
        if (c.messages.empty())
            Send(c.sentences[static_cast<std::size_t>(c.firstAfterReopen)]);
        else
            Send(c.messages[static_cast<std::size_t>(c.firstAfterReopen)]);
        ASSERT_EQ(view->SelectedRow(), 1);
        EXPECT_EQ(view->Model().EntryAt(1), c.highlightedEntry);
        EXPECT_EQ(detail->ShownStore(), c.messages.empty() ? DetailStore_e::N183 : DetailStore_e::N2K);
        EXPECT_EQ(detail->ShownIndex(), c.highlightedEntry) << "the highlighted row's message";

        // Columns the gateway's report chooses highlight no row, so the details show nothing.
        Doc().Events().PortClosed.Fire();
        ui_test::Link(Doc()).m_device.m_modelId = c.messages.empty() ? 7 : 14;
        Doc().Events().OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_NORMAL);
        ASSERT_GT(view->Model().rowCount(), 0);
        EXPECT_EQ(view->SelectedRow(), -1);
        EXPECT_EQ(detail->ShownStore(), DetailStore_e::None);
        EXPECT_EQ(detail->Tree().topLevelItemCount(), 0);
    }
}

// A reopen (a rate change keeps the stores, a replug empties them) keeps the highlight on the
// message the user had highlighted: once that message (the same PGN and source, or the same
// sentence) arrives again, its row is highlighted and Details shows it, whatever came first. A row
// the user highlights in the meantime keeps the highlight.
TEST_F(DataViewInFrame, AReopenKeepsTheHighlightOnTheSameMessageOnceItArrivesAgain)
{
    const std::vector<N2KMsg_s> messages = {Message(127250, 50, Bytes8(50)), Message(127250, 12, Bytes8(12)),
                                            Message(127250, 35, Bytes8(35))};
    const std::vector<N183Msg_s> sentences = {Sentence("$HEHDG,238.5,,,1.5,E*1A"),
                                              Sentence("$IIMWV,214.8,R,8.4,N,A*23"),
                                              Sentence("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A")};
    const struct {
        const char* name;
        bool sentences;
        bool emptied;      // a replug: the stores are emptied
        bool reportFirst;  // the gateway's report chooses the columns before anything arrives
        bool otherFirst;   // another message arrives before the highlighted one
        bool userPicks;    // the user highlights that other message's row before
        const char* highlighted;  // the SRC or Formatter of the highlighted row at the end
    } cases[] = {
        {"rate change, the message first", false, false, false, false, false, "50"},
        {"rate change, another message first", false, false, false, true, false, "50"},
        {"replug, another message first", false, true, false, true, false, "50"},
        {"rate change, the report first", false, false, true, true, false, "50"},
        {"replug, the report first", false, true, true, false, false, "50"},
        {"rate change, the sentence first", true, false, false, false, false, "MWV"},
        {"replug, another sentence first", true, true, false, true, false, "MWV"},
        {"the user highlights another row first", false, false, false, true, true, "12"},
    };
    const auto rowWith = [this](const char* text) {
        for (int row = 0; row < view->Model().rowCount(); ++row)
            if (view->Model().data(view->Model().index(row, 2)).toString() == text)
                return row;
        return -1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_test::Link(Doc()).m_n2kStock.Clear();
        ui_test::Link(Doc()).m_n183Stock.Clear();
        ui_test::Link(Doc()).m_device.m_portEvents.Closed.Fire();
        for (std::size_t i = 0; i < 3; ++i)
            c.sentences ? Send(sentences[i]) : Send(messages[i]);
        uiThread.Advance(DataListModel::kPublishPeriodMs);
        Select(rowWith(c.sentences ? "MWV" : "50"));
        view->OnClick();
        ASSERT_NE(view->SelectedRow(), 0) << "not the row a rebuild highlights";

        ui_test::Link(Doc()).m_device.m_portEvents.Closed.Fire();
        if (c.emptied) {
            ui_test::Link(Doc()).m_n2kStock.Clear();
            ui_test::Link(Doc()).m_n183Stock.Clear();
        }
        if (c.reportFirst) {
            ui_test::Link(Doc()).m_device.m_modelId = c.sentences ? 7 : 14;
            ui_test::Link(Doc()).m_device.OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_NORMAL);
        }
        if (c.otherFirst) {
            c.sentences ? Send(sentences[0]) : Send(messages[1]);
            uiThread.Advance(DataListModel::kPublishPeriodMs);
        }
        if (c.userPicks) {
            Select(rowWith("12"));
            view->OnClick();
        }
        c.sentences ? Send(sentences[1]) : Send(messages[0]);
        uiThread.Advance(DataListModel::kPublishPeriodMs);

        const int row = view->SelectedRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(view->Model().data(view->Model().index(row, 2)).toString(), c.highlighted);
        EXPECT_EQ(detail->ShownStore(), c.sentences ? DetailStore_e::N183 : DetailStore_e::N2K);
        EXPECT_EQ(detail->ShownIndex(), view->Model().EntryAt(row)) << "Details show the highlighted row";
    }
}

}  // namespace
