#include "ui/frame/main_frame.h"

#include "ui/common/app_icons.h"
#include "ui/common/caption.h"
#include "ui/document/conn_doc.h"
#include "ui/controls/led.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/frame_host.h"
#include "ui/frame/loading_bar.h"
#include "ui/frame/status_panes.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <utility>

using namespace ui;

CMainFrame::CMainFrame(ui::FrameHost& app) : m_app(app)
{
    m_onBusLoad = [this](int load) { return OnBusLoad(load); };
    setWindowTitle(ProgramCaption());
    // The window carries the application's icon (the main window's, set at start): an icon of its
    // own would be turned into the window system's form twice as the window is made.
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    QObject::connect(m_mdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow* window) { OnSubWindowActivated(window); });
    CreateMenus();
    CreateToolBar();
    CreateBars();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    if (m_portWatch != nullptr)
        m_portWatch->Stop();
    m_tickTimer.Elapsed.Disconnect(&m_onTick);
    // The application no longer names this frame while it goes, so the active connection is let
    // go of here, and the activations Qt reports while the windows are torn down are not followed.
    QObject::disconnect(m_mdiArea, nullptr, this, nullptr);
    if (CNMEAConnFrame* active = std::exchange(m_activeFrame, nullptr))
        OnConnectionDeactivated(active->GetDocument());
    CloseAllConnections();
}

void CMainFrame::CreateBars()
{
    m_statusPanes = std::make_unique<ui::StatusPanes>(*statusBar());
    m_wndRxLoadBar = new CLoadingBar(this);
    m_wndRxLoadBar->setObjectName(QStringLiteral("rxLoadBar"));
    m_wndRxLoadBar->InitMeter(QStringLiteral("PC Receive Load "));
    m_wndBusLoadBar = new CLoadingBar(this);
    m_wndBusLoadBar->setObjectName(QStringLiteral("busLoadBar"));
    m_wndBusLoadBar->InitMeter(QStringLiteral("NMEA 2000 Bus Load "));
    m_wndCommsBar = new CCommsBar(this);
    // The bands in their order along the top: toolbar, communications, bus load, receive load.
    for (QToolBar* band : {static_cast<QToolBar*>(m_wndCommsBar), static_cast<QToolBar*>(m_wndBusLoadBar),
                           static_cast<QToolBar*>(m_wndRxLoadBar)}) {
        band->setMovable(false);
        addToolBar(Qt::TopToolBarArea, band);
    }
    m_wndCommsBar->m_onPortDropDown = [this] { OnPortDropDown(); };
    m_wndCommsBar->m_onPortSelChange = [this](int port) { OnPortSelChange(port); };
    m_wndCommsBar->m_onBaudSelChange = [this](int baud) { OnBaudSelChange(baud); };
}

int CMainFrame::OnCreate()
{
    m_wndCommsBar->FillPortList(m_app.Ports());
    m_wndCommsBar->ShowPortNotOpen();
    m_wndCommsBar->FillBaudList(m_app.Ports().baudRates);
    m_onTick = [this] { return OnTimer(); };
    m_tickTimer.Elapsed.Connect(&m_onTick);
    m_tickTimer.SetPeriod(100);
    m_tickTimer.Start();
    if (!m_tickTimer.m_enabled)
        return -1;
    m_portWatch = m_app.PortWatch();
    if (m_portWatch != nullptr)
        m_portWatch->Start([this](platform::PortChange change, int port) { OnDeviceChange(change, port); });
    return 0;
}

QAction* CMainFrame::MakeAction(int id, const QString& text, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("command_%1").arg(id));
    action->setData(id);
    action->setShortcuts(keys);
    QObject::connect(action, &QAction::triggered, this, [this, id] {
        OnCommand(id);
        UpdateCommandUI();
    });
    // A command on the menu and on the toolbar: Action() gives the menu's.
    m_actions.emplace(id, action);
    return action;
}

QAction* CMainFrame::AddAction(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys)
{
    QAction* action = MakeAction(id, text, keys);
    menu->addAction(action);
    return action;
}

