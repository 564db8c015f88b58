// CMainFrame: the program's main window, the MDI frame of the connection frames. Its title is
// always "Keelsight"; its menus, keys and toolbar issue the program's commands (command_ids.h),
// which go to the active connection's frame and document first, then to this frame, then to the
// application. It always reflects the active connection (QMdiArea::currentSubWindow).
#pragma once

#include "ui/frame/command_ids.h"

#include <QMainWindow>

#include <boost/function.hpp>

#include <map>

class CKeelsightApp;
class CNMEAConnDoc;
class CNMEAConnFrame;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

class CMainFrame final : public QMainWindow {
public:
    explicit CMainFrame(CKeelsightApp& app);
    ~CMainFrame() override;

    QMdiArea& MdiArea() const { return *m_mdiArea; }
    // Adds the frame to the MDI area and makes it the active one.
    void AddConnectionFrame(CNMEAConnFrame* frame);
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
    void ShowPortInUse();

    // The bus-load reports of the active connection.
    int OnBusLoad(int load);
    boost::function<int(int)> m_onBusLoad;

    bool m_autoSave = false;
    // Runs the closing of the main window before the documents close (the session or the exit
    // question); empty until sessions are kept.
    std::function<void()> m_onClosing;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    QAction* AddAction(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys = {});
    QAction* MakeAction(int id, const QString& text, const QList<QKeySequence>& keys = {});
    void OnSubWindowActivated(QMdiSubWindow* window);
    void TileHorizontally();
    void TileVertically();
    void CloseAllConnections();

    CKeelsightApp& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    std::map<int, QAction*> m_actions;
    CNMEAConnFrame* m_activeFrame = nullptr;
    CNMEAConnDoc* m_busLoadDocument = nullptr;
    bool m_settingTitle = false;
};
