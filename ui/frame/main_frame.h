// CMainFrame: the program's main window, the MDI frame of the connection frames. Its title is
// "Keelsight", and "Keelsight - [<title>]" while the active connection's window is maximised, so
// the connection's title (such as its unplugged notice) stays in sight when the connection's own
// title bar is hidden. Its menus, keys and toolbar are made from the command table (commands.h):
// a command goes to the active connection's handler when a connection is active and the command
// has one, otherwise to the application's (the application itself or this frame), and each item's
// enabled and checked state comes from that same handler. It always reflects the active connection
// (QMdiArea::currentSubWindow).
#pragma once

#include "link/events/timer.h"
#include "platform/port_watch.h"
#include "ui/frame/commands.h"

#include <QMainWindow>

#include <boost/function.hpp>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CCommsBar;
class CLoadingBar;
class CNMEAConnDoc;
class CNMEAConnFrame;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace ui {
class FrameHost;
class StatusPanes;
}

class CMainFrame final : public QMainWindow {
public:
    explicit CMainFrame(ui::FrameHost& app);
    ~CMainFrame() override;

    // Fills the port and baud boxes, then starts the 100 ms tick and the port watch. -1 when the
    // tick cannot be started: the program cannot run without it.
    int OnCreate();

    QMdiArea& MdiArea() const { return *m_mdiArea; }
    // Adds the frame to the MDI area and makes it the active one.
    void AddConnectionFrame(CNMEAConnFrame* frame);
    // Makes the frame the active connection.
    void ActivateFrame(CNMEAConnFrame* frame);
    // The active connection, or null.
    CNMEAConnFrame* ActiveFrame() const;
    CNMEAConnDoc* ActiveDocument() const;

    // Runs the command as its menu item, key or button does. False when it has no handler here:
    // no such command, or one that needs a connection while none is active.
    bool OnCommand(int id);
    // Enabled and checked states of every item, key and button, and the menus' titles.
    void UpdateCommandUI();
    // The command's menu item, or its key when it has no item.
    QAction* Action(int id) const;
    // What the commands act on now.
    ui::CommandTargets CurrentTargets();

    // The main window's own commands.
    void OnAutoSaveChanges() { m_autoSave = !m_autoSave; }
    void OnViewToolBar();
    void OnViewStatusBar();
    bool IsToolBarShown() const;
    bool IsStatusBarShown() const;
    void OnWindowCascade();
    // Horizontally: one above another, each the area's full width; vertically: side by side.
    void OnWindowTileHorizontally() { Tile(Qt::Horizontal); }
    void OnWindowTileVertically() { Tile(Qt::Vertical); }
    // Ctrl+F6 and Ctrl+Shift+F6: the next or previous connection becomes the active one, maximised
    // when the one before it was.
    void OnWindowNext();
    void OnWindowPrevious();

    // The active connection changes: the old one is deactivated before the new one is activated.
    void OnConnectionActivated(CNMEAConnDoc& document);
    void OnConnectionDeactivated(CNMEAConnDoc& document);
    // A frame is being destroyed: it is no longer the one to deactivate.
    void OnConnectionGone(CNMEAConnFrame* frame);

    // The port box as documents and frames drive it.
    void SelectPort(int port);
    void SelectBaudRate(int baud);
    // Red: the port cannot be opened, whatever the reason (the document's message says which).
    void ShowPortRefused();
    // The active connection's port in the port box: its entry, named as not present while the
    // connection keeps a port that is not; green when it is open, red when its last open was
    // refused or it is not present, else yellow.
    void ShowPortState(CNMEAConnDoc& document);

    // The communications bar's handlers: a user opens the port list, chooses a port or a rate.
    void OnPortDropDown();
    void OnPortSelChange(int port);
    void OnBaudSelChange(int baud);

    // The bus-load reports of the active connection: the LED flashes, the meter follows.
    int OnBusLoad(int load);
    boost::function<int(int)> m_onBusLoad;

    // Every 100 ms: the receive-load meter, the bus-load meter's visibility and the status panes.
    int OnTimer();
    // The texts of the status panes: the active connection's, and the autosave pane. Without an
    // active connection the connection's panes are empty.
    void UpdateStatusPanes();
    // A serial port arrived or went: a removed port closes every connection that holds it, one that
    // arrives is no longer refused as not present, and the port box is refilled from a new scan.
    void OnDeviceChange(platform::PortChange change, int port);

    CCommsBar* m_wndCommsBar = nullptr;
    CLoadingBar* m_wndRxLoadBar = nullptr;
    CLoadingBar* m_wndBusLoadBar = nullptr;
    std::unique_ptr<ui::StatusPanes> m_statusPanes;

    bool m_autoSave = false;

    // The main window closes: the session is saved, or the exit question asked, while every
    // connection is still open; then every connection closes.
    void OnClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // A connection window's title or maximised state changed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    // The Window menu's list of the open connections, "&1 <title>" on, the active one checked; made
    // again each time the menu opens.
    void FillWindowList();
    // The command's menu item or key, or with a tip its toolbar button.
    QAction* MakeAction(const ui::Command& command, const char* tip = nullptr);
    // The states of the commands the filter picks.
    void UpdateCommands(bool (*picks)(const ui::Command&));
    void OnSubWindowActivated(QMdiSubWindow* window);
    // The active connection is another one, or none: the commands' states, the title, the panes and,
    // with none, the receive-load meter at 0, which the tick reads only from a connection.
    void OnActiveConnectionChanged();
    void ClearConnectionPanes();
    QString ExpectedTitle() const;
    void UpdateTitle();
    void Tile(Qt::Orientation orientation);
    void CloseAllConnections();
    void CreateBars();
    // The bands along the top in rows, each whole: a band that the window's width cannot hold beside
    // those before it starts a new row.
    void ArrangeBands();
    void ShowBusLoadBar(bool show);
    // A port or rate choice: yellow while the active connection acts on it, then green when its
    // port is open, red when the open was refused; a log the close could not write is said after.
    void ApplyChoice(const std::function<void(CNMEAConnDoc&)>& act);

    ui::FrameHost& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    std::map<ui::Menu, QMenu*> m_menus;
    // Every command's actions: a menu item or key, and a toolbar button.
    std::vector<std::pair<const ui::Command*, QAction*>> m_commandActions;
    std::map<int, QAction*> m_actions;
    // The Window menu's list and the separator before it.
    std::vector<QAction*> m_windowList;
    CNMEAConnFrame* m_activeFrame = nullptr;
    CNMEAConnDoc* m_busLoadDocument = nullptr;
    bool m_settingTitle = false;
    Timer m_tickTimer;
    boost::function<int()> m_onTick;
    platform::PortWatch* m_portWatch = nullptr;
};
