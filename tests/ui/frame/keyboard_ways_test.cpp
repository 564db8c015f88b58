// The main window from the keyboard alone, with the keys a user presses: every list and tree is one
// stop in the tab order; Ctrl+PgDn and Ctrl+PgUp, or Ctrl+Tab and Ctrl+Shift+Tab, bring the next or
// previous tab of the column that has the focus forward; F6 and Shift+F6 go round the two columns and
// the port box while it is shown, and neither F6 nor Tab stops at a control out of sight; Ctrl+F4 (or
// Ctrl+W) closes the active connection window.
#include "platform/utc_clock.h"
#include "tests/ui/frame/keyboard_fixture.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/commands.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/datalist/data_list_model.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/detail/detail_view.h"
#include "ui/views/hwconfig/hardware_config_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"
#include "ui/views/properties/node_prop_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ui::Column;
using ui::ViewKind;

using ui_test::Describe;

class KeyboardWays : public ui_test::KeyboardFixture {};

// Tab and Shift+Tab leave a list or tree for the next or previous control and come back to it in
// one stop; the arrow keys move its highlight. Each list has rows, so that a list that moves
// through its cells at Tab keeps the focus.
TEST_F(KeyboardWays, EveryListAndTreeIsOneStopInTheTabOrderAndTheArrowsMoveItsHighlight)
{
    FillEveryList();
    struct Case {
        const char* name;
        ViewKind kind;
        std::function<QAbstractItemView*(CNMEAConnFrame&)> list;
    };
    const Case cases[] = {
        {"message list", ViewKind::Data, [](CNMEAConnFrame& f) { return &f.FindView<CDataView>()->List(); }},
        {"network list", ViewKind::Network, [](CNMEAConnFrame& f) { return &f.FindView<CNetworkView>()->List(); }},
        {"transmitted PGNs", ViewKind::HardwareConfig,
         [](CNMEAConnFrame& f) -> QAbstractItemView* { return f.FindView<CHardwareConfigView>()->m_txListCtrl; }},
        {"received PGNs", ViewKind::HardwareConfig,
         [](CNMEAConnFrame& f) -> QAbstractItemView* { return f.FindView<CHardwareConfigView>()->m_rxListCtrl; }},
        {"decode tree", ViewKind::Details, [](CNMEAConnFrame& f) { return &f.FindView<CDetailedView>()->Tree(); }},
        {"properties", ViewKind::NodeProperties,
         [](CNMEAConnFrame& f) { return &f.FindView<CNodePropView>()->List(); }},
        {"command log", ViewKind::CommandLog, [](CNMEAConnFrame& f) { return &f.FindView<CLogView>()->List(); }},
    };
    std::set<QAbstractItemView*> tabled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractItemView* list = c.list(Frame());
        tabled.insert(list);
        Frame().Pane(ui::ColumnOf(c.kind)).setCurrentWidget(Frame().FindView(c.kind));
        const QAbstractItemModel& rows = *list->model();
        ASSERT_TRUE(rows.rowCount() >= 2 || rows.hasChildren(rows.index(0, 0))) << "rows to move among";
        list->setFocus(Qt::MouseFocusReason);
        // The highlight on the first row as the user puts it there, so that the device the message
        // and network lists highlight is the one shown.
        Press(Qt::Key_Home, Qt::ControlModifier);
        ASSERT_EQ(list->currentIndex().row(), 0);
        ASSERT_EQ(Focus(), list);
        const QModelIndex highlight = list->currentIndex();

        Press(Qt::Key_Tab);
        EXPECT_NE(Focus(), list) << "Tab stays in the list";
        EXPECT_EQ(list->currentIndex(), highlight);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focus(), list) << "Shift+Tab goes to " << Describe(Focus());
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(Focus(), list) << "Shift+Tab stays in the list";
        EXPECT_EQ(list->currentIndex(), highlight);
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focus(), list) << "Tab goes to " << Describe(Focus());

        Press(Qt::Key_Down);
        EXPECT_NE(list->currentIndex(), highlight) << "Down moves the highlight";
        Press(Qt::Key_Up);
        EXPECT_EQ(list->currentIndex().row(), highlight.row()) << "Up moves it back";
        EXPECT_EQ(Focus(), list);
    }

    // A list of the window that this table does not hold is a list no one has tried.
    std::set<QAbstractItemView*> lists;
    for (QAbstractItemView* list : Frame().findChildren<QAbstractItemView*>())
        if (qobject_cast<QHeaderView*>(list) == nullptr && list->window() == &Main())
            lists.insert(list);
    EXPECT_EQ(lists, tabled);
}

