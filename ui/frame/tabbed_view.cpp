#include "ui/frame/tabbed_view.h"

#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/views/conn_view.h"

#include <algorithm>

using ui::Column;
using ui::ViewKind;

CTabbedView::CTabbedView(Column column, CNMEAConnDoc& document, QWidget* parent)
    : QTabWidget(parent), m_column(column), m_document(document)
{
}

CTabbedView::~CTabbedView() = default;

void CTabbedView::OnInitialUpdate()
{
    m_subscriptions.Connect(m_document.Events().OperatingModeReceived,
                           [this](OperatingMode_e mode) { return OnOperatingMode(mode); });
    m_subscriptions.Connect(m_document.Events().PortClosed, [this] { return OnPortClosed(); });
}

CConnView* CTabbedView::AddView(ViewKind kind)
{
    const auto order = [](ViewKind k) { return std::find(ui::kAllViewKinds.begin(), ui::kAllViewKinds.end(), k); };
    const std::vector<CConnView*> views = TabViews();
    const auto before = std::count_if(views.begin(), views.end(), [&](CConnView* v) { return order(v->Kind()) < order(kind); });
    CConnView* view = ui::CreateView(kind, m_document, this);
    insertTab(static_cast<int>(before), view, ui::FromCp1252(ui::TabLabel(kind)));
    view->OnInitialUpdate();
    return view;
}

void CTabbedView::RemoveView(CConnView* view)
{
    const int index = indexOf(view);
    if (index < 0)
        return;
    removeTab(index);
    view->Detach();
    view->hide();
    view->deleteLater();
}

CConnView* CTabbedView::ActiveView() const
{
    return dynamic_cast<CConnView*>(currentWidget());
}

std::vector<CConnView*> CTabbedView::TabViews() const
{
    std::vector<CConnView*> views;
    for (int i = 0; i < count(); ++i)
        if (auto* view = dynamic_cast<CConnView*>(widget(i)))
            views.push_back(view);
    return views;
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
    const std::vector<CConnView*> views = TabViews();
    if (std::none_of(views.begin(), views.end(), [kind](CConnView* v) { return v->Kind() == kind; }))
        AddView(kind);
}

void CTabbedView::DropView(ViewKind kind)
{
    const std::vector<CConnView*> views = TabViews();
    const auto found = std::find_if(views.rbegin(), views.rend(), [kind](CConnView* v) { return v->Kind() == kind; });
    if (found != views.rend())
        RemoveView(*found);
}

int CTabbedView::OnOperatingMode(OperatingMode_e)
{
    const int family = m_document.GatewayFamily();
    if (family == 0)
        return 0;
    for (const ui::ViewSpec& spec : ui::ViewSpecs()) {
        if (spec.column != m_column || spec.families == ui::kEveryGateway)
            continue;
        if (ui::Serves(spec.families, family))
            EnsureView(spec.kind);
        else
            DropView(spec.kind);
    }
    return 0;
}

int CTabbedView::OnPortClosed()
{
    for (const ui::ViewSpec& spec : ui::ViewSpecs())
        if (spec.column == m_column && spec.families != ui::kEveryGateway)
            DropView(spec.kind);
    return 0;
}
