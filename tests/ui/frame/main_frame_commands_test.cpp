// The main window's commands as the user meets them: the menus in their order with their texts,
// marks and keys, the keys without a menu item, the toolbar, and each item's enabled and checked
// state with and without an active connection.
#include "tests/ui/support/app_fixture.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <functional>
#include <map>
#include <string>

using testing::ElementsAre;

namespace {

constexpr int32_t kFamily1Model = 7;
constexpr int32_t kFamily2Model = 14;

QString Keys(const QAction& action)
{
    QStringList keys;
    for (const QKeySequence& key : action.shortcuts())
        keys << key.toString(QKeySequence::PortableText);
    return keys.isEmpty() ? QString() : " [" + keys.join(", ") + "]";
}

QString Describe(const QAction& action)
{
    if (action.isSeparator())
        return "---";
    return action.text() + (action.isCheckable() ? " (check)" : "") + Keys(action);
}

// One line an entry, a submenu's entries indented under it.
void DescribeMenu(const QList<QAction*>& actions, const QString& indent, QStringList& lines)
{
    for (QAction* action : actions) {
        lines << indent + Describe(*action);
        if (QMenu* submenu = action->menu())
            DescribeMenu(submenu->actions(), indent + "  ", lines);
    }
}

class MainFrameCommands : public ui_test::AppFixture {
protected:
    MainFrameCommands()
    {
        MakeApp();
        app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        EXPECT_TRUE(app->InitInstance());
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    QToolBar& ToolBar() { return *Main().findChild<QToolBar*>("toolbar"); }

    // Every menu item and toolbar button by where it sits, "File/Log Connection Data",
    // "Toolbar/Toggle Log File", with "+" for enabled or "-" for disabled, then "x" when checked.
    std::map<std::string, std::string> States()
    {
        Main().UpdateCommandUI();
        std::map<std::string, std::string> states;
        const std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions,
                                                                                  const QString& path) {
            for (QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                const QString name = path + QString(action->text()).remove('&');
                if (QMenu* submenu = action->menu())
                    walk(submenu->actions(), name + "/");
                else
                    states[name.toStdString()] = std::string(action->isEnabled() ? "+" : "-") + (action->isChecked() ? "x" : "");
            }
        };
        walk(Main().menuBar()->actions(), "");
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
    DescribeMenu(Main().menuBar()->actions(), "", menus);
    EXPECT_THAT(menus, ElementsAre("&File", "  &New Connection [Ctrl+N]", "  Log Connection Data (check)", "  ---",
                                   "  E&xit", "&Edit", "  Preferences...", "    Transfer: Receive All (check)",
                                   "    Transfer: Normal (check)", "    ---", "    &Choose Log directory...",
                                   "    Auto Save Changes (check)", "&View", "  &Toolbar (check)",
                                   "  &Status Bar (check)", "  ---", "  Refresh", "&Window", "  &Cascade",
                                   "  &Tile Horizontally", "  &Tile Vertically", "&Help", "  &About Keelsight..."));

    QStringList keys;
    for (QAction* action : Main().actions())
        keys << Describe(*action);
    EXPECT_THAT(keys, ElementsAre("Open [Ctrl+O]", "Save [Ctrl+S]", "Next Pane [F6]", "Previous Pane [Shift+F6]",
                                  "Undo [Ctrl+Z, Alt+Backspace]", "Cut [Ctrl+X, Shift+Del]",
                                  "Copy [Ctrl+C, Ctrl+Ins]", "Paste [Ctrl+V, Shift+Ins]"));

    QStringList buttons;
    for (QAction* action : ToolBar().actions())
        buttons << (action->isSeparator() ? "---" : action->toolTip() + (action->isCheckable() ? " (check)" : "") +
                                                        Keys(*action) + (action->icon().isNull() ? "" : " (icon)"));
    EXPECT_THAT(buttons, ElementsAre("About (icon)", "---", "Refresh (icon)", "---", "Toggle Log File (check) (icon)"));
}

// What changes from one situation to the next; every other item is enabled and unchecked.
TEST_F(MainFrameCommands, EachItemsStateFollowsTheActiveConnectionOrWithoutOneTheApplication)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::map<std::string, std::string> differences;
    };
    const auto doc = [&]() -> CNMEAConnDoc& { return *Main().ActiveDocument(); };
    const auto report = [&](int32_t model, OperatingMode_e mode) {
        doc().m_device.m_modelId = model;
        doc().m_device.m_operatingMode = mode;
    };
    const Case cases[] = {
        {"a connection whose gateway is not known yet", [] {},
         {{"Edit/Preferences.../Transfer: Receive All", "-"}, {"Edit/Preferences.../Transfer: Normal", "-"}}},
        {"an NMEA 2000 gateway in Transfer Normal", [&] { report(kFamily2Model, OPERATING_MODE_TRANSFER_NORMAL); },
         {{"Edit/Preferences.../Transfer: Normal", "+x"}}},
        {"an NMEA 2000 gateway receiving all, logging",
         [&] {
             doc().OpenPort(7);
             report(kFamily2Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
             doc().OnFileLogConnectionData();
         },
         {{"Edit/Preferences.../Transfer: Receive All", "+x"},
          {"File/Log Connection Data", "+x"},
          {"Toolbar/Toggle Log File", "+x"}}},
        {"an NMEA 0183 gateway receiving all, logging ended",
         [&] {
             doc().OnFileLogConnectionData();
             report(kFamily1Model, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
         },
         {{"Edit/Preferences.../Transfer: Receive All", "-"}, {"Edit/Preferences.../Transfer: Normal", "-"}}},
        {"auto save on, the bars hidden",
         [&] {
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
             Main().OnCommand(ui::ID_AUTO_SAVE_CHANGES);
             Main().OnCommand(ui::ID_VIEW_TOOLBAR);
             Main().OnCommand(ui::ID_VIEW_STATUS_BAR);
             delete app->m_connFrames.front();
         },
         {{"Edit/Preferences.../Transfer: Receive All", "+x"}}},
        {"no connection, the desired mode Normal", [&] { Main().OnCommand(ui::ID_TRANSFER_NORMAL); },
         {{"Edit/Preferences.../Transfer: Normal", "+x"}}},
    };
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
        EXPECT_EQ(States(), expected) << c.name;
    }
}

// Save needs a connection: without one its key is disabled.
TEST_F(MainFrameCommands, SaveIsEnabledOnlyWithAnActiveConnection)
{
    Main().UpdateCommandUI();
    EXPECT_TRUE(Main().Action(ui::ID_FILE_SAVE)->isEnabled());
    delete app->m_connFrames.front();
    Main().UpdateCommandUI();
    EXPECT_FALSE(Main().Action(ui::ID_FILE_SAVE)->isEnabled());
    EXPECT_FALSE(Main().OnCommand(ui::ID_FILE_SAVE));
}

}  // namespace
