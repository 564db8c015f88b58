/*
 * Exposes the fixed node property rows as a two-column Qt table model. Labels come from
 * NodePropLabel and values from the array that SetValues stores; both are converted from
 * Windows-1252 for display.
 */
#include "ui/views/properties/node_prop_model.h"

#include "ui/common/text.h"

using ui::properties::kNodePropRowCount;

CNodePropModel::CNodePropModel(QObject* parent) : QAbstractTableModel(parent) {}

void CNodePropModel::SetValues(const ui::properties::NodePropValues& values)
{
    for (int row = 0; row < kNodePropRowCount; ++row) {
        const auto r = static_cast<std::size_t>(row);
        // Unchanged rows are skipped and no model reset is emitted, so an editor over a cell and
        // the selection stay in place. ClearValues takes the same path with default values.
        if (m_values[r] == values[r])
            continue;
        m_values[r] = values[r];
        const QModelIndex cell = index(row, kValueColumn);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

int CNodePropModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : kNodePropRowCount;
}

int CNodePropModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant CNodePropModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= kNodePropRowCount)
        return {};
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        if (index.column() == kPropertyColumn)
            return ui::FromCp1252(ui::properties::NodePropLabel(row));
        return ui::FromCp1252(m_values[static_cast<std::size_t>(row)]);
    }
    // Only the value cell of an editable row gets the peach background; every other role returns
    // an empty value.
    if (role == Qt::BackgroundRole && index.column() == kValueColumn && ui::properties::IsEditableRow(row))
        return EditableColour();
    return {};
}

QVariant CNodePropModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == kPropertyColumn)
        return QStringLiteral("Property");
    if (section == kValueColumn)
        return QStringLiteral("Value");
    return {};
}
