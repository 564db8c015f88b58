#include "ui/frame/tabbed_view.h"

#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/views/conn_view.h"

#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <utility>

using ui::Column;
using ui::ViewKind;

namespace {

// The page of a tab whose view is not built yet.
class CViewStandIn final : public QWidget {
public:
    CViewStandIn(ViewKind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}
    ViewKind Kind() const { return m_kind; }

private:
    const ViewKind m_kind;
};

}  // namespace

CTabbedView::CTabbedView(Column column, CNMEAConnDoc& document, QWidget* parent)
    : QTabWidget(parent), m_column(column), m_document(document)
{
    // The bar's change of tab reaches this handler before the tab widget's own, which shows the
    // page and tells of it; the bar is otherwise the one the tab widget makes for itself.
    const QTabBar* standard = tabBar();
    auto* bar = new QTabBar(this);
    bar->setObjectName(standard->objectName());
    bar->setDrawBase(standard->drawBase());
    bar->setDocumentMode(standard->documentMode());
    bar->setElideMode(standard->elideMode());
    bar->setUsesScrollButtons(standard->usesScrollButtons());
    // The connection is kept so that the destructor can cut this one alone.
    m_barChanged = QObject::connect(bar, &QTabBar::currentChanged, this, [this](int index) {
        if (dynamic_cast<CViewStandIn*>(QTabWidget::widget(index)) != nullptr)
            ViewsNeeded();
    });
    setTabBar(bar);
    QObject::connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // Tabs that come to front while views are added or dropped are not the user's choice.
        if (!m_rearranging && index >= 0)
            m_usersFront = KindAt(index);
    });
    // A click on the tab already in front chooses it too.
    QObject::connect(bar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            m_usersFront = KindAt(index);
    });
}

CTabbedView::~CTabbedView()
{
    // The pages go after this part of the column, and the bar tells of each tab they take with them.
    QObject::disconnect(m_barChanged);
}

void CTabbedView::OnInitialUpdate()
{
    m_subscriptions.Connect(m_document.Events().OperatingModeReceived,
                           [this](OperatingMode_e mode) { return OnOperatingMode(mode); });
    m_subscriptions.Connect(m_document.Events().PortClosed, [this] { return OnPortClosed(); });
}

std::optional<ViewKind> CTabbedView::KindAt(int index) const
{
    // QTabWidget::widget, not the override, so that asking a tab's kind never builds views.
    QWidget* page = QTabWidget::widget(index);
    if (const auto* standIn = dynamic_cast<const CViewStandIn*>(page))
        return standIn->Kind();
    if (const auto* view = dynamic_cast<const CConnView*>(page))
        return view->Kind();
    return std::nullopt;
}

int CTabbedView::PlaceOf(ViewKind kind) const
{
    // Counts the tabs of kinds listed earlier, so the new tab goes among them in list order: with
    // tabs of the first and third kinds, a second-kind tab goes at 1.
    const auto order = [](ViewKind k) { return std::find(ui::kAllViewKinds.begin(), ui::kAllViewKinds.end(), k); };
    int before = 0;
    for (int i = 0; i < count(); ++i)
        if (const std::optional<ViewKind> other = KindAt(i); other && order(*other) < order(kind))
            ++before;
    return before;
}

CConnView* CTabbedView::AddView(ViewKind kind)
{
    CConnView* view = ui::CreateView(kind, m_document, this);
    insertTab(PlaceOf(kind), view, ui::FromCp1252(ui::TabLabel(kind)));
    view->OnInitialUpdate();
    return view;
}

void CTabbedView::AddDeferredView(ViewKind kind)
{
    insertTab(PlaceOf(kind), new CViewStandIn(kind, this), ui::FromCp1252(ui::TabLabel(kind)));
}

bool CTabbedView::HasDeferredViews() const
{
    for (int i = 0; i < count(); ++i)
        if (dynamic_cast<CViewStandIn*>(QTabWidget::widget(i)) != nullptr)
            return true;
    return false;
}

