/*
 * Expands views.def into a table with one spec for each declared view, including its maker
 * function. Lookups by kind search the table linearly and give defaults for a kind outside it.
 * CreateView makes a view through its spec and turns off Tab navigation in every item view the new
 * view contains.
 */
#include "ui/views/view_kind.h"

#include "ui/views/conn_view.h"

#include <QAbstractItemView>

namespace ui {

namespace {

const ViewSpec kViews[] = {
#define KEELSIGHT_VIEW(kind, label, column, families, built) \
    {ViewKind::kind, label, Column::column, families, Built::built, &Make##kind##View},
#include "ui/views/views.def"
#undef KEELSIGHT_VIEW
};

const ViewSpec* Find(ViewKind kind)
{
    for (const ViewSpec& spec : kViews)
        if (spec.kind == kind)
            return &spec;
    return nullptr;
}

}  // namespace

std::span<const ViewSpec> ViewSpecs()
{
    return kViews;
}

const char* TabLabel(ViewKind kind)
{
    const ViewSpec* spec = Find(kind);
    return spec != nullptr ? spec->label : "";
}

Column ColumnOf(ViewKind kind)
{
    const ViewSpec* spec = Find(kind);
    return spec != nullptr ? spec->column : Column::Left;
}

Built BuiltWhen(ViewKind kind)
{
    const ViewSpec* spec = Find(kind);
    return spec != nullptr ? spec->built : Built::AtStart;
}

bool Serves(GatewayFamilies families, int family)
{
    // A family outside 0 to 31 is served by nothing, even kEveryGateway; family 2 with
    // kNmea2000Gateways gives (4 >> 2) & 1, which is 1, so it is served.
    return family >= 0 && family < 32 && ((families >> family) & 1u) != 0;
}

CConnView* CreateView(ViewKind kind, CNMEAConnDoc& document, QWidget* parent)
{
    const ViewSpec* spec = Find(kind);
    // A kind with no spec gets a plain CConnView, so the result is never null.
    CConnView* view = spec != nullptr ? spec->make(document, parent) : new CConnView(kind, document, parent);
    // A table view takes Tab to move from cell to cell, round and round, so the focus never leaves it.
    for (QAbstractItemView* list : view->findChildren<QAbstractItemView*>())
        list->setTabKeyNavigation(false);
    return view;
}

}  // namespace ui
