/*
 * An MDI subwindow holding one connection's document and its views, in two tabbed columns under a
 * splitter. It owns the document and enters itself in the application's frame list. It passes port
 * events to the main frame only while it is the active connection. Views are built either at start
 * or later, at the first of several document events, after which those subscriptions are dropped.
 * It also moves the keyboard focus between the columns and the comms bar, brings related views to
 * the front, and keeps the split and the normal geometry. The document is closed once, through
 * closeEvent or through destruction.
 */
#include "ui/frame/conn_frame.h"

#include "ui/common/app_icons.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/commands.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/frame_host.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/conn_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSplitter>

#include <algorithm>

using ui::Column;
using ui::ViewKind;

CNMEAConnFrame::CNMEAConnFrame(ui::FrameHost& app, std::unique_ptr<CNMEAConnDoc> document, QWidget* parent)
    : QMdiSubWindow(parent), m_app(app), m_document(std::move(document))
{
    // Closing deletes the frame, so the destructor finishes what closeEvent began.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_document->GetTitle());
    setWindowIcon(ui::ConnectionIcon());
    ShowCloseKeysInWindowMenu();
    m_subscriptions.Connect(m_document->TitleChanged, [this] {
        setWindowTitle(m_document->GetTitle());
        return 0;
    });
    // The main window's bar follows what the document meets while this is the active connection;
    // it shows a background one's state when that one is activated.
    m_subscriptions.Connect(m_document->PortMissing, [this] {
        if (CMainFrame* main = ActiveMainFrame())
            main->ShowPortState(*m_document);
        return 0;
    });
    m_subscriptions.Connect(m_document->PortRefused, [this] {
        if (CMainFrame* main = ActiveMainFrame())
            main->ShowPortRefused();
        return 0;
    });
    m_subscriptions.Connect(m_document->BaudRateFollowed, [this](int baud) {
        if (CMainFrame* main = ActiveMainFrame())
            main->SelectBaudRate(baud);
        return 0;
    });
    OnCreateClient();
}

CNMEAConnFrame::~CNMEAConnFrame()
{
    // Removing this frame keeps the application's list free of a destroyed frame.
    std::erase(m_app.ConnFrames(), this);
    if (CMainFrame* main = m_app.MainFrame())
        main->OnConnectionGone(this);
    // m_active is still set only when the frame is destroyed without closeEvent having deactivated
    // it. The main frame is then told of the deactivation here.
    if (m_active)
        OnMDIActivate(false);
    CloseDocument();
    m_subscriptions.DisconnectAll();
    m_viewNeeds.DisconnectAll();
    // The views go before the document they subscribe to.
    delete m_splitter;
    m_splitter = nullptr;
    m_document.reset();
}

void CNMEAConnFrame::OnCreateClient()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(true);
    setWidget(m_splitter);
    // The frame is entered in the list here and removed from it in the destructor.
    m_app.ConnFrames().push_back(this);
    m_left = new CTabbedView(Column::Left, *m_document, m_splitter);
    m_right = new CTabbedView(Column::Right, *m_document, m_splitter);
    m_splitter->addWidget(m_left);
    m_splitter->addWidget(m_right);
    // Ahead of every view's handlers, so that a view built at a need hears the event that showed
    // the need as well (a handler connected in a fire is called in it), and no view built with the
    // frame acts on the event before the others are there.
    FollowViewsNeeds();
    // A kind built at start is made now; any other kind is only registered with its column, to be
    // built when needed.
    for (ViewKind kind : ui::kAllViewKinds) {
        if (ui::BuiltWhen(kind) == ui::Built::AtStart)
            Pane(ui::ColumnOf(kind)).AddView(kind);
        else
            Pane(ui::ColumnOf(kind)).AddDeferredView(kind);
    }
    m_left->OnInitialUpdate();
    m_right->OnInitialUpdate();
    m_left->setCurrentIndex(0);
    m_right->setCurrentIndex(0);
    // This is connected after setCurrentIndex(0), so the initial choice does not call
    // OnLeftViewActivated.
    QObject::connect(m_left, &QTabWidget::currentChanged, m_left, [this](int) { OnLeftViewActivated(); });
    CConnSelection& selection = m_document->Selection();
    m_subscriptions.Connect(selection.MessageOpened, [this] {
        OnMessageOpened();
        return 0;
    });
    m_subscriptions.Connect(selection.DeviceOpened, [this] {
        if (CConnView* properties = FindView(ViewKind::NodeProperties))
            BringToFront(*properties);
        return 0;
    });
    QObject::connect(m_splitter, &QSplitter::splitterMoved, m_splitter,
                     [this](int, int) { m_sizer.OnSizeMoveStart(SplitWidth(), m_splitter->width()); });
}