void CTabbedView::BuildDeferredViews()
{
    // After the swap the view sits at i, so the loop goes on with the next tab.
    for (int i = 0; i < count(); ++i) {
        auto* standIn = dynamic_cast<CViewStandIn*>(QTabWidget::widget(i));
        if (standIn == nullptr)
            continue;
        // The view goes in just after its stand-in, which then leaves: no other tab moves, and the
        // bar's passing changes of tab reach no one.
        const QSignalBlocker quiet(tabBar());
        const int front = tabBar()->currentIndex();
        CConnView* view = ui::CreateView(standIn->Kind(), m_document, this);
        insertTab(i + 1, view, tabText(i));
        removeTab(i);
        tabBar()->setCurrentIndex(front);
        delete standIn;
        view->OnInitialUpdate();
    }
}

void CTabbedView::ViewsNeeded() const
{
    if (!HasDeferredViews())
        return;
    // A set OnViewsNeeded does the building; without it the view builds its own tabs, casting away
    // const so that the const accessors can trigger it.
    if (OnViewsNeeded)
        OnViewsNeeded();
    else
        const_cast<CTabbedView*>(this)->BuildDeferredViews();
}

void CTabbedView::StepFront(int step)
{
    if (count() == 0)
        return;
    // Wraps both ways: with 3 tabs, a step of -1 from 0 gives 2.
    setCurrentIndex(((currentIndex() + step) % count() + count()) % count());
    FocusFrontView();
}

namespace {

// A scroll area that carries a page of controls is no control itself.
bool IsControlOf(QWidget* page, QWidget* widget)
{
    return widget != nullptr && page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           widget->isEnabled() && widget->isVisibleTo(page) && qobject_cast<QScrollArea*>(widget) == nullptr;
}

// The object name of the control that holds the widget (an editable box's line edit is part of
// the box), or none.
QString NameOfControl(QWidget* page, QWidget* widget)
{
    for (; widget != nullptr && widget != page; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty())
            return widget->objectName();
    return {};
}

}  // namespace

void CTabbedView::FocusFrontView()
{
    QWidget* page = currentWidget();
    if (page == nullptr) {
        setFocus(Qt::TabFocusReason);
        return;
    }
    const auto isControl = [page](QWidget* widget) { return IsControlOf(page, widget); };
    // The page's last focused widget, if it is still a usable control; otherwise the first control
    // in the focus chain that forwards to no proxy; otherwise the page itself.
    QWidget* target = page->focusWidget();
    if (!isControl(target)) {
        target = page;
        for (QWidget* next = page->nextInFocusChain(); next != page; next = next->nextInFocusChain())
            if (isControl(next) && next->focusProxy() == nullptr) {
                target = next;
                break;
            }
    }
    target->setFocus(Qt::TabFocusReason);
}

void CTabbedView::RemoveView(CConnView* view)
{
    const int index = indexOf(view);
    if (index < 0)
        return;
    removeTab(index);
    // Detached and hidden now, the view is deleted only once control returns to the event loop.
    view->Detach();
    view->hide();
    view->deleteLater();
}

CConnView* CTabbedView::ActiveView() const
{
    ViewsNeeded();
    return dynamic_cast<CConnView*>(currentWidget());
}

std::vector<CConnView*> CTabbedView::TabViews() const
{
    ViewsNeeded();
    std::vector<CConnView*> views;
    for (int i = 0; i < count(); ++i)
        if (auto* view = dynamic_cast<CConnView*>(QTabWidget::widget(i)))
            views.push_back(view);
    return views;
}

QWidget* CTabbedView::widget(int index) const
{
    ViewsNeeded();
    return QTabWidget::widget(index);
}

QStringList CTabbedView::TabLabels() const
{
    QStringList labels;
    for (int i = 0; i < count(); ++i)
        labels << tabText(i);
    return labels;
}

