// CMainFrame: the program's main window, the MDI frame of the connection frames. Its title is
// "Keelsight", and "Keelsight - [<title>]" while the active connection's window is maximised, so
// the connection's title (such as its unplugged notice) stays in sight when the connection's own
// title bar is hidden; its menus, keys and toolbar issue the program's commands (command_ids.h),
// which go to the active connection's frame and document first, then to this frame, then to the
// application. It always reflects the active connection (QMdiArea::currentSubWindow).
#pragma once

#include "link/events/timer.h"
#include "platform/port_watch.h"
#include "ui/common/command_ids.h"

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

    // Runs the command as the menus do: the active connection first, then this frame, then the
    // application. False when nothing handles it.
    bool OnCommand(int id);
    // Enabled and checked states of the commands, from the active connection or the application.
    void UpdateCommandUI();
    QAction* Action(int id) const;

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
    // Green when the document's port is open, red when its last open was refused, else yellow.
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
    // The texts of the status panes: the active connection's, and the autosave pane.
    void UpdateStatusPanes();
    // A serial port arrived or went: a removed port closes every connection that holds it, and
    // the port box is refilled from a new scan.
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
    QAction* AddAction(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys = {});
    QAction* MakeAction(int id, const QString& text, const QList<QKeySequence>& keys = {});
    void OnSubWindowActivated(QMdiSubWindow* window);
    QString ExpectedTitle() const;
    void UpdateTitle();
    void Tile(Qt::Orientation orientation);
    void CloseAllConnections();
    void CreateBars();
    void ShowBusLoadBar(bool show);
    // A port or rate choice: yellow while the active connection acts on it, then green when its
    // port is open, red when the open was refused.
    void ApplyChoice(const std::function<void(CNMEAConnDoc&)>& act);

    ui::FrameHost& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    // The menu item and the toolbar button of connection-data logging, checked while it is on.
    std::vector<QAction*> m_logActions;
    QMenu* m_preferencesMenu = nullptr;
    std::map<int, QAction*> m_actions;
    CNMEAConnFrame* m_activeFrame = nullptr;
    CNMEAConnDoc* m_busLoadDocument = nullptr;
    bool m_settingTitle = false;
    Timer m_tickTimer;
    boost::function<int()> m_onTick;
    platform::PortWatch* m_portWatch = nullptr;
};