// Round the tabs of each column, with each key: the tab comes forward with the focus in its view,
// from a list, a tree or a Hardware Config control alike, while the other column and the message
// list's highlight stay as they were.
TEST_F(KeyboardWays, TheTabKeysBringTheNextOrPreviousTabOfTheFocusedColumnForwardWithTheFocusInItsView)
{
    FillEveryList();
    QAbstractItemView& messages = Frame().FindView<CDataView>()->List();
    messages.setFocus();
    Press(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(messages.currentIndex().row(), 0);
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    };
    const Key keys[] = {
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        // As the window system sends Shift+Tab.
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
    };
    for (const Column column : {Column::Left, Column::Right}) {
        CTabbedView& pane = Frame().Pane(column);
        CTabbedView& other = Frame().Pane(column == Column::Left ? Column::Right : Column::Left);
        ASSERT_EQ(pane.count(), 3);
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(key.name) + (column == Column::Left ? " on the left" : " on the right"));
            pane.setCurrentIndex(0);
            if (column == Column::Left)
                messages.setFocus();
            else
                Frame().FindView<CDetailedView>()->Tree().setFocus();
            int otherFront = other.currentIndex();
            for (int press = 1; press <= 3; ++press) {
                Press(key.key, key.modifiers);
                const int front = ((press * key.step) % 3 + 3) % 3;
                EXPECT_EQ(pane.currentIndex(), front) << "press " << press;
                QWidget* view = pane.widget(front);
                EXPECT_TRUE(view->isAncestorOf(Focus())) << "the focus in " << Describe(Focus());
                EXPECT_EQ(qobject_cast<QScrollArea*>(Focus()), nullptr) << "on a control, not on the page under it";
                // As a click on its tab does, Hardware Config brings the log forward.
                if (view == Frame().FindView(ViewKind::HardwareConfig))
                    otherFront = other.indexOf(Frame().FindView(ViewKind::CommandLog));
                EXPECT_EQ(other.currentIndex(), otherFront);
            }
        }
    }
    EXPECT_EQ(messages.currentIndex().row(), 0);

    // The keys are the column's, not the connection windows'.
    CNMEAConnFrame* first = &Frame();
    ASSERT_NE(app->OnFileNewConnection(), nullptr);
    Main().ActivateFrame(first);
    first->FindView<CDataView>()->List().setFocus();
    Press(Qt::Key_Tab, Qt::ControlModifier);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Main().ActiveFrame(), first);
    EXPECT_EQ(first->Pane(Column::Left).currentIndex(), 1);
}