void CNMEAConnFrame::FollowViewsNeeds()
{
    // A column that needs its deferred views gets both columns built.
    m_left->OnViewsNeeded = [this] { BuildViews(); };
    m_right->OnViewsNeeded = [this] { BuildViews(); };
    // The lambda is generic, so it accepts whatever arguments each signal carries.
    const auto build = [this](auto&&...) {
        BuildViews();
        return 0;
    };
    m_viewNeeds.Connect(m_document->ViewsWanted, build);
    m_viewNeeds.Connect(m_document->NoteAdded, build);
    ConnEvents& events = m_document->Events();
    m_viewNeeds.Connect(events.NodeAdded, build);
    m_viewNeeds.Connect(events.NodeRemoved, build);
    m_viewNeeds.Connect(events.AddressClaimed, build);
    m_viewNeeds.Connect(events.ProductInformationReceived, build);
    m_viewNeeds.Connect(events.DeviceInstanceChanged, build);
    m_viewNeeds.Connect(events.PortClosed, build);
    m_viewNeeds.Connect(m_document->Selection().DeviceChanged, build);
    m_viewNeeds.Connect(m_document->N2KMessages().Updated, build);
}

void CNMEAConnFrame::BuildViews() const
{
    // A count of 0 means the views are built already, so building happens at most once.
    // Disconnecting first keeps an event fired during building from entering again.
    if (m_viewNeeds.Count() == 0)
        return;
    m_viewNeeds.DisconnectAll();
    m_left->BuildDeferredViews();
    m_right->BuildDeferredViews();
}

CTabbedView& CNMEAConnFrame::Pane(Column column) const
{
    return column == Column::Left ? *m_left : *m_right;
}

std::vector<CConnView*> CNMEAConnFrame::Views() const
{
    // Deferred views are built first, so the list and FindView see every view.
    BuildViews();
    std::vector<CConnView*> views = m_left->TabViews();
    const std::vector<CConnView*> right = m_right->TabViews();
    views.insert(views.end(), right.begin(), right.end());
    return views;
}

CConnView* CNMEAConnFrame::FindView(ViewKind kind) const
{
    for (CConnView* view : Views())
        if (view->Kind() == kind)
            return view;
    return nullptr;
}

void CNMEAConnFrame::OnViewRefresh()
{
    if (CConnView* view = m_left->ActiveView())
        view->Refresh();
}

void CNMEAConnFrame::StepPane(int step)
{
    CMainFrame* main = m_app.MainFrame();
    // The bar is used only when the main frame holds this connection frame.
    CCommsBar* bar = main != nullptr && main->isAncestorOf(this) ? main->m_wndCommsBar : nullptr;
    // A port box out of sight (its bar hidden) is no stop: a key there would choose a port unseen.
    if (bar != nullptr && !bar->IsPortBoxShown())
        bar = nullptr;
    std::vector<QWidget*> stops = {m_left, m_right};
    if (bar != nullptr)
        stops.push_back(bar);
    const int count = static_cast<int>(stops.size());
    QWidget* focus = window()->focusWidget();
    int next = 0;
    // The last stop holding the focus decides; with the focus in none, the left column is taken.
    // The double modulo keeps a negative step in range. For example, step -1 from stop 0 of 3
    // gives ((-1 % 3) + 3) % 3 = 2, the bar.
    for (int i = 0; i < count; ++i)
        if (stops[i]->isAncestorOf(focus))
            next = ((i + step) % count + count) % count;
    if (stops[next] == bar)
        bar->FocusPortBox();
    else
        static_cast<CTabbedView*>(stops[next])->FocusFrontView();
}

void CNMEAConnFrame::StepTab(int step)
{
    QWidget* focus = window()->focusWidget();
    // Only the column holding the focus changes its front tab.
    for (CTabbedView* column : {m_left, m_right})
        if (column->isAncestorOf(focus))
            column->StepFront(step);
}

void CNMEAConnFrame::OnLeftViewActivated()
{
    // Only the user's choice of Hardware Config brings the log forward.
    if (m_left->Rearranging())
        return;
    CConnView* view = m_left->ActiveView();
    if (view == nullptr || view->Kind() != ViewKind::HardwareConfig)
        return;
    // The Command Log is brought forward in the right column.
    for (CConnView* logView : m_right->TabViews())
        if (logView->Kind() == ViewKind::CommandLog)
            m_right->setCurrentWidget(logView);
}

void CNMEAConnFrame::BringToFront(CConnView& view)
{
    Pane(ui::ColumnOf(view.Kind())).setCurrentWidget(&view);
}

bool CNMEAConnFrame::IsInFront(CConnView& view) const
{
    return Pane(ui::ColumnOf(view.Kind())).currentWidget() == &view;
}

void CNMEAConnFrame::OnMessageOpened()
{
    CConnView* details = FindView(ViewKind::Details);
    if (details == nullptr)
        return;
    switch (m_document->Selection().Highlighted().store) {
    case SelectedStore_e::N183:
        BringToFront(*details);
        break;
    case SelectedStore_e::N2K:
        // Turn about between the decode and the sender, while both are there.
        if (CConnView* properties = FindView(ViewKind::NodeProperties))
            BringToFront(IsInFront(*details) ? *properties : *details);
        break;
    case SelectedStore_e::None:
        break;
    }
}