void CTabbedView::EnsureView(ViewKind kind)
{
    for (int i = 0; i < count(); ++i)
        if (KindAt(i) == kind)
            return;
    AddView(kind);
}

void CTabbedView::DropView(ViewKind kind)
{
    for (int i = count() - 1; i >= 0; --i) {
        if (KindAt(i) != kind)
            continue;
        QWidget* page = QTabWidget::widget(i);
        if (auto* view = dynamic_cast<CConnView*>(page)) {
            RemoveView(view);
        } else {
            removeTab(i);
            delete page;
        }
        // Only one tab of the kind, the last, goes per call.
        return;
    }
}

void CTabbedView::BringBackUsersFront()
{
    // When the chosen kind is not among the tabs, the front stays where it is.
    if (!m_usersFront || KindAt(currentIndex()) == m_usersFront)
        return;
    for (int i = 0; i < count(); ++i)
        if (KindAt(i) == m_usersFront) {
            setCurrentIndex(i);
            return;
        }
}

int CTabbedView::OnOperatingMode(OperatingMode_e)
{
    const int family = m_document.GatewayFamily();
    // Without a known family the tabs stay as they are.
    if (family == 0)
        return 0;
    // The old flag is kept and put back afterwards, so nested rearranging does not end early.
    const bool wasRearranging = std::exchange(m_rearranging, true);
    for (const ui::ViewSpec& spec : ui::ViewSpecs()) {
        // Views for every gateway are never added or dropped by the mode.
        if (spec.column != m_column || spec.families == ui::kEveryGateway)
            continue;
        if (ui::Serves(spec.families, family))
            EnsureView(spec.kind);
        else
            DropView(spec.kind);
    }
    BringBackUsersFront();
    GiveBackTakenFocus();
    m_rearranging = wasRearranging;
    return 0;
}

void CTabbedView::GiveBackTakenFocus()
{
    if (!m_takenFocus)
        return;
    const std::optional<ViewKind> front = KindAt(currentIndex());
    bool cameBack = false;
    for (int i = 0; i < count(); ++i)
        cameBack = cameBack || KindAt(i) == m_takenFocus->kind;
    if (!cameBack)
        return;
    const TakenFocus taken = *std::exchange(m_takenFocus, std::nullopt);
    QWidget* page = currentWidget();
    QWidget* focus = window()->focusWidget();
    // Brought back behind another tab, or the user has put the focus elsewhere meanwhile.
    if (front != taken.kind || page == nullptr || (focus != taken.waitsIn && !page->isAncestorOf(focus)))
        return;
    // The control is found again by object name, because the one that had the focus went with the
    // dropped page.
    QWidget* control = taken.control.isEmpty() ? nullptr : page->findChild<QWidget*>(taken.control);
    if (IsControlOf(page, control))
        control->setFocus(Qt::OtherFocusReason);
    else
        FocusFrontView();
}

int CTabbedView::OnPortClosed()
{
    const bool wasRearranging = std::exchange(m_rearranging, true);
    QWidget* focus = window()->focusWidget();
    std::optional<TakenFocus> taken;
    for (const ui::ViewSpec& spec : ui::ViewSpecs()) {
        if (spec.column != m_column || spec.families == ui::kEveryGateway)
            continue;
        // Before the drop, it notes which of these tabs held the focus, and the named control
        // within it.
        for (int i = 0; i < count(); ++i)
            if (KindAt(i) == spec.kind && QTabWidget::widget(i)->isAncestorOf(focus))
                taken = TakenFocus{spec.kind, NameOfControl(QTabWidget::widget(i), focus), nullptr};
        DropView(spec.kind);
    }
    if (taken) {
        FocusFrontView();
        // The widget the focus lands on is kept, so that a later return can tell whether the user
        // has moved the focus since.
        taken->waitsIn = window()->focusWidget();
        m_takenFocus = taken;
    }
    m_rearranging = wasRearranging;
    return 0;
}