// F6 goes from the left column to the right one, to the port box and back to the left; Shift+F6 the
// other way round. From the port box Tab reaches the baud box, and the arrow keys choose a port.
TEST_F(KeyboardWays, F6AndShiftF6GoRoundTheColumnsAndThePortBoxWhereTheArrowsChooseAPort)
{
    CCommsBar& bar = *Main().m_wndCommsBar;
    CTabbedView& left = Frame().Pane(Column::Left);
    CTabbedView& right = Frame().Pane(Column::Right);
    struct Step {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool(QWidget*)> reached;
    };
    const auto in = [](QWidget& place) { return [&place](QWidget* focus) { return place.isAncestorOf(focus); }; };
    const auto at = [](QWidget* place) { return [place](QWidget* focus) { return focus == place; }; };
    const Step steps[] = {
        {"F6 from the left", Qt::Key_F6, Qt::NoModifier, in(right)},
        {"F6 from the right", Qt::Key_F6, Qt::NoModifier, at(bar.m_cbPort)},
        {"Tab from the port box", Qt::Key_Tab, Qt::NoModifier, at(bar.m_cbBaud)},
        {"Shift+Tab from the baud box", Qt::Key_Backtab, Qt::ShiftModifier, at(bar.m_cbPort)},
        {"F6 from the port box", Qt::Key_F6, Qt::NoModifier, in(left)},
        {"Shift+F6 from the left", Qt::Key_F6, Qt::ShiftModifier, at(bar.m_cbPort)},
        {"Shift+F6 from the port box", Qt::Key_F6, Qt::ShiftModifier, in(right)},
        {"Shift+F6 from the right", Qt::Key_F6, Qt::ShiftModifier, in(left)},
        {"Shift+F6 from the left again", Qt::Key_F6, Qt::ShiftModifier, at(bar.m_cbPort)},
        {"Tab from the port box again", Qt::Key_Tab, Qt::NoModifier, at(bar.m_cbBaud)},
        {"F6 from the baud box", Qt::Key_F6, Qt::NoModifier, in(left)},
    };
    Frame().FindView<CDataView>()->List().setFocus();
    for (const Step& step : steps) {
        Press(step.key, step.modifiers);
        EXPECT_TRUE(step.reached(Focus())) << step.keys << ": the focus in " << Describe(Focus());
    }

    Press(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(Focus(), bar.m_cbPort);
    Press(Qt::Key_Down);
    EXPECT_EQ(Doc().Port(), 7);
    EXPECT_TRUE(Doc().IsPortOpen());
}

// Ctrl+F4, the desktop's key for closing the active document window, and Ctrl+W close the active
// connection window from wherever the focus is in the main window, and only that window; the one
// behind becomes the active one. Each key belongs to one action, so none is ambiguous and lost.
TEST_F(KeyboardWays, CtrlF4OrCtrlWClosesTheActiveConnectionWindowFromAnywhereInTheMainWindow)
{
    struct Case {
        const char* name;
        Qt::Key key;
        std::function<QWidget*(CNMEAConnFrame&)> focus;
    };
    const auto inAView = [](CNMEAConnFrame& frame) -> QWidget* { return &frame.FindView<CDataView>()->List(); };
    const auto inThePortBox = [this](CNMEAConnFrame&) -> QWidget* { return Main().m_wndCommsBar->m_cbPort; };
    const Case cases[] = {
        {"Ctrl+F4 in a view", Qt::Key_F4, inAView},
        {"Ctrl+F4 in the port box", Qt::Key_F4, inThePortBox},
        {"Ctrl+W in a view", Qt::Key_W, inAView},
        {"Ctrl+W in the port box", Qt::Key_W, inThePortBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNMEAConnFrame* behind = &Frame();
        CNMEAConnFrame* front = app->OnFileNewConnection();
        ASSERT_NE(front, nullptr);
        QApplication::processEvents();
        QWidget* focus = c.focus(*front);
        focus->setFocus();
        ASSERT_EQ(Focus(), focus);
        Press(c.key, Qt::ControlModifier);
        EXPECT_TRUE(front->IsClosing());
        EXPECT_FALSE(behind->IsClosing());
        EXPECT_EQ(Main().ActiveFrame(), behind);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(app->m_connFrames, std::vector<CNMEAConnFrame*>{behind});
        if (app->m_connFrames.size() > 1)
            delete front;
    }
}

// The key closes the window as its close button does, asking what that asks: the command log's
// rows that the log folder no longer takes go to the documents folder, and a message says where.
// The connection window's menu shows the key at its Close.
TEST_F(KeyboardWays, CtrlF4ClosesTheConnectionWindowAskingWhatItsCloseAsksAndItsMenuShowsTheKey)
{
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 13, 5, 9, 0}; });
    QAction* close = nullptr;
    for (QAction* action : Frame().systemMenu()->actions())
        if (QString(action->text()).remove('&') == "Close")
            close = action;
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->shortcut().toString(QKeySequence::PortableText), "Ctrl+F4");

    const std::string logs = folder.path().toStdString() + "/logs";
    const std::string documents = folder.path().toStdString() + "/Documents";
    QDir().mkpath(QString::fromStdString(logs));
    app->m_logDirectory = logs;
    Doc().OpenPort(7);
    Main().OnCommand(ui::ID_FILE_LOG_CONNECTION_DATA);
    ASSERT_TRUE(Doc().IsLogging());
    QDir(QString::fromStdString(logs)).removeRecursively();
    std::ofstream(logs) << "";
    CNMEAConnFrame* frame = &Frame();
    Main().m_wndCommsBar->m_cbPort->setFocus();

    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    Press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(frame->IsClosing());
    const std::string name = "/COM7 Simulated gate_20261212_130509.txt";
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts().back().toStdString(),
              "The command log " + logs + name + " cannot be written: Not a directory. Its rows are in " + documents +
                  name + " instead.");
    std::ifstream written(documents + name, std::ios::binary);
    const std::string rows{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    EXPECT_NE(rows.find("Update Operating Mode  Cancelled"), std::string::npos) << rows;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app->m_connFrames.empty());
}

