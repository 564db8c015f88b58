/*
 * Runs the main window. It builds the menus, the toolbar and the bands from the command and menu
 * tables, follows which connection frame is active, and mirrors that connection's port, baud rate,
 * mode and loads in the communications bar, the load bars and the status panes. The MDI area's
 * activation signal leads to OnSubWindowActivated, which deactivates the old frame, activates the
 * new one and then refreshes commands, title and panes. OnCreate runs after construction: it fills
 * the port and baud lists, starts the tick timer that polls the active document, and starts the
 * port watch. Every action runs through OnCommand on the current targets and then refreshes the
 * command states.
 */
#include "ui/frame/main_frame.h"

#include "ui/common/caption.h"
#include "ui/document/conn_doc.h"
#include "ui/controls/led.h"
#include "ui/frame/band_rows.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/frame_host.h"
#include "ui/frame/loading_bar.h"
#include "ui/frame/status_panes.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

using namespace ui;

CMainFrame::CMainFrame(ui::FrameHost& app) : m_app(app)
{
    // Kept as a member so that each document's BusLoadReceived event can be connected to and
    // disconnected from this same handler by its address.
    m_onBusLoad = [this](int load) { return OnBusLoad(load); };
    setWindowTitle(ProgramCaption());
    // The window carries the application's icon (the main window's, set at start): an icon of its
    // own would be turned into the window system's form twice as the window is made.
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    // The window passed by the signal is ignored; OnSubWindowActivated reads the area's current
    // window itself.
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
    // m_activeFrame is cleared before the old document is deactivated, so CloseAllConnections
    // finds no active frame and does not deactivate it a second time.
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
        // The bands are fixed in place; ArrangeBands decides where a new row starts.
        band->setMovable(false);
        addToolBar(Qt::TopToolBarArea, band);
    }
    // A choice made in the communications bar reaches the active connection only through
    // ApplyChoice.
    m_wndCommsBar->m_onPortDropDown = [this] { OnPortDropDown(); };
    m_wndCommsBar->m_onPortSelChange = [this](int port) { OnPortSelChange(port); };
    m_wndCommsBar->m_onBaudSelChange = [this](int baud) { OnBaudSelChange(baud); };
}

// Returns -1 when the tick timer did not start, and 0 otherwise; the port watch is started only
// after the timer has started.
int CMainFrame::OnCreate()
{
    m_wndCommsBar->FillPortList(m_app.Ports());
    m_wndCommsBar->ShowPortNotOpen();
    m_wndCommsBar->FillBaudList(m_app.Ports().baudRates);
    m_onTick = [this] { return OnTimer(); };
    m_tickTimer.Elapsed.Connect(&m_onTick);
    // Each tick runs OnTimer, which polls the active document's receive load and mode.
    m_tickTimer.SetPeriod(100);
    m_tickTimer.Start();
    if (!m_tickTimer.m_enabled)
        return -1;
    m_portWatch = m_app.PortWatch();
    if (m_portWatch != nullptr) {
        auto report = [this](platform::PortChange change, int port) { OnDeviceChange(change, port); };
        // The watch starts from the ports the port list's last scan found, so that a change since
        // that scan is reported too, and the devices are not read twice.
        const std::optional<std::set<int>>& present = m_app.Ports().presentPorts;
        if (present)
            m_portWatch->StartFrom(std::move(report), *present);
        else
            m_portWatch->Start(std::move(report));
    }
    return 0;
}

// A non-null tip makes a toolbar button: its text and tooltip are the tip, it may get an icon, and
// it gets no shortcuts. A null tip makes the menu item, which carries the command's keys. Both are
// recorded in m_commandActions so that UpdateCommands sets their enabled and checked states
// together.
QAction* CMainFrame::MakeAction(const ui::Command& command, const char* tip)
{
    auto* action = new QAction(QString::fromUtf8(tip != nullptr ? tip : command.text), this);
    action->setObjectName(QStringLiteral("command_%1").arg(command.id));
    action->setData(command.id);
    action->setCheckable(command.checkable);
    if (tip != nullptr) {
        action->setToolTip(QString::fromUtf8(tip));
        if (command.tool.icon != nullptr)
            action->setIcon(command.tool.icon());
    } else {
        action->setShortcuts(ui::KeySequences(command));
        // A command on the menu and on the toolbar: Action() gives the menu's.
        m_actions.emplace(command.id, action);
    }
    const int id = command.id;
    // Any command may change the connection's or the window's state, so the command states are
    // refreshed after each run.
    QObject::connect(action, &QAction::triggered, this, [this, id] {
        OnCommand(id);
        UpdateCommandUI();
    });
    m_commandActions.emplace_back(&command, action);
    return action;
}