CMainFrame* CNMEAConnFrame::ActiveMainFrame() const
{
    // This is null while the frame is inactive, so a background connection never changes the
    // shared bar.
    return m_active ? m_app.MainFrame() : nullptr;
}

void CNMEAConnFrame::OnMDIActivate(bool activating)
{
    m_active = activating;
    CMainFrame* main = m_app.MainFrame();
    if (main == nullptr)
        return;
    if (activating)
        main->OnConnectionActivated(*m_document);
    else
        main->OnConnectionDeactivated(*m_document);
}

int CNMEAConnFrame::SplitWidth() const
{
    const QList<int> sizes = m_splitter->sizes();
    // The width of the left column; 0 before the splitter has any sizes.
    return sizes.isEmpty() ? 0 : sizes.front();
}

int CNMEAConnFrame::SplitClientWidth() const
{
    return m_splitter->width();
}

void CNMEAConnFrame::RestoreSplit(int leftWidth, int clientWidth)
{
    m_sizer.OnRestore(leftWidth, clientWidth);
    // Before the first show the splitter has no real width. The sizer keeps the values until
    // showEvent applies them.
    if (!m_bFirstShow)
        ApplySizer();
}

QRect CNMEAConnFrame::NormalGeometry() const
{
    // Until a geometry has been noted, the current geometry is used.
    return m_normalGeometry.isValid() ? m_normalGeometry : geometry();
}

void CNMEAConnFrame::SetNormalGeometry(const QRect& geometry)
{
    // While the frame is maximized or minimized, the geometry is only stored.
    if (!isMaximized() && !isMinimized())
        setGeometry(geometry);
    m_normalGeometry = geometry;
}

void CNMEAConnFrame::NoteNormalGeometry()
{
    // Only the normal state's geometry is noted, so maximizing or minimizing never overwrites it.
    if (!isMaximized() && !isMinimized())
        m_normalGeometry = geometry();
}

int CNMEAConnFrame::MinColumnWidth(ui::Column column) const
{
    return Pane(column).minimumSizeHint().width();
}

void CNMEAConnFrame::ApplySplit(int leftWidth)
{
    // The asked-for left width, the splitter's width, its handle width and both column minimums go
    // to SplitterSizes, which returns the pair that is set.
    const auto [left, right] = ui::SplitterSizes(leftWidth, m_splitter->width(), m_splitter->handleWidth(),
                                                 MinColumnWidth(Column::Left), MinColumnWidth(Column::Right));
    m_splitter->setSizes({left, right});
}

void CNMEAConnFrame::ApplySizer()
{
    // The handle's width is counted in the right column's minimum.
    m_sizer.SetMinimums(MinColumnWidth(Column::Left), MinColumnWidth(Column::Right) + m_splitter->handleWidth());
    // A width comes back only when the sizer wants the split changed.
    if (const auto left = m_sizer.OnSize(m_splitter->width()))
        ApplySplit(*left);
}

void CNMEAConnFrame::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    // The first show is the first time the splitter has a real width; the split held until now is
    // applied then.
    if (m_bFirstShow) {
        m_bFirstShow = false;
        m_sizer.OnFirstShow();
        ApplySizer();
    }
}

void CNMEAConnFrame::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    NoteNormalGeometry();
}

void CNMEAConnFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    NoteNormalGeometry();
    if (!m_bFirstShow)
        ApplySizer();
}

// The keys are the main window's, for whichever connection is active, and reach it from anywhere in
// the main window. The window menu's Close, which takes the platform's own close keys, shows them
// and takes them only while it is open, so that no key belongs to two actions at once.
void CNMEAConnFrame::ShowCloseKeysInWindowMenu()
{
    QMenu* menu = systemMenu();
    if (menu == nullptr)
        return;
    // The Close entry is found by its translated text. ID_CLOSE_WINDOW must exist in the command
    // table, since the result of FindCommand is dereferenced.
    for (QAction* action : menu->actions())
        if (action->text() == QMdiSubWindow::tr("&Close")) {
            action->setShortcuts(ui::KeySequences(*ui::FindCommand(ui::ID_CLOSE_WINDOW)));
            // A widget shortcut acts only while the menu has the focus, that is, while it is open.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
}

void CNMEAConnFrame::CloseDocument()
{
    // Both closeEvent and the destructor call this, and the flag makes OnCloseDocument run once.
    if (m_documentClosed)
        return;
    m_documentClosed = true;
    m_document->OnCloseDocument();
}

void CNMEAConnFrame::closeEvent(QCloseEvent* event)
{
    CloseDocument();
    // The main frame is told first. Then OnMDIActivate(false) clears m_active, so the destructor
    // does not deactivate again.
    if (m_active) {
        if (CMainFrame* main = m_app.MainFrame())
            main->OnConnectionGone(this);
        OnMDIActivate(false);
    }
    QMdiSubWindow::closeEvent(event);
}
