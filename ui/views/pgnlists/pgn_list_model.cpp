/*
 * A table model over a vector of PGNListRow with three fixed columns, converting text to and from
 * CP1252. The check cell is the only one the user can change. setData stores the new mark and then
 * calls the toggle handler before it returns; SetChecked, Toggle and UncheckAll change marks with
 * only a dataChanged signal. Sort reorders the rows stably and moves each persistent index to its
 * PGN's new row, so attached views keep their cells through a sort.
 */
#include "ui/views/pgnlists/pgn_list_model.h"

#include "ui/common/text.h"
#include "ui/views/pgnlists/orange_pgns.h"

#include <algorithm>

CPGNListModel::CPGNListModel(int32_t kind, QObject* parent) : QAbstractTableModel(parent), m_kind(kind) {}

int CPGNListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CPGNListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CPGNListModel::data(const QModelIndex& index, int role) const
{
    // Indexes past the last row give an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PGNListRow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == kPGNColumn)
            return ui::FromCp1252(row.pgnText);
        if (index.column() == kNameColumn)
            return ui::FromCp1252(row.name);
        return {};
    case Qt::CheckStateRole:
        if (index.column() == kCheckColumn)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // Orange text is used only by the receive list; the transmit list shows the same PGNs in
        // the default colour.
        if (m_kind == kReceiveList && IsOrangePGN(row.pgn))
            return OrangeColour();
        return {};
    case kPGNRole:
        // Every column gives the row's PGN under kPGNRole.
        return static_cast<uint>(row.pgn);
    default:
        return {};
    }
}

QVariant CPGNListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header's display text is given.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kCheckColumn:
        return ui::FromCp1252(kCheckHeader);
    case kPGNColumn:
        return ui::FromCp1252(kPGNHeader);
    case kNameColumn:
        return ui::FromCp1252(kNameHeader);
    default:
        return {};
    }
}

Qt::ItemFlags CPGNListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are enabled but not selectable or editable; only the check column is user-checkable.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == kCheckColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool CPGNListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != kCheckColumn || role != Qt::CheckStateRole)
        return false;
    const int row = index.row();
    const bool wasTicked = Row(row).checked;
    // Any value other than Qt::Checked, a partial check included, counts as unticked.
    const bool ticked = value.toInt() == Qt::Checked;
    // Setting the mark a row already has returns false and never reaches the handler.
    if (ticked == wasTicked)
        return false;
    // The mark is stored before the handler runs, so the handler sees the new state and can take
    // it back with Toggle.
    SetChecked(row, ticked);
    if (m_onToggle)
        m_onToggle(row, wasTicked);
    return true;
}

void CPGNListModel::Reset(std::vector<PGNListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CPGNListModel::AddRow(PGNListRow row)
{
    const int at = rowCount();
    // The row goes at the end; the control sorts the rows afterwards.
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

int CPGNListModel::FindRow(uint32_t pgn) const
{
    // A linear search that returns the first match.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].pgn == pgn)
            return static_cast<int>(i);
    }
    return -1;
}

void CPGNListModel::SetChecked(int row, bool checked)
{
    // An out-of-range row or an unchanged mark emits nothing.
    if (row < 0 || row >= rowCount() || m_rows[static_cast<std::size_t>(row)].checked == checked)
        return;
    m_rows[static_cast<std::size_t>(row)].checked = checked;
    const QModelIndex cell = index(row, kCheckColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void CPGNListModel::UncheckAll()
{
    for (int row = 0; row < rowCount(); ++row)
        SetChecked(row, false);
}

void CPGNListModel::Sort(const PGNSortOrder& order)
{
    // With no key or no rows, no layout signals are sent.
    if (order.Key() == PGNSortKey::None || m_rows.empty())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The PGN under each persistent index is recorded before sorting, because the sort moves rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<uint32_t> pgnsBefore;
    for (const QModelIndex& i : before)
        pgnsBefore.push_back(Row(i.row()).pgn);

    // Rows keep their identity through their PGN; a PGN has one row.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const PGNListRow& a, const PGNListRow& b) { return order.Less(a, b); });

    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.push_back(index(FindRow(pgnsBefore[static_cast<std::size_t>(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
