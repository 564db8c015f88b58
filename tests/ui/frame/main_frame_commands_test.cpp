// The main window's commands as the user meets them: the menus in their order with their texts,
// marks and keys, the keys without a menu item, the toolbar, and each item's enabled and checked
// state with and without an active connection.
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/modal.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/commands.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/conn_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

using testing::ElementsAre;

namespace {

constexpr int32_t kFamily1Model = 7;
constexpr int32_t kFamily2Model = 14;

// Builds the shortcut suffix in portable text, so the expected strings read the same on every
// platform. Several keys are joined in the action's order; for example, Ctrl+PgDown and Ctrl+Tab
// give " [Ctrl+PgDown, Ctrl+Tab]". An action without keys adds nothing.
QString Keys(const QAction& action)
{
    QStringList keys;
    for (const QKeySequence& key : action.shortcuts())
        keys << key.toString(QKeySequence::PortableText);
    return keys.isEmpty() ? QString() : " [" + keys.join(", ") + "]";
}

// Gives the one-line form that the order test compares: "---" for a separator, otherwise the text
// with its "&" mnemonic kept, " (check)" when checkable, then the keys, as in "&New Connection
// [Ctrl+N]".
QString Describe(const QAction& action)
{
    if (action.isSeparator())
        return "---";
    return action.text() + (action.isCheckable() ? " (check)" : "") + Keys(action);
}

// One line an entry, a submenu's entries indented under it.
void DescribeMenu(const QList<QAction*>& actions, const QString& indent, QStringList& lines)
{
    // Works depth first, so a submenu's own line comes before its entries, each level two spaces
    // deeper; for example, "  Preferences..." is followed by "    Transfer: Normal (check)".
    for (QAction* action : actions) {
        lines << indent + Describe(*action);
        if (QMenu* submenu = action->menu())
            DescribeMenu(submenu->actions(), indent + "  ", lines);
    }
}

// Each test gets a fresh application whose port list holds port 7 before InitInstance runs. The
// starting connection can then open that port, and its title becomes "COM7: Simulated gateway".
class MainFrameCommands : public ui_test::AppFixture {
protected:
    MainFrameCommands()
    {
        MakeApp();
        // Registered before InitInstance, which is the point where the application is expected to
        // read its ports.
        app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        EXPECT_TRUE(app->InitInstance());
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    // Assumes that the main frame owns a QToolBar with the object name "toolbar"; the pointer is
    // dereferenced without a check.
    QToolBar& ToolBar() { return *Main().findChild<QToolBar*>("toolbar"); }

    // Every menu item and toolbar button by where it sits, "File/Log Connection Data",
    // "Toolbar/Toggle Log File", with "+" for enabled or "-" for disabled, then "x" when checked.
    std::map<std::string, std::string> States()
    {
        // Refreshes every item's enabled and checked state first, so the map reflects the present
        // situation and not the last update.
        Main().UpdateCommandUI();
        std::map<std::string, std::string> states;
        // Held in a std::function because a lambda cannot name itself, and the walk must recurse
        // into submenus.
        const std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions,
                                                                                  const QString& path) {
            for (QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                // All ampersands are dropped, so "E&xit" becomes "File/Exit". A submenu adds its
                // text as a path prefix and records no state of its own, which gives
                // "Edit/Preferences.../Auto Save Changes".
                const QString name = path + QString(action->text()).remove('&');
                if (QMenu* submenu = action->menu())
                    walk(submenu->actions(), name + "/");
                else
                    states[name.toStdString()] = std::string(action->isEnabled() ? "+" : "-") + (action->isChecked() ? "x" : "");
            }
        };
        walk(Main().menuBar()->actions(), "");
        // Toolbar buttons are keyed by their tooltip, under a "Toolbar/" prefix, so a button and
        // the menu item of the same command get separate entries.
        for (QAction* action : ToolBar().actions())
            if (!action->isSeparator())
                states["Toolbar/" + action->toolTip().toStdString()] =
                    std::string(action->isEnabled() ? "+" : "-") + (action->isChecked() ? "x" : "");
        return states;
    }
};

TEST_F(MainFrameCommands, TheMenusTheirKeysAndTheToolbarInTheirOrder)
{
    QStringList menus;
    // The expected list fixes the order, the texts with their mnemonics, the checkable marks and
    // the keys, so any change to a menu entry has to be made here too.
    DescribeMenu(Main().menuBar()->actions(), "", menus);
    EXPECT_THAT(menus, ElementsAre("&File", "  &New Connection [Ctrl+N]", "  Log Connection Data (check)", "  ---",
                                   "  E&xit", "&Edit", "  Preferences...", "    Transfer: Receive All (check)",
                                   "    Transfer: Normal (check)", "    ---", "    &Choose Log directory...",
                                   "    Auto Save Changes (check)", "&View", "  &Toolbar (check)",
                                   "  &Status Bar (check)", "  ---", "  Refresh", "&Window", "  &Cascade",
                                   "  &Tile Horizontally", "  &Tile Vertically", "&Help", "  &About Keelsight..."));

    QStringList keys;
    // The window's own actions are the commands that have keys but no menu item; the expected
    // order is the order in which they appear in the window's action list.
    for (QAction* action : Main().actions())
        keys << Describe(*action);
    EXPECT_THAT(keys, ElementsAre("Open [Ctrl+O]", "Save [Ctrl+S]", "Next Pane [F6]", "Previous Pane [Shift+F6]",
                                  "Next Tab [Ctrl+PgDown, Ctrl+Tab]", "Previous Tab [Ctrl+PgUp, Ctrl+Shift+Tab]",
                                  "Next Window [Ctrl+F6]", "Previous Window [Ctrl+Shift+F6]",
                                  "Close Window [Ctrl+F4, Ctrl+W]",
                                  "Undo [Ctrl+Z, Alt+Backspace]", "Cut [Ctrl+X, Shift+Del]",
                                  "Copy [Ctrl+C, Ctrl+Ins]", "Paste [Ctrl+V, Shift+Ins]"));

    QStringList buttons;
    // Buttons are described by tooltip rather than text, with " (icon)" added when an icon is set.
    for (QAction* action : ToolBar().actions())
        buttons << (action->isSeparator() ? "---" : action->toolTip() + (action->isCheckable() ? " (check)" : "") +
                                                        Keys(*action) + (action->icon().isNull() ? "" : " (icon)"));
    EXPECT_THAT(buttons, ElementsAre("About (icon)", "---", "Refresh (icon)", "---", "Toggle Log File (check) (icon)"));
}

// A key two commands took would be ambiguous, and the window would run neither.
TEST(CommandKeys, NoTwoCommandsTakeTheSameKey)
{
    // Maps each key, normalised to portable text, to the first command that took it. Different
    // spellings of the same key therefore collide, and emplace reports both command ids on a
    // duplicate.
    std::map<QString, int> owners;
    for (const ui::Command& command : ui::Commands())
        for (const char* key : command.keys) {
            // Null slots in a command's key list are skipped.
            if (key == nullptr)
                continue;
            const QString portable = QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::PortableText);
            const auto [owner, added] = owners.emplace(portable, command.id);
            EXPECT_TRUE(added) << portable.toStdString() << ": " << owner->second << " and " << command.id;
        }
}