QAction* CMainFrame::Action(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void CMainFrame::CreateMenus()
{
    // A menu's parent must come earlier in the table, because m_menus.at throws std::out_of_range
    // for a parent not yet made.
    for (const ui::MenuSpec& spec : ui::Menus()) {
        const QString title = QString::fromUtf8(spec.title);
        QMenu* menu = spec.parent == ui::Menu::None ? menuBar()->addMenu(title) : m_menus.at(spec.parent)->addMenu(title);
        QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
        m_menus.emplace(spec.menu, menu);
    }
    QObject::connect(m_menus.at(ui::Menu::Window), &QMenu::aboutToShow, this, [this] { FillWindowList(); });
    for (const ui::Command& command : ui::Commands()) {
        if (command.menu != ui::Menu::None) {
            QMenu* menu = m_menus.at(command.menu);
            if (command.separatorBefore)
                menu->addSeparator();
            menu->addAction(MakeAction(command));
        } else if (command.keys.front() != nullptr) {
            addAction(MakeAction(command));
        }
    }
}

// Runs each time the Window menu is about to show. It removes the entries made the last time, then
// numbers the frames that are not closing from 1 and puts a separator before the first one. For
// example, with frames A, B (closing) and C, the entries are 1 A and 2 C.
void CMainFrame::FillWindowList()
{
    QMenu* menu = m_menus.at(ui::Menu::Window);
    for (QAction* action : std::exchange(m_windowList, {})) {
        menu->removeAction(action);
        delete action;
    }
    int number = 0;
    for (CNMEAConnFrame* frame : m_app.ConnFrames()) {
        if (frame->IsClosing())
            continue;
        if (number == 0)
            m_windowList.push_back(menu->addSeparator());
        QAction* action = menu->addAction(ui::WindowListText(++number, frame->windowTitle()));
        action->setCheckable(true);
        action->setChecked(frame == m_activeFrame);
        // The frame may go while the menu is open.
        const QPointer<CNMEAConnFrame> target(frame);
        QObject::connect(action, &QAction::triggered, this, [this, target] {
            if (target != nullptr && !target->IsClosing())
                ActivateFrame(target);
        });
        m_windowList.push_back(action);
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(16, 15));
    std::vector<const ui::Command*> buttons;
    // Only commands with a positive position get a button. Buttons are sorted by that position, so
    // positions 3, 1 and 2 are shown in the order 1, 2, 3.
    for (const ui::Command& command : ui::Commands())
        if (command.tool.position > 0)
            buttons.push_back(&command);
    std::sort(buttons.begin(), buttons.end(),
              [](const ui::Command* a, const ui::Command* b) { return a->tool.position < b->tool.position; });
    for (const ui::Command* command : buttons) {
        if (command->tool.separatorBefore)
            m_toolBar->addSeparator();
        m_toolBar->addAction(MakeAction(*command, command->tool.tip));
    }
}

void CMainFrame::AddConnectionFrame(CNMEAConnFrame* frame)
{
    // The filter lets eventFilter see the frame's title and state changes for the main window's
    // title.
    frame->installEventFilter(this);
    m_mdiArea->addSubWindow(frame);
    frame->show();
    ActivateFrame(frame);
}

void CMainFrame::ActivateFrame(CNMEAConnFrame* frame)
{
    m_mdiArea->setActiveSubWindow(frame);
    // The activation is followed directly as well as through the signal; a second report finds the
    // same frame and returns at once.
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
    // A report that names the frame already active changes nothing, so the frames are not told
    // twice.
    if (next == m_activeFrame)
        return;
    CNMEAConnFrame* previous = m_activeFrame;
    m_activeFrame = next;
    if (previous != nullptr)
        previous->OnMDIActivate(false);
    if (next != nullptr)
        next->OnMDIActivate(true);
    OnActiveConnectionChanged();
}

// Clears the active frame without calling OnMDIActivate, because the frame is going.
void CMainFrame::OnConnectionGone(CNMEAConnFrame* frame)
{
    if (m_activeFrame == frame) {
        m_activeFrame = nullptr;
        OnActiveConnectionChanged();
    }
}

void CMainFrame::OnActiveConnectionChanged()
{
    // Keys and buttons are not refreshed by a menu's opening: they follow the change now.
    UpdateCommandUI();
    UpdateTitle();
    if (m_activeFrame == nullptr) {
        ClearConnectionPanes();
        // Without a connection the receive meter drops to 0, since OnTimer no longer feeds it.
        m_wndRxLoadBar->SetLoad(0);
    }
}

void CMainFrame::OnConnectionActivated(CNMEAConnDoc& document)
{
    m_busLoadDocument = &document;
    // The bus load bar only follows the document that is active. It is shown only in receive-all
    // mode.
    document.Events().BusLoadReceived.Connect(&m_onBusLoad);
    ShowPortState(document);
    SelectBaudRate(document.Baud());
    ShowBusLoadBar(document.OperatingMode() == OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    UpdateStatusPanes();
}

void CMainFrame::OnConnectionDeactivated(CNMEAConnDoc& document)
{
    document.Events().BusLoadReceived.Disconnect(&m_onBusLoad);
    // m_busLoadDocument is cleared only when it names this document.
    if (m_busLoadDocument == &document)
        m_busLoadDocument = nullptr;
    m_wndCommsBar->ShowPortNotOpen();
    // Port 0 is the no-port state: nothing is selected and no port is marked absent, as
    // ShowPortState passes 0 when the port is present.
    SelectPort(0);
    m_wndCommsBar->ShowAbsentPort(0);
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
    // Colour precedence: an open port shows as open; a refused or absent port shows as in use;
    // anything else shows as not open. For example, if port 5 is absent and not open, port 5 is
    // marked absent and shown in the in-use colour.
    const bool absent = document.IsPortAbsent();
    m_wndCommsBar->ShowAbsentPort(absent ? document.Port() : 0);
    SelectPort(document.Port());
    if (document.IsPortOpen())
        m_wndCommsBar->SetPortColour(ui::kPortOpen);
    else if (document.IsPortRefused() || absent)
        m_wndCommsBar->SetPortColour(ui::kPortInUse);
    else
        m_wndCommsBar->SetPortColour(ui::kPortNotOpen);
}

void CMainFrame::OnPortDropDown()
{
    // Opening the port list with no connection creates one, so that the port chosen next has a
    // connection to open it in.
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
    // The bar is reset to not open before the change, so that a failed open does not keep the old
    // colour.
    m_wndCommsBar->ShowPortNotOpen();
    {
        // The document's words are held while the change runs and are said only after the bar and
        // the panes show its result.
        const CNMEAConnDoc::HeldWords held(*document, false);
        act(*document);
    }
    ShowPortState(*document);
    UpdateStatusPanes();
    document->SayHeldWords();
}

int CMainFrame::OnBusLoad(int load)
{
    // Each bus load report blinks the LED even when the value is out of range and the bar ignores
    // it.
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
        // The receive load is divided by 1000 for the 0 to 100 meter. For example, 45678 shows as
        // 45; a result above 100 leaves the meter unchanged.
        m_wndRxLoadBar->SetLoad(document->RxLoad() / 1000);
        ShowBusLoadBar(document->OperatingMode() == OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    }
    UpdateStatusPanes();
    return 0;
}

void CMainFrame::UpdateStatusPanes()
{
    ui::StatusPanes& panes = *m_statusPanes;
    CNMEAConnDoc* document = ActiveDocument();
    // Without a document the connection panes are left unchanged; ClearConnectionPanes empties
    // them when the active connection goes.
    if (document != nullptr) {
        panes.SetText(ID_PANE_PORT, document->PanePortText());
        panes.SetTextColour(ID_PANE_PORT, document->IsPortAbsent() ? ui::kPortInUse : QColor());
        panes.SetText(ID_PANE_BAUD_RATE, document->PaneBaudRateText());
        panes.SetText(ID_PANE_PORT_STATE, document->PanePortStateText());
        panes.SetText(ID_PANE_TRANSFER_MODE, document->PaneTransferModeText());
        panes.SetText(ID_PANE_LOGGING, document->PaneLoggingText());
    }
    // A button shows its state all the time, and logging can end without a command (a log file
    // that could not be written): the toolbar's commands follow the panes, menu item and button.
    UpdateCommands([](const ui::Command& command) { return command.tool.position > 0; });
    // The autosave pane is updated whether or not a connection is active.
    panes.SetText(ID_PANE_AUTOSAVE, m_autoSave ? QStringLiteral("Autosave") : QString());
}

void CMainFrame::ClearConnectionPanes()
{
    for (const int id : {ID_PANE_PORT, ID_PANE_BAUD_RATE, ID_PANE_PORT_STATE, ID_PANE_TRANSFER_MODE, ID_PANE_LOGGING})
        m_statusPanes->SetText(id, QString());
    m_statusPanes->SetTextColour(ID_PANE_PORT, QColor());
}

void CMainFrame::OnDeviceChange(platform::PortChange change, int port)
{
    // Port 0 names no port, so no connection is told; the ports are still scanned again.
    if (port != 0) {
        // Every connection that holds the port, not only the first: one whose open failed holds
        // the number too.
        const std::vector<CNMEAConnFrame*> frames = m_app.ConnFrames();
        for (CNMEAConnFrame* frame : frames) {
            CNMEAConnDoc& document = frame->GetDocument();
            if (frame->IsClosing() || document.Port() != port)
                continue;
            if (change == platform::PortChange::Removed)
                document.OnPortRemoved();
            else
                document.OnPortArrived();
        }
    }
    // The scan is redone and the list refilled on every report, so the port list matches the ports
    // present.
    m_app.ScannedPorts().Enumerate();
    m_wndCommsBar->FillPortList(m_app.Ports());
    // A port closed by the removal, or a kept one that is back or gone.
    if (CNMEAConnDoc* active = ActiveDocument())
        ShowPortState(*active);
    UpdateStatusPanes();
    // What the closes could not say is said once the window has followed them all; a message box
    // runs the event loop, so each connection is looked for again before it speaks.
    for (CNMEAConnFrame* frame : std::vector<CNMEAConnFrame*>(m_app.ConnFrames()))
        if (std::ranges::find(m_app.ConnFrames(), frame) != m_app.ConnFrames().end())
            frame->GetDocument().SayHeldWords();
}

ui::CommandTargets CMainFrame::CurrentTargets()
{
    // A connection target is present only while a frame is active; commands that need one are
    // judged against its absence.
    ui::CommandTargets targets{.application = {m_app, *this}, .connection = std::nullopt};
    if (CNMEAConnFrame* frame = ActiveFrame())
        targets.connection.emplace(ui::ConnectionTarget{*frame, frame->GetDocument()});
    return targets;
}

bool CMainFrame::OnCommand(int id)
{
    // An unknown id runs nothing and returns false.
    const ui::Command* command = ui::FindCommand(id);
    return command != nullptr && ui::Run(*command, CurrentTargets());
}

void CMainFrame::UpdateCommandUI()
{
    // Runs over every command, unlike the periodic refresh in UpdateStatusPanes, which covers only
    // the toolbar's commands.
    UpdateCommands([](const ui::Command&) { return true; });
    const bool connected = ActiveFrame() != nullptr;
    for (const ui::MenuSpec& spec : ui::Menus()) {
        // A menu switches to its connection title only when a connection is active and the table
        // gives such a title.
        const char* title = connected && spec.titleWithConnection != nullptr ? spec.titleWithConnection : spec.title;
        m_menus.at(spec.menu)->setTitle(QString::fromUtf8(title));
    }
}

void CMainFrame::UpdateCommands(bool (*picks)(const ui::Command&))
{
    const ui::CommandTargets targets = CurrentTargets();
    for (const auto& [command, action] : m_commandActions) {
        if (!picks(*command))
            continue;
        const ui::CommandState state = ui::StateOf(*command, targets);
        action->setEnabled(state.enabled);
        // The checked state is set only on checkable actions; the others show only whether they
        // are enabled.
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

void CMainFrame::OnViewToolBar()
{
    m_toolBar->setVisible(!m_toolBar->isVisible());
}

void CMainFrame::OnViewStatusBar()
{
    statusBar()->setVisible(!statusBar()->isVisible());
}

bool CMainFrame::IsToolBarShown() const
{
    // isHidden reports the bar's own state, so the answer holds even while the main window itself
    // is not shown.
    return !m_toolBar->isHidden();
}

bool CMainFrame::IsStatusBarShown() const
{
    return !statusBar()->isHidden();
}

void CMainFrame::OnWindowCascade()
{
    m_mdiArea->cascadeSubWindows();
}

void CMainFrame::OnWindowNext()
{
    m_mdiArea->activateNextSubWindow();
}

void CMainFrame::OnWindowPrevious()
{
    m_mdiArea->activatePreviousSubWindow();
}

// Horizontal stacks the windows top to bottom at full width; Vertical places them side by side at
// full height. For example, three windows in a viewport 601 high get 200 each at offsets 0, 200
// and 400; the remainder of the integer division stays empty.
void CMainFrame::Tile(Qt::Orientation orientation)
{
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    const bool stacked = orientation == Qt::Horizontal;
    const int step = (stacked ? area.height() : area.width()) / count;
    int offset = 0;
    for (QMdiSubWindow* window : windows) {
        // A maximised or minimised window is restored first, so that the geometry it gets is its
        // normal one.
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
    // Activation reports are no longer followed, so the area's reactions to the deletions change
    // nothing here.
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
    // The application is told first, so that the session is saved or the exit question asked while
    // every frame still exists.
    m_app.OnMainFrameClose();
    CloseAllConnections();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    OnClose();
    // The close is always accepted once the connections are closed.
    event->accept();
}

QString CMainFrame::ExpectedTitle() const
{
    // The frame's title is bracketed only while the active frame is maximised and has a title. For
    // example, a maximised frame titled "Port 3" gives the caption followed by " - [Port 3]".
    if (m_activeFrame != nullptr && m_activeFrame->isMaximized() && !m_activeFrame->windowTitle().isEmpty())
        return QStringLiteral("%1 - [%2]").arg(ProgramCaption(), m_activeFrame->windowTitle());
    return ProgramCaption();
}

void CMainFrame::UpdateTitle()
{
    const QString expected = ExpectedTitle();
    // setWindowTitle sends a WindowTitleChange back to event(). The flag and the equality check
    // stop that event from setting the title again.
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
    // A band shown, hidden or grown asks for a new layout, as a new width does.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        ArrangeBands();
    return QMainWindow::event(event);
}

void CMainFrame::ArrangeBands()
{
    // The communications bar is the last band made.
    if (m_wndCommsBar == nullptr)
        return;
    QToolBar* const bands[] = {m_toolBar, m_wndCommsBar, m_wndBusLoadBar, m_wndRxLoadBar};
    std::vector<int> widths;
    // A hidden band counts as width 0, so it takes no room in a row.
    for (const QToolBar* band : bands)
        widths.push_back(band->isHidden() ? 0 : band->sizeHint().width());
    const std::vector<bool> breaks = ui::BandRowBreaks(widths, contentsRect().width());
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        // Breaks are changed only where they differ. The layout request that a change causes then
        // finds nothing more to change.
        if (toolBarBreak(bands[i]) == breaks[i])
            continue;
        if (breaks[i])
            insertToolBarBreak(bands[i]);
        else
            removeToolBarBreak(bands[i]);
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only the active frame's title and maximised state affect the main window's title.
    if (watched == m_activeFrame &&
        (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowStateChange))
        UpdateTitle();
    return QMainWindow::eventFilter(watched, event);
}