// The communications bar hidden from the menu of the toolbar area: F6 and Shift+F6 go round the two
// columns alone, Tab and Shift+Tab pass by the bar's boxes, and no key chooses a port; shown again, the
// port box is in the round again.
TEST_F(KeyboardWays, F6AndTabSkipThePortBoxWhileTheCommunicationsBarIsHidden)
{
    CCommsBar& bar = *Main().m_wndCommsBar;
    const auto toggleTheBar = [&] {
        const std::unique_ptr<QMenu> menu(Main().createPopupMenu());
        ASSERT_NE(menu, nullptr);
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Communications")
                item = action;
        ASSERT_NE(item, nullptr) << "the menu lists the bar";
        item->trigger();
    };
    toggleTheBar();
    ASSERT_FALSE(bar.isVisible());
    CTabbedView& left = Frame().Pane(Column::Left);
    CTabbedView& right = Frame().Pane(Column::Right);
    struct Step {
        const char* keys;
        Qt::KeyboardModifiers modifiers;
        CTabbedView& reached;
    };
    const Step steps[] = {
        {"F6 from the left", Qt::NoModifier, right},
        {"F6 from the right", Qt::NoModifier, left},
        {"Shift+F6 from the left", Qt::ShiftModifier, right},
        {"Shift+F6 from the right", Qt::ShiftModifier, left},
    };
    QWidget* messages = &Frame().FindView<CDataView>()->List();
    messages->setFocus();
    for (const Step& step : steps) {
        Press(Qt::Key_F6, step.modifiers);
        EXPECT_TRUE(step.reached.isAncestorOf(Focus())) << step.keys << ": the focus in " << Describe(Focus());
        // Where the port box had the focus, Down would choose a port no one sees.
        Press(Qt::Key_Down);
        EXPECT_EQ(Doc().Port(), 0) << step.keys;
        EXPECT_FALSE(Doc().IsPortOpen()) << step.keys;
    }

    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } walks[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier}, {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        messages->setFocus();
        std::set<QWidget*> reached;
        for (int press = 0; press < 100 && reached.insert(Focus()).second; ++press)
            Press(walk.key, walk.modifiers);
        for (QWidget* widget : reached)
            EXPECT_TRUE(widget->isVisible()) << Describe(widget);
        EXPECT_FALSE(reached.contains(bar.m_cbPort));
        EXPECT_FALSE(reached.contains(bar.m_cbBaud));
    }

    toggleTheBar();
    ASSERT_TRUE(bar.isVisible());
    messages->setFocus();
    Press(Qt::Key_F6);
    Press(Qt::Key_F6);
    EXPECT_EQ(Focus(), bar.m_cbPort) << "F6 twice goes to " << Describe(Focus());
}

}  // namespace