QAction* CMainFrame::Action(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void CMainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    AddAction(file, ID_FILE_NEW_CONNECTION, QStringLiteral("&New Connection"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    QAction* log = AddAction(file, ID_FILE_LOG_CONNECTION_DATA, QStringLiteral("Log Connection Data"));
    log->setCheckable(true);
    m_logActions.push_back(log);
    file->addSeparator();
    AddAction(file, ID_APP_EXIT, QStringLiteral("E&xit"));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    QMenu* preferences = edit->addMenu(QStringLiteral("&Preferences..."));
    m_preferencesMenu = preferences;
    AddAction(preferences, ID_TRANSFER_RECEIVE_ALL, QStringLiteral("Transfer: Receive All"))->setCheckable(true);
    AddAction(preferences, ID_TRANSFER_NORMAL, QStringLiteral("Transfer: Normal"))->setCheckable(true);
    preferences->addSeparator();
    AddAction(preferences, ID_CHOOSE_LOG_DIRECTORY, QStringLiteral("&Choose Log directory..."));
    AddAction(preferences, ID_AUTO_SAVE_CHANGES, QStringLiteral("Auto Save Changes"))->setCheckable(true);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    AddAction(view, ID_VIEW_TOOLBAR, QStringLiteral("&Toolbar"))->setCheckable(true);
    AddAction(view, ID_VIEW_STATUS_BAR, QStringLiteral("&Status Bar"))->setCheckable(true);
    view->addSeparator();
    AddAction(view, ID_VIEW_REFRESH, QStringLiteral("Refresh"));

    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    AddAction(window, ID_WINDOW_CASCADE, QStringLiteral("&Cascade"));
    AddAction(window, ID_WINDOW_TILE_HORZ, QStringLiteral("&Tile Horizontally"));
    AddAction(window, ID_WINDOW_TILE_VERT, QStringLiteral("&Tile Vertically"));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    AddAction(help, ID_APP_ABOUT, QStringLiteral("&About Keelsight..."));

    for (QMenu* menu : {file, edit, preferences, view, window, help})
        QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });

    // Keys without a menu item.
    addAction(MakeAction(ID_FILE_OPEN, QStringLiteral("Open"), {QKeySequence(Qt::CTRL | Qt::Key_O)}));
    addAction(MakeAction(ID_FILE_SAVE, QStringLiteral("Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)}));
    addAction(MakeAction(ID_NEXT_PANE, QStringLiteral("Next Pane"), {QKeySequence(Qt::Key_F6)}));
    addAction(MakeAction(ID_PREV_PANE, QStringLiteral("Previous Pane"), {QKeySequence(Qt::SHIFT | Qt::Key_F6)}));
    // Undo, cut, copy and paste have no handler in the program; their keys do nothing here.
    addAction(MakeAction(ID_EDIT_UNDO, QStringLiteral("Undo"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}));
    addAction(MakeAction(ID_EDIT_CUT, QStringLiteral("Cut"),
                         {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}));
    addAction(MakeAction(ID_EDIT_COPY, QStringLiteral("Copy"),
                         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
    addAction(MakeAction(ID_EDIT_PASTE, QStringLiteral("Paste"),
                         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}));
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(16, 15));
    QAction* about = MakeAction(ID_APP_ABOUT, QStringLiteral("About"));
    about->setIcon(AboutToolIcon());
    about->setToolTip(QStringLiteral("About"));
    QAction* refresh = MakeAction(ID_VIEW_REFRESH, QStringLiteral("Refresh"));
    refresh->setIcon(RefreshToolIcon());
    refresh->setToolTip(QStringLiteral("Refresh"));
    QAction* log = MakeAction(ID_FILE_LOG_CONNECTION_DATA, QStringLiteral("Log Connection Data"));
    log->setIcon(LogToolIcon());
    log->setToolTip(QStringLiteral("Toggle Log File"));
    log->setCheckable(true);
    m_logActions.push_back(log);
    m_toolBar->addAction(about);
    m_toolBar->addSeparator();
    m_toolBar->addAction(refresh);
    m_toolBar->addSeparator();
    m_toolBar->addAction(log);
}

void CMainFrame::AddConnectionFrame(CNMEAConnFrame* frame)
{
    frame->installEventFilter(this);
    m_mdiArea->addSubWindow(frame);
    frame->show();
    ActivateFrame(frame);
}

void CMainFrame::ActivateFrame(CNMEAConnFrame* frame)
{
    m_mdiArea->setActiveSubWindow(frame);
    OnSubWindowActivated(frame);
}

CNMEAConnFrame* CMainFrame::ActiveFrame() const
{
    return m_activeFrame;
}

CNMEAConnDoc* CMainFrame::ActiveDocument() const
{
    return m_activeFrame ? &m_activeFrame->GetDocument() : nullptr;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow*)
{
    // Found by identity among the listed frames: a frame leaves the list first thing in its
    // destruction, and the area still names it while its base classes are torn down.
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    CNMEAConnFrame* next = nullptr;
    for (CNMEAConnFrame* frame : m_app.ConnFrames())
        if (frame == current && !frame->IsClosing())
            next = frame;
    if (next == m_activeFrame)
        return;
    CNMEAConnFrame* previous = m_activeFrame;
    m_activeFrame = next;
    if (previous != nullptr)
        previous->OnMDIActivate(false);
    if (next != nullptr)
        next->OnMDIActivate(true);
    UpdateCommandUI();
    UpdateTitle();
}

void CMainFrame::OnConnectionGone(CNMEAConnFrame* frame)
{
    if (m_activeFrame == frame) {
        m_activeFrame = nullptr;
        UpdateTitle();
    }
}

void CMainFrame::OnConnectionActivated(CNMEAConnDoc& document)
{
    m_busLoadDocument = &document;
    document.m_device.BusLoadReceived.Connect(&m_onBusLoad);
    // A port found not present shows as none, as it did when its open was refused.
    SelectPort(document.IsPortMissing() ? 0 : document.m_wrapper.GetPort());
    SelectBaudRate(document.m_wrapper.GetBaud());
    // A port merely closed keeps the yellow of the deactivation.
    if (document.m_wrapper.IsOpen() || document.IsPortRefused())
        ShowPortState(document);
    ShowBusLoadBar(document.m_device.m_operatingMode == OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    UpdateStatusPanes();
}

void CMainFrame::OnConnectionDeactivated(CNMEAConnDoc& document)
{
    document.m_device.BusLoadReceived.Disconnect(&m_onBusLoad);
    if (m_busLoadDocument == &document)
        m_busLoadDocument = nullptr;
    m_wndCommsBar->ShowPortNotOpen();
    SelectPort(0);
    ShowBusLoadBar(false);
}

void CMainFrame::SelectPort(int port)
{
    m_wndCommsBar->SelectPort(port);
}

void CMainFrame::SelectBaudRate(int baud)
{
    m_wndCommsBar->SelectBaudRate(baud);
}

void CMainFrame::ShowPortRefused()
{
    m_wndCommsBar->SetPortColour(ui::kPortInUse);
}

void CMainFrame::ShowPortState(CNMEAConnDoc& document)
{
    if (document.m_wrapper.IsOpen())
        m_wndCommsBar->SetPortColour(ui::kPortOpen);
    else if (document.IsPortRefused())
        m_wndCommsBar->SetPortColour(ui::kPortInUse);
    else
        m_wndCommsBar->SetPortColour(ui::kPortNotOpen);
}

void CMainFrame::OnPortDropDown()
{
    if (m_app.ConnFrames().empty())
        m_app.OnFileNewConnection();
}

void CMainFrame::OnPortSelChange(int port)
{
    ApplyChoice([port](CNMEAConnDoc& document) { document.OpenPort(port); });
}

void CMainFrame::OnBaudSelChange(int baud)
{
    ApplyChoice([baud](CNMEAConnDoc& document) { document.SetBaudRate(baud); });
}

void CMainFrame::ApplyChoice(const std::function<void(CNMEAConnDoc&)>& act)
{
    CNMEAConnDoc* document = ActiveDocument();
    if (document == nullptr)
        return;
    m_wndCommsBar->ShowPortNotOpen();
    act(*document);
    ShowPortState(*document);
    UpdateStatusPanes();
}

int CMainFrame::OnBusLoad(int load)
{
    m_wndCommsBar->m_led->Blink();
    m_wndBusLoadBar->SetLoad(load);
    return 0;
}

void CMainFrame::ShowBusLoadBar(bool show)
{
    // Showing or hiding a band lays the bands out again: only on a change.
    if (m_wndBusLoadBar->isHidden() == show)
        m_wndBusLoadBar->setVisible(show);
}

int CMainFrame::OnTimer()
{
    if (CNMEAConnDoc* document = ActiveDocument()) {
        // The library leaves the load unwritten when it cannot tell.
        int load = 0;
        if (document->m_wrapper.IsOpen())
            document->m_wrapper.GetRxLoading(&load);
        m_wndRxLoadBar->SetLoad(load / 1000);
        ShowBusLoadBar(document->m_device.m_operatingMode == OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    }
    UpdateStatusPanes();
    return 0;
}

void CMainFrame::UpdateStatusPanes()
{
    ui::StatusPanes& panes = *m_statusPanes;
    CNMEAConnDoc* document = ActiveDocument();
    if (document != nullptr) {
        panes.SetText(ID_PANE_PORT, document->PanePortText());
        panes.SetText(ID_PANE_BAUD_RATE, document->PaneBaudRateText());
        panes.SetText(ID_PANE_PORT_STATE, document->PanePortStateText());
        panes.SetText(ID_PANE_TRANSFER_MODE, document->PaneTransferModeText());
        panes.SetText(ID_PANE_LOGGING, document->PaneLoggingText());
    }
    // Logging can end without a command (a log file that could not be written): the menu item and
    // the toolbar button follow the pane.
    const bool logging = document != nullptr && document->IsLogging();
    for (QAction* action : m_logActions)
        action->setChecked(logging);
    panes.SetText(ID_PANE_AUTOSAVE, m_autoSave ? QStringLiteral("Autosave") : QString());
}

void CMainFrame::OnDeviceChange(platform::PortChange change, int port)
{
    if (change == platform::PortChange::Removed && port != 0) {
        // Every connection that holds the port, not only the first: one whose open failed holds
        // the number too.
        const std::vector<CNMEAConnFrame*> frames = m_app.ConnFrames();
        for (CNMEAConnFrame* frame : frames) {
            CNMEAConnDoc& document = frame->GetDocument();
            if (frame->IsClosing() || document.m_wrapper.GetPort() != port)
                continue;
            document.OpenPort(0);
            document.SetTitle(QStringLiteral("USB device has been unplugged"));
        }
    }
    m_app.ScannedPorts().Enumerate();
    m_wndCommsBar->FillPortList(m_app.Ports());
    CNMEAConnDoc* active = ActiveDocument();
    if (active != nullptr && !active->m_wrapper.IsOpen())
        m_wndCommsBar->ShowPortNotOpen();
    UpdateStatusPanes();
}

bool CMainFrame::OnCommand(int id)
{
    CNMEAConnFrame* frame = ActiveFrame();
    CNMEAConnDoc* document = ActiveDocument();
    switch (id) {
    case ID_FILE_NEW_CONNECTION: m_app.OnFileNewConnection(); return true;
    case ID_FILE_OPEN: m_app.OnFileOpen(); return true;
    case ID_FILE_SAVE:
        if (document == nullptr)
            return false;
        document->OnFileSave();
        return true;
    case ID_FILE_LOG_CONNECTION_DATA:
        if (document != nullptr)
            document->OnFileLogConnectionData();
        return true;
    case ID_APP_EXIT: m_app.OnAppExit(); return true;
    case ID_APP_ABOUT: m_app.OnAppAbout(); return true;
    case ID_TRANSFER_RECEIVE_ALL:
    case ID_TRANSFER_NORMAL:
        if (document == nullptr) {
            id == ID_TRANSFER_NORMAL ? m_app.OnTransferNormal() : m_app.OnTransferReceiveAll();
        } else if (document->IsTransferEnabled()) {
            id == ID_TRANSFER_NORMAL ? document->OnTransferNormal() : document->OnTransferReceiveAll();
        }
        return true;
    case ID_CHOOSE_LOG_DIRECTORY: m_app.OnChooseLogDirectory(); return true;
    case ID_AUTO_SAVE_CHANGES: m_autoSave = !m_autoSave; return true;
    case ID_VIEW_REFRESH:
        if (frame != nullptr)
            frame->OnViewRefresh();
        return true;
    case ID_VIEW_TOOLBAR: m_toolBar->setVisible(!m_toolBar->isVisible()); return true;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(!statusBar()->isVisible()); return true;
    case ID_WINDOW_CASCADE: m_mdiArea->cascadeSubWindows(); return true;
    case ID_WINDOW_TILE_HORZ: Tile(Qt::Horizontal); return true;
    case ID_WINDOW_TILE_VERT: Tile(Qt::Vertical); return true;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
        if (frame != nullptr)
            frame->OnNextPane();
        return frame != nullptr;
    default: return false;
    }
}

void CMainFrame::UpdateCommandUI()
{
    CNMEAConnDoc* document = ActiveDocument();
    const auto set = [this](int id, bool enabled, bool checked) {
        for (QAction* action : findChildren<QAction*>()) {
            if (action->data().toInt() != id)
                continue;
            action->setEnabled(enabled);
            if (action->isCheckable())
                action->setChecked(checked);
        }
    };
    set(ID_FILE_LOG_CONNECTION_DATA, true, document != nullptr && document->IsLogging());
    if (document != nullptr) {
        const bool enabled = document->IsTransferEnabled();
        set(ID_TRANSFER_RECEIVE_ALL, enabled, document->IsTransferChecked(OPERATING_MODE_TRANSFER_RECEIVE_ALL));
        set(ID_TRANSFER_NORMAL, enabled, document->IsTransferChecked(OPERATING_MODE_TRANSFER_NORMAL));
    } else {
        set(ID_TRANSFER_RECEIVE_ALL, true, m_app.DesiredOperatingMode() == OPERATING_MODE_TRANSFER_RECEIVE_ALL);
        set(ID_TRANSFER_NORMAL, true, m_app.DesiredOperatingMode() == OPERATING_MODE_TRANSFER_NORMAL);
    }
    set(ID_AUTO_SAVE_CHANGES, true, m_autoSave);
    // The connection's menu names the submenu without its mnemonic.
    m_preferencesMenu->setTitle(document != nullptr ? QStringLiteral("Preferences...") : QStringLiteral("&Preferences..."));
    set(ID_FILE_SAVE, document != nullptr, false);
    set(ID_VIEW_TOOLBAR, true, !m_toolBar->isHidden());
    set(ID_VIEW_STATUS_BAR, true, !statusBar()->isHidden());
}

void CMainFrame::Tile(Qt::Orientation orientation)
{
    // Horizontally: one above another, each the area's full width; vertically: side by side.
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    const bool stacked = orientation == Qt::Horizontal;
    const int step = (stacked ? area.height() : area.width()) / count;
    int offset = 0;
    for (QMdiSubWindow* window : windows) {
        window->showNormal();
        if (stacked)
            window->setGeometry(0, offset, area.width(), step);
        else
            window->setGeometry(offset, 0, step, area.height());
        offset += step;
    }
}

void CMainFrame::CloseAllConnections()
{
    QObject::disconnect(m_mdiArea, &QMdiArea::subWindowActivated, this, nullptr);
    if (CNMEAConnFrame* active = m_activeFrame) {
        m_activeFrame = nullptr;
        active->OnMDIActivate(false);
    }
    // Each document closes its port while its views and the bars still exist.
    const std::vector<CNMEAConnFrame*> frames = m_app.ConnFrames();
    for (CNMEAConnFrame* frame : frames)
        delete frame;
}

void CMainFrame::OnClose()
{
    m_app.OnMainFrameClose();
    CloseAllConnections();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    OnClose();
    event->accept();
}

QString CMainFrame::ExpectedTitle() const
{
    if (m_activeFrame != nullptr && m_activeFrame->isMaximized() && !m_activeFrame->windowTitle().isEmpty())
        return QStringLiteral("%1 - [%2]").arg(ProgramCaption(), m_activeFrame->windowTitle());
    return ProgramCaption();
}

void CMainFrame::UpdateTitle()
{
    const QString expected = ExpectedTitle();
    if (windowTitle() == expected || m_settingTitle)
        return;
    m_settingTitle = true;
    setWindowTitle(expected);
    m_settingTitle = false;
}

bool CMainFrame::event(QEvent* event)
{
    // The MDI area sets a title of its own when a window is maximised or restored.
    if (event->type() == QEvent::WindowTitleChange)
        UpdateTitle();
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_activeFrame &&
        (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowStateChange))
        UpdateTitle();
    return QMainWindow::eventFilter(watched, event);
}
