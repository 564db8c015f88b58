/*
 * Puts CLogRows behind a Qt table model. Each change is wrapped in the model's insert, reset or
 * dataChanged notice, so attached views follow at once. Cells stay as Windows-1252 bytes and are
 * turned into QString only when a view asks for them. Column titles and width units come from one
 * fixed table indexed by LogColumn_e.
 */
#include "ui/document/log_model.h"

#include "ui/common/text.h"

namespace {

struct ColumnSpec {
    const char* title;
    int widthUnits;
};

// The entries are indexed by LogColumn_e, so their order must match the enum's order.
constexpr ColumnSpec kColumns[LogColumnCount] = {
    {"Line", 6}, {"Time", 9}, {"Action", 45}, {"Result", 9}, {"Error", 30},
};

}  // namespace

CLogModel::CLogModel(QObject* parent) : QAbstractTableModel(parent) {}

LogRowId CLogModel::Add(std::string time, std::string action, std::string result, std::string error)
{
    // The new row's position is the count before the append, and it is announced in
    // beginInsertRows before the row exists.
    const int row = static_cast<int>(m_rows.Count());
    beginInsertRows(QModelIndex(), row, row);
    const LogRowId id = m_rows.Add(std::move(time), std::move(action), std::move(result), std::move(error));
    endInsertRows();
    return id;
}

int CLogModel::SetCell(LogRowId id, LogColumn_e column, std::string text)
{
    // An id from before the last Clear gives -1; then no change is signalled.
    const int row = m_rows.SetCell(id, column, std::move(text));
    if (row >= 0) {
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
    return row;
}

void CLogModel::Clear()
{
    // A reset covers the removal of every row at once. Row ids go on counting from where they
    // were.
    beginResetModel();
    m_rows.Clear();
    endResetModel();
}

int CLogModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.Count());
}

int CLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LogColumnCount;
}

QVariant CLogModel::data(const QModelIndex& index, int role) const
{
    // An index outside the rows or columns gives an empty QVariant instead of reading past the
    // arrays.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= LogColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ui::FromCp1252(m_rows.Row(static_cast<std::size_t>(index.row())).cells[index.column()]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QVariant CLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= LogColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ui::FromCp1252(kColumns[section].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

int CLogModel::ColumnWidthUnits(int column)
{
    // There is no range check here: the column must be from 0 to LogColumnCount - 1.
    return kColumns[column].widthUnits;
}