// What changes from one situation to the next; every other item is enabled and unchecked.
TEST_F(MainFrameCommands, EachItemsStateFollowsTheActiveConnectionOrWithoutOneTheApplication)
{
    // The cases run in order on one fixture, and each case's arrange builds on the state that the
    // previous cases left behind. The differences map lists only the items that leave the plain
    // state.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::map<std::string, std::string> differences;
    };
    // With no connection, the items of the commands that need one are disabled too.
    const auto withoutAConnection = [](std::map<std::string, std::string> differences) {
        for (const char* item : {"File/Log Connection Data", "View/Refresh", "Window/Cascade", "Window/Tile Horizontally",
                                 "Window/Tile Vertically", "Toolbar/Refresh", "Toolbar/Toggle Log File"})
            differences[item] = "-";
        return differences;
    };
    // Looks up the active document on each call, so after frames change it never refers to an
    // earlier one.
    const auto doc = [&]() -> CNMEAConnDoc& { return *Main().ActiveDocument(); };
    // Writes the gateway's model and operating mode straight into the document's device record
    // through the test link, as if the gateway had reported them.
    const auto report = [&](int32_t model, OperatingMode_e mode) {
        ui_test::Link(doc()).m_device.m_modelId = model;
        ui_test::Link(doc()).m_device.m_operatingMode = mode;
    };
    // Walk-through of the cases: the fresh connection has no model, so both Transfer items are
    // disabled. Then kFamily2Model with Normal checks Normal. The third case opens port 7,
    // switches to Receive All and starts logging. The fourth stops logging and reports
    // kFamily1Model, under which both Transfer items are disabled whatever the mode.
    const Case cases[] = {
        {"a connection whose gateway is not known yet", [] {},
         {{"Edit/Preferences.../Transfer: Receive All", "-"}, {"Edit/Preferences.../Transfer: Normal", "-"}}},
        {"an NMEA 2000 gateway in Transfer Normal", [&] { report(kFamily2Model, OPERATING_MODE_TRANSFER_NORMAL); },
         {{"Edit/Preferences.../Transfer: Normal", "+x"}}},
        {"an NMEA 2000 gateway receiving all, logging",
         [&] {
             // Opened before logging starts; the test expects logging to begin only on an open
             // port.
             doc().OpenPort(7);
             report(kFamily2Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
             doc().OnFileLogConnectionData();
         },
         {{"Edit/Preferences.../Transfer: Receive All", "+x"},
          {"File/Log Connection Data", "+x"},
          {"Toolbar/Toggle Log File", "+x"}}},
        {"an NMEA 0183 gateway receiving all, logging ended",
         [&] {
             // Toggles off the logging that the previous case started.
             doc().OnFileLogConnectionData();
             report(kFamily1Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
         },
         {{"Edit/Preferences.../Transfer: Receive All", "-"}, {"Edit/Preferences.../Transfer: Normal", "-"}}},
        {"auto save on, the bars hidden",
         [&] {
             // Resets the mode to none so that only the three toggles below differ from the
             // previous case.
             report(kFamily1Model, OPERATING_MODE_NONE);
             Main().OnCommand(ui::ID_AUTO_SAVE_CHANGES);
             Main().OnCommand(ui::ID_VIEW_TOOLBAR);
             Main().OnCommand(ui::ID_VIEW_STATUS_BAR);
         },
         {{"Edit/Preferences.../Transfer: Receive All", "-"},
          {"Edit/Preferences.../Transfer: Normal", "-"},
          {"Edit/Preferences.../Auto Save Changes", "+x"},
          {"View/Toolbar", "+"},
          {"View/Status Bar", "+"}}},
        {"no connection, the desired mode Receive All",
         [&] {
             // Toggling the same three commands again restores the plain state, so the only
             // differences left are the ones that come from losing the connection.
             Main().OnCommand(ui::ID_AUTO_SAVE_CHANGES);
             Main().OnCommand(ui::ID_VIEW_TOOLBAR);
             Main().OnCommand(ui::ID_VIEW_STATUS_BAR);
             // Deleting the only frame leaves no active connection.
             delete app->m_connFrames.front();
         },
         withoutAConnection({{"Edit/Preferences.../Transfer: Receive All", "+x"}})},
        {"no connection, the desired mode Normal", [&] { Main().OnCommand(ui::ID_TRANSFER_NORMAL); },
         withoutAConnection({{"Edit/Preferences.../Transfer: Normal", "+x"}})},
    };
    // Every item is enabled, and only the two bar items are checked, because both bars start
    // visible. A case's expected map is this map with that case's entries overwritten.
    const std::map<std::string, std::string> plain = {
        {"File/New Connection", "+"},
        {"File/Log Connection Data", "+"},
        {"File/Exit", "+"},
        {"Edit/Preferences.../Transfer: Receive All", "+"},
        {"Edit/Preferences.../Transfer: Normal", "+"},
        {"Edit/Preferences.../Choose Log directory...", "+"},
        {"Edit/Preferences.../Auto Save Changes", "+"},
        {"View/Toolbar", "+x"},
        {"View/Status Bar", "+x"},
        {"View/Refresh", "+"},
        {"Window/Cascade", "+"},
        {"Window/Tile Horizontally", "+"},
        {"Window/Tile Vertically", "+"},
        {"Help/About Keelsight...", "+"},
        {"Toolbar/About", "+"},
        {"Toolbar/Refresh", "+"},
        {"Toolbar/Toggle Log File", "+"},
    };
    Main().show();
    for (const Case& c : cases) {
        c.arrange();
        std::map<std::string, std::string> expected = plain;
        for (const auto& [item, state] : c.differences)
            expected[item] = state;
        // The whole map is compared, so an item that changes without being listed also fails, and
        // the case name shows which situation it was.
        EXPECT_EQ(States(), expected) << c.name;
    }
}

// Save needs a connection: without one its key is disabled.
TEST_F(MainFrameCommands, SaveIsEnabledOnlyWithAnActiveConnection)
{
    // With the starting connection, the Save key begins enabled.
    Main().UpdateCommandUI();
    EXPECT_TRUE(Main().Action(ui::ID_FILE_SAVE)->isEnabled());
    delete app->m_connFrames.front();
    // Deleting the frame changes nothing until the next update recomputes the enabled states.
    Main().UpdateCommandUI();
    EXPECT_FALSE(Main().Action(ui::ID_FILE_SAVE)->isEnabled());
    // Calling OnCommand directly is expected to return false and do nothing when there is no
    // connection.
    EXPECT_FALSE(Main().OnCommand(ui::ID_FILE_SAVE));
}

// The keys and buttons follow the active connection as it changes, with no menu opened and no tick
// between: a key disabled is a key that does nothing.
TEST_F(MainFrameCommands, TheKeysAndButtonsFollowTheActiveConnectionAsItChanges)
{
    // The actions are fetched once and read after each step without UpdateCommandUI. The frame
    // must therefore update them itself whenever the active connection changes.
    QAction* save = Main().Action(ui::ID_FILE_SAVE);
    QAction* nextPane = Main().Action(ui::ID_NEXT_PANE);
    // The button is found by its tooltip, since its text is not used.
    QAction* logButton = nullptr;
    for (QAction* action : ToolBar().actions())
        if (action->toolTip() == "Toggle Log File")
            logButton = action;
    ASSERT_NE(logButton, nullptr);
    CNMEAConnFrame* logging = app->m_connFrames.front();
    // Logging requires an open port, so port 7 is opened before the button is pressed. The
    // assertion makes the later "pressed" checks meaningful.
    logging->GetDocument().OpenPort(7);
    logButton->trigger();
    ASSERT_TRUE(logging->GetDocument().IsLogging());
    // The new connection becomes active and does not log, so in the first step the button must
    // read unpressed.
    CNMEAConnFrame* quiet = app->OnFileNewConnection();
    ASSERT_NE(quiet, nullptr);

    struct Step {
        const char* what;
        std::function<void()> act;
        bool connected;
        bool logPressed;
    };
    // Expected results step by step: closing the inactive quiet frame keeps the logging one active
    // and the button pressed; closing the last frame disables everything; a new connection enables
    // the keys but leaves the button unpressed.
    const Step steps[] = {
        {"the new connection", [] {}, true, false},
        {"the logging one activated", [&] { Main().MdiArea().setActiveSubWindow(logging); }, true, true},
        {"the quiet one closed behind it", [&] { quiet->close(); }, true, true},
        {"the last one closed",
         [&] {
             logging->close();
             // Runs the pending deferred deletions now, so a frame closed with deferred deletion
             // is gone before the checks.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         false, false},
        {"a new one", [&] { app->OnFileNewConnection(); }, true, false},
    };
    for (const Step& step : steps) {
        step.act();
        // Having an active frame, Save being enabled and Next Pane being enabled must all agree at
        // every step.
        EXPECT_EQ(Main().ActiveFrame() != nullptr, step.connected) << step.what;
        EXPECT_EQ(save->isEnabled(), step.connected) << step.what;
        EXPECT_EQ(nextPane->isEnabled(), step.connected) << step.what;
        EXPECT_EQ(logButton->isChecked(), step.logPressed) << step.what;
    }
}

// Three connections, the active one maximised: the Window menu lists them with the active one checked, and a user
// reaches any of them from it, or with Ctrl+F6 and Ctrl+Shift+F6, without restoring one.
TEST_F(MainFrameCommands, TheWindowMenuListsTheConnectionsAndTheKeysMoveAmongThemMaximised)
{
    // The Window menu is found by its text, mnemonic included.
    QMenu* window = nullptr;
    for (QAction* action : Main().menuBar()->actions())
        if (action->text() == "&Window")
            window = action->menu();
    ASSERT_NE(window, nullptr);
    // The menu as it opens: each entry's text, "*" after the checked one.
    const auto entries = [&] {
        // Emitting aboutToShow mimics the user opening the menu, so the list of connections is
        // read after the menu has had its chance to rebuild it.
        emit window->aboutToShow();
        QStringList lines;
        for (QAction* action : window->actions())
            lines << (action->isSeparator() ? "---" : action->text() + (action->isChecked() ? " *" : ""));
        return lines;
    };
    // Emits aboutToShow first so that the entries exist and are current, then triggers the entry
    // with exactly that text.
    const auto choose = [&](const QString& text) {
        emit window->aboutToShow();
        for (QAction* action : window->actions())
            if (action->text() == text)
                action->trigger();
    };
    // The three arrangement commands always come first; the separator and the numbered connections
    // follow them only while a connection exists.
    const QStringList arrangements = {"&Cascade", "&Tile Horizontally", "&Tile Vertically"};

    Main().show();
    CNMEAConnFrame* first = app->m_connFrames.front();
    // Opening port 7 makes the first title "COM7: Simulated gateway", while the second keeps the
    // default "NMEA Connection".
    first->GetDocument().OpenPort(7);
    CNMEAConnFrame* second = app->OnFileNewConnection();
    CNMEAConnFrame* third = app->OnFileNewConnection();
    ASSERT_NE(third, nullptr);
    // The ampersand in the title must be doubled in the menu ("Fish && Chips.nmea"), so that it
    // shows literally instead of marking a mnemonic the way "&3" does.
    third->GetDocument().SetTitle("Fish & Chips.nmea");
    // A precondition for the rest of the test: the newest connection opens maximised, and every
    // later switch must keep the newly active one maximised.
    ASSERT_TRUE(third->isMaximized());
    EXPECT_EQ(entries(), (arrangements + QStringList{"---", "&1 COM7: Simulated gateway", "&2 NMEA Connection",
                                                     "&3 Fish && Chips.nmea *"}));

    choose("&1 COM7: Simulated gateway");
    EXPECT_EQ(Main().ActiveFrame(), first);
    EXPECT_TRUE(first->isMaximized());
    EXPECT_EQ(entries(), (arrangements + QStringList{"---", "&1 COM7: Simulated gateway *", "&2 NMEA Connection",
                                                     "&3 Fish && Chips.nmea"}));

    // Key clicks reach the window's shortcuts only while it is the active window, so the test
    // waits for that first.
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    struct Step {
        Qt::KeyboardModifiers modifiers;
        CNMEAConnFrame* active;
    };
    // Ctrl+F6 moves forward in creation order and wraps: from first to second, to third, to first
    // again. Ctrl+Shift+F6 then moves back: to third, then second.
    const Step steps[] = {
        {Qt::ControlModifier, second},
        {Qt::ControlModifier, third},
        {Qt::ControlModifier, first},
        {Qt::ControlModifier | Qt::ShiftModifier, third},
        {Qt::ControlModifier | Qt::ShiftModifier, second},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&Main(), Qt::Key_F6, step.modifiers);
        EXPECT_EQ(Main().ActiveFrame(), step.active) << step.active->windowTitle().toStdString();
        EXPECT_TRUE(step.active->isMaximized());
        // The main window's title must carry the active frame's title in brackets after each
        // switch.
        EXPECT_EQ(Main().windowTitle(), "Keelsight - [" + step.active->windowTitle() + "]");
    }

    second->close();
    // After the deferred deletion the list is renumbered, and the third frame becomes "&2" and
    // keeps its check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entries(), (arrangements + QStringList{"---", "&1 COM7: Simulated gateway", "&2 Fish && Chips.nmea *"}));
    delete first;
    delete third;
    // With no connections left, the separator goes as well, leaving only the three arrangement
    // commands.
    EXPECT_EQ(entries(), arrangements);
}

// Every command of the table: its menu item with its text, its keys, its toolbar button, and each
// of them reaching the command's handler, seen by what that handler does.
class CommandTable : public ui_test::AppFixture {
protected:
    // A fresh application with its one connection on port 7, or with none.
    void Start(bool connected)
    {
        // Destroys the previous application before building the next one, and clears the recorded
        // library calls so that Sent sees only calls from this run.
        app.reset();
        ui_test::FakeLibrary().calls.clear();
        MakeApp();
        app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        ASSERT_TRUE(app->InitInstance());
        // A fixed size gives the cascade and tile checks a known area to work in.
        Main().resize(900, 700);
        // With a connection, port 7 is opened; without one, the only frame is deleted.
        if (connected)
            Doc().OpenPort(7);
        else
            delete app->m_connFrames.front();
        // Updates the enabled states so they match the chosen situation before the test reads any
        // of them.
        Main().UpdateCommandUI();
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    CNMEAConnFrame& Frame() { return *Main().ActiveFrame(); }
    CNMEAConnDoc& Doc() { return *Main().ActiveDocument(); }
    QToolBar& ToolBar() { return *Main().findChild<QToolBar*>("toolbar"); }
    // Sent to the gateway by the connection's commands, which run on its controller's tick.
    bool Sent(const std::string& call)
    {
        // Advances the UI thread's clock by 500 so the controller's tick runs and sends what the
        // command queued, then looks for that exact call string among the recorded ones.
        uiThread.Advance(500);
        const std::vector<std::string>& calls = ui_test::FakeLibrary().calls;
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Finds the menu spec for the place, then a QMenu whose title matches either its plain title
    // or its title with a connection, since the title can change with the connection. Returns
    // nullptr if none matches.
    QMenu* MenuOf(ui::Menu place)
    {
        for (const ui::MenuSpec& spec : ui::Menus())
            if (spec.menu == place)
                for (QMenu* menu : Main().findChildren<QMenu*>())
                    if (menu->title() == spec.title ||
                        (spec.titleWithConnection != nullptr && menu->title() == spec.titleWithConnection))
                        return menu;
        return nullptr;
    }
    // Toolbar buttons carry the command id in their data, which is how a button is matched to its
    // command.
    QAction* ButtonOf(const ui::Command& command)
    {
        for (QAction* action : ToolBar().actions())
            if (!action->isSeparator() && action->data().toInt() == command.id)
                return action;
        return nullptr;
    }

    // What the command's handler is seen to do: made ready before the command, checked after it.
    struct Effect {
        std::function<void()> arrange;
        std::function<bool()> done;
    };
    std::map<int, Effect> Effects();
};

// A data view that only counts its Refresh calls, so the test can see that View Refresh reaches
// the view in front.
class SpyView final : public CConnView {
public:
    explicit SpyView(CNMEAConnDoc& document) : CConnView(ui::ViewKind::Data, document) {}
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

std::map<int, CommandTable::Effect> CommandTable::Effects()
{
    const auto nothing = [] {};
    // Lets posted events run after the second connection is created, before the command is
    // triggered.
    const auto twoConnections = [this] {
        ASSERT_NE(app->OnFileNewConnection(), nullptr);
        QApplication::processEvents();
    };
    const auto threeConnections = [this] {
        ASSERT_NE(app->OnFileNewConnection(), nullptr);
        ASSERT_NE(app->OnFileNewConnection(), nullptr);
    };
    // Indexes the frames in creation order.
    const auto isActive = [this](std::size_t index) { return Main().ActiveFrame() == app->m_connFrames.at(index); };
    const auto second = [this] { return app->m_connFrames.at(1)->geometry(); };
    // The viewport of the MDI area, where the subwindows are arranged.
    const auto area = [this] { return Main().MdiArea().viewport()->rect(); };
    const auto focusOnTheLeft = [this] { Frame().Pane(ui::Column::Left).currentWidget()->setFocus(); };
    const auto focusOnTheRight = [this] { return Frame().Pane(ui::Column::Right).isAncestorOf(Main().focusWidget()); };
    const auto focusOnThePortBox = [this] { return Main().focusWidget() == Main().m_wndCommsBar->m_cbPort; };
    // The left column's tab that many places on from the first is in front, with the focus in its view.
    const auto leftFront = [this](int index) {
        CTabbedView& left = Frame().Pane(ui::Column::Left);
        return left.currentIndex() == index && left.currentWidget()->isAncestorOf(Main().focusWidget());
    };
    // Kept behind a shared pointer because the arrange and done lambdas are copied into the map
    // separately and must share the count.
    auto promptsBefore = std::make_shared<std::size_t>(0);
    const auto noteThePrompts = [this, promptsBefore] { *promptsBefore = prompts.AllShown().size(); };
    const auto unchanged = [this, promptsBefore] {
        // The edit commands are judged by having no visible effect: still one frame, and no new
        // prompt.
        return app->m_connFrames.size() == 1u && prompts.AllShown().size() == *promptsBefore;
    };
    auto spy = std::make_shared<SpyView*>(nullptr);
    auto about = std::make_shared<std::unique_ptr<ui_test::WhenModalShows>>();
    auto aboutSeen = std::make_shared<QString>();
    // The gateway is known, and nothing of the port's opening waits before the command.
    const auto nmea2000Gateway = [this] {
        Doc().OpenPort(0);
        // The same model as kFamily2Model, under which the state test expects the Transfer items
        // to be enabled.
        ui_test::Link(Doc()).m_device.m_modelId = 14;
    };
    return {
        {ui::ID_FILE_NEW_CONNECTION, {nothing, [this] { return app->m_connFrames.size() == 2u; }}},
        {ui::ID_FILE_LOG_CONNECTION_DATA, {nothing, [this] { return Doc().IsLogging(); }}},
        {ui::ID_APP_EXIT,
         {[this] {
              // The exit prompt is answered "no" without remembering the answer, and Exit is then
              // expected to close every connection.
              ui::LastWishAnswer no;
              no.remember = false;
              prompts.AnswerLastWish(no);
          },
          [this] { return app->m_connFrames.empty(); }}},
        {ui::ID_TRANSFER_RECEIVE_ALL, {nmea2000Gateway, [this] { return Sent("SetOperatingMode 2"); }}},
        {ui::ID_TRANSFER_NORMAL,
         {nmea2000Gateway, [this] {
              // Normal must both send its call to the gateway and record Normal as the desired
              // mode.
              return Sent("SetOperatingMode 1") && app->m_desiredOperatingMode == OPERATING_MODE_TRANSFER_NORMAL;
          }}},
        {ui::ID_CHOOSE_LOG_DIRECTORY, {[this] { prompts.AnswerFolder(folder.path() + "/logs"); },
                                       [this] { return app->m_logDirectory == folder.path().toStdString() + "/logs"; }}},
        {ui::ID_AUTO_SAVE_CHANGES, {nothing, [this] { return Main().m_autoSave; }}},
        {ui::ID_VIEW_TOOLBAR, {nothing, [this] { return ToolBar().isHidden(); }}},
        {ui::ID_VIEW_STATUS_BAR, {nothing, [this] { return Main().statusBar()->isHidden(); }}},
        {ui::ID_VIEW_REFRESH,
         {[this, spy] {
              // The spy goes in at tab 0 and is made current, so exactly one Refresh has to reach
              // it.
              CTabbedView& left = Frame().Pane(ui::Column::Left);
              *spy = new SpyView(Doc());
              left.insertTab(0, *spy, "Spy");
              left.setCurrentWidget(*spy);
          },
          [spy] { return (*spy)->refreshes == 1; }}},
        {ui::ID_WINDOW_CASCADE,
         {twoConnections, [=] { return second().left() > 0 && second().top() > 0; }}},
        {ui::ID_WINDOW_TILE_HORZ,
         {twoConnections, [=] { return second().topLeft() == QPoint(0, area().height() / 2); }}},
        {ui::ID_WINDOW_TILE_VERT,
         {twoConnections, [=] { return second().topLeft() == QPoint(area().width() / 2, 0); }}},
        {ui::ID_APP_ABOUT,
         {[about, aboutSeen] {
              *about = std::make_unique<ui_test::WhenModalShows>([aboutSeen](QWidget* modal) {
                  // Collects every label's text from the About dialog, then rejects the dialog so
                  // the modal call returns.
                  for (QLabel* label : modal->findChildren<QLabel*>())
                      *aboutSeen += label->text();
                  qobject_cast<QDialog*>(modal)->reject();
              });
          },
          [about, aboutSeen] {
              // Removes the modal hook before checking the collected text.
              about->reset();
              return aboutSeen->startsWith("Version ");
          }}},
        {ui::ID_FILE_OPEN, {[this] { prompts.AnswerFileToOpen(folder.path() + "/harbour.log"); },
                            [this] { return Doc().GetTitle() == "harbour.log" && app->m_connFrames.size() == 2u; }}},
        {ui::ID_FILE_SAVE, {[this] { prompts.AnswerFileToSave(folder.path() + "/harbour.nmea"); },
                            [this] {
                                // Saving must rename the document and also write the file into the
                                // folder.
                                return Doc().GetTitle() == "harbour.nmea" &&
                                       QFileInfo::exists(folder.path() + "/harbour.nmea");
                            }}},
        // From the third of three, the next is the first and the previous the second.
        {ui::ID_NEXT_WINDOW, {threeConnections, [=] { return isActive(0); }}},
        {ui::ID_PREV_WINDOW, {threeConnections, [=] { return isActive(1); }}},
        // The second of two closes, and the first is the active one.
        {ui::ID_CLOSE_WINDOW,
         {twoConnections, [=, this] { return app->m_connFrames.at(1)->IsClosing() && isActive(0); }}},
        {ui::ID_NEXT_PANE, {focusOnTheLeft, focusOnTheRight}},
        {ui::ID_PREV_PANE, {focusOnTheLeft, focusOnThePortBox}},
        {ui::ID_NEXT_TAB, {focusOnTheLeft, [=] { return leftFront(1); }}},
        {ui::ID_PREV_TAB, {focusOnTheLeft, [=] { return leftFront(2); }}},
        {ui::ID_EDIT_UNDO, {noteThePrompts, unchanged}},
        {ui::ID_EDIT_CUT, {noteThePrompts, unchanged}},
        {ui::ID_EDIT_COPY, {noteThePrompts, unchanged}},
        {ui::ID_EDIT_PASTE, {noteThePrompts, unchanged}},
    };
}

TEST_F(CommandTable, EachCommandsItemKeysAndButtonAreThereAndReachItsHandler)
{
    Start(true);
    for (const ui::Command& command : ui::Commands()) {
        SCOPED_TRACE(command.id);
        QAction* item = Main().Action(command.id);
        ASSERT_NE(item, nullptr);
        // A command with a menu must sit in that menu; one without a menu must be among the
        // window's own actions.
        if (command.menu != ui::Menu::None) {
            ASSERT_NE(MenuOf(command.menu), nullptr);
            EXPECT_TRUE(MenuOf(command.menu)->actions().contains(item));
        } else {
            EXPECT_TRUE(Main().actions().contains(item));
        }
        EXPECT_EQ(item->text(), command.text);
        QList<QKeySequence> keys;
        for (const char* key : command.keys)
            if (key != nullptr)
                keys << QKeySequence(key);
        // The shortcuts must match the table's non-null keys, in the table's order.
        EXPECT_EQ(item->shortcuts(), keys);
        QAction* button = ButtonOf(command);
        // A button exists exactly when the command has a toolbar position above zero, and it is a
        // separate action from the menu item, so each path is tested on its own.
        EXPECT_EQ(button != nullptr, command.tool.position > 0);
        if (button != nullptr) {
            EXPECT_EQ(button->toolTip(), command.tool.tip);
            EXPECT_NE(button, item);
        }
    }

    // Each command is triggered once through its item and, where it has one, once through its
    // button, each time on a fresh application so that no effect carries over.
    const std::map<int, Effect> effects = Effects();
    for (const ui::Command& command : ui::Commands()) {
        const auto effect = effects.find(command.id);
        // Every command in the table must have an effect entry; a new command fails here until it
        // gets one.
        ASSERT_NE(effect, effects.end()) << command.id << " has no effect to be seen by";
        for (const bool onTheToolbar : {false, true}) {
            if (onTheToolbar && command.tool.position == 0)
                continue;
            SCOPED_TRACE(std::to_string(command.id) + (onTheToolbar ? " (button)" : ""));
            Start(true);
            QAction* action = onTheToolbar ? ButtonOf(command) : Main().Action(command.id);
            effect->second.arrange();
            // Updates again after arrange, because arranging can change which items are enabled.
            Main().UpdateCommandUI();
            EXPECT_TRUE(action->isEnabled());
            action->trigger();
            EXPECT_TRUE(effect->second.done());
        }
    }
}

// Without an active connection every command that needs one is disabled, its menu item, keys and
// toolbar button alike, and nothing comes of it; the others reach the application's handler.
TEST_F(CommandTable, WithoutAConnectionEveryCommandThatNeedsOneIsDisabledAndDoesNothing)
{
    // Every command of the table: whether it needs a connection.
    const std::map<int, bool> needsAConnection = {
        {ui::ID_FILE_NEW_CONNECTION, false},
        {ui::ID_FILE_LOG_CONNECTION_DATA, true},
        {ui::ID_APP_EXIT, false},
        {ui::ID_TRANSFER_RECEIVE_ALL, false},
        {ui::ID_TRANSFER_NORMAL, false},
        {ui::ID_CHOOSE_LOG_DIRECTORY, false},
        {ui::ID_AUTO_SAVE_CHANGES, false},
        {ui::ID_VIEW_TOOLBAR, false},
        {ui::ID_VIEW_STATUS_BAR, false},
        {ui::ID_VIEW_REFRESH, true},
        {ui::ID_WINDOW_CASCADE, true},
        {ui::ID_WINDOW_TILE_HORZ, true},
        {ui::ID_WINDOW_TILE_VERT, true},
        {ui::ID_APP_ABOUT, false},
        {ui::ID_FILE_OPEN, false},
        {ui::ID_FILE_SAVE, true},
        {ui::ID_NEXT_WINDOW, true},
        {ui::ID_PREV_WINDOW, true},
        {ui::ID_CLOSE_WINDOW, true},
        {ui::ID_NEXT_PANE, true},
        {ui::ID_PREV_PANE, true},
        {ui::ID_NEXT_TAB, true},
        {ui::ID_PREV_TAB, true},
        {ui::ID_EDIT_UNDO, false},
        {ui::ID_EDIT_CUT, false},
        {ui::ID_EDIT_COPY, false},
        {ui::ID_EDIT_PASTE, false},
    };
    // Each command gets its own fresh application without a connection.
    for (const ui::Command& command : ui::Commands()) {
        SCOPED_TRACE(command.id);
        const auto needs = needsAConnection.find(command.id);
        ASSERT_NE(needs, needsAConnection.end()) << "a command the table here does not know";
        Start(false);
        EXPECT_EQ(Main().Action(command.id)->isEnabled(), !needs->second);
        QAction* button = ButtonOf(command);
        if (button != nullptr) {
            EXPECT_EQ(button->isEnabled(), !needs->second);
        }
        if (!needs->second)
            continue;
        // The prompts and library calls are snapshotted first, so that the item, the button and a
        // direct OnCommand together must add nothing and create no frame.
        const std::size_t shown = prompts.AllShown().size();
        const std::vector<std::string> calls = ui_test::FakeLibrary().calls;
        for (QAction* action : {Main().Action(command.id), button})
            if (action != nullptr)
                action->trigger();
        Main().OnCommand(command.id);
        EXPECT_TRUE(app->m_connFrames.empty());
        EXPECT_EQ(prompts.AllShown().size(), shown);
        EXPECT_EQ(ui_test::FakeLibrary().calls, calls);
    }
    // The map must be exactly as long as the table, so it lists no id beyond the commands checked
    // above.
    EXPECT_EQ(needsAConnection.size(), ui::Commands().size());

    struct Case {
        int id;
        std::function<bool()> done;
    };
    // Without a connection, the two Transfer commands only change the desired mode and must not
    // call the library.
    const Case cases[] = {
        {ui::ID_TRANSFER_NORMAL, [this] { return app->m_desiredOperatingMode == OPERATING_MODE_TRANSFER_NORMAL; }},
        {ui::ID_TRANSFER_RECEIVE_ALL,
         [this] { return app->m_desiredOperatingMode == OPERATING_MODE_TRANSFER_RECEIVE_ALL; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Start(false);
        // Receive All starts from Normal, so that its change is visible.
        if (c.id == ui::ID_TRANSFER_RECEIVE_ALL)
            app->m_desiredOperatingMode = OPERATING_MODE_TRANSFER_NORMAL;
        Main().Action(c.id)->trigger();
        EXPECT_TRUE(c.done());
        EXPECT_TRUE(ui_test::FakeLibrary().calls.empty());
    }
}

// Without a connection the toolbar buttons of the commands that need one look disabled: greyed,
// unlike the same button with a connection, and flat under the pointer, where an enabled button
// rises.
TEST_F(CommandTable, WithoutAConnectionTheButtonsOfTheCommandsThatNeedOneAreGreyedAndStayFlatUnderThePointer)
{
    const struct {
        const char* tip;
        bool needsAConnection;
    } cases[] = {{"About", false}, {"Refresh", true}, {"Toggle Log File", true}};
    // The null is cast so that both returns give the lambda the same return type, QWidget*.
    const auto buttonFor = [this](const char* tip) {
        for (QAction* action : ToolBar().actions())
            if (action->toolTip() == tip)
                return ToolBar().widgetForAction(action);
        return static_cast<QWidget*>(nullptr);
    };
    // Grabbing images and hovering need a visible, active window.
    const auto showMain = [this] {
        Main().show();
        Main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    };
    std::map<std::string, QImage> connected;
    // Reference images taken with a connection, while every button is enabled.
    Start(true);
    showMain();
    for (const auto& c : cases)
        connected[c.tip] = buttonFor(c.tip)->grab().toImage();

    Start(false);
    showMain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        QWidget* button = buttonFor(c.tip);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), !c.needsAConnection);
        const QImage still = button->grab().toImage();
        // A button that needs a connection must look different from its connected image, that is,
        // greyed; About must look the same.
        EXPECT_EQ(still == connected[c.tip], !c.needsAConnection) << "greyed";
        // An enabled button must change under the pointer, while a disabled one must render
        // identically.
        QTest::mouseMove(button, button->rect().center());
        ASSERT_TRUE(button->underMouse());
        EXPECT_EQ(button->grab().toImage() == still, c.needsAConnection) << "raised under the pointer";
        // Moves the pointer away to the status bar, so the next button starts unhovered.
        QTest::mouseMove(Main().statusBar(), Main().statusBar()->rect().center());
    }
}

}  // namespace
