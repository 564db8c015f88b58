/*
 * Keeps one Row per device address, whose cell texts are set by the bus model's events through
 * SetCells; SetCells emits dataChanged only over the columns whose text changed. New rows are
 * appended and then re-sorted by m_sortColumn, which holds a header text rather than a column
 * number. Sort asks SortAddresses for the new order using the bus's node records and m_directions,
 * reorders the rows and remaps the views' persistent indices by address, so a selection stays with
 * its device.
 */
#include "ui/views/network/network_list_model.h"

#include "ui/common/text.h"

#include <algorithm>

using namespace ui::network;

CNetworkListModel::CNetworkListModel(const CBus& bus, const CN2KNameTable& table, const VexLib::ILibN2K& library,
                                     QObject* parent)
    : QAbstractTableModel(parent), m_bus(bus), m_table(table), m_library(library)
{
}

int CNetworkListModel::RowOf(uint8_t address) const
{
    // This is a linear search; addresses are unique because OnNodeAdded ignores an address that
    // already has a row.
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.address == address; });
    return found != m_rows.end() ? static_cast<int>(found - m_rows.begin()) : -1;
}

int CNetworkListModel::AddressAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].address : -1;
}

std::string CNetworkListModel::CellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kNetworkColumnCount)
        return {};
    return m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

void CNetworkListModel::OnNodeAdded(uint8_t address)
{
    if (RowOf(address) >= 0)
        return;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    Row added;
    added.address = address;
    // Only the source cell is filled on adding; the other cells stay empty until a claim or
    // product information arrives.
    added.cells[kSourceColumn] = SourceText(address);
    m_rows.push_back(std::move(added));
    endInsertRows();
    // Under "Serial Num" a new row stays last, since it has no serial yet; its product information
    // re-sorts it.
    if (m_sortColumn == kSerialNumberHeader)
        return;
    if (const auto key = SelectSortKey(m_sortColumn))
        Sort(*key);
}

void CNetworkListModel::OnNodeRemoved(uint8_t address)
{
    const int row = RowOf(address);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void CNetworkListModel::OnAddressClaimed(uint8_t address, const sCANName& name)
{
    const int row = RowOf(address);
    if (row < 0)
        return;
    // The device function is read from the bus's node record, so it is refreshed on both claims
    // and product information; a missing record skips only this cell.
    if (const sNodeInformation* node = m_bus.FindNode(address))
        SetCells(row, {{kDeviceFunctionColumn, DeviceFunctionText(m_table, m_library, *node)}});
    SetCells(row, {{kManufacturerColumn, ManufacturerText(m_table, name)},
                   {kDeviceInstanceColumn, DeviceInstanceText(name)}});
}

void CNetworkListModel::OnProductInformation(uint8_t address, const sProductInformation& info)
{
    const int row = RowOf(address);
    if (row < 0)
        return;
    if (const sNodeInformation* node = m_bus.FindNode(address))
        SetCells(row, {{kDeviceFunctionColumn, DeviceFunctionText(m_table, m_library, *node)}});
    SetCells(row, {{kSerialNumberColumn, info.modelSerialCode}, {kFirmwareColumn, info.softwareVersionCode}});
    // Only a "Serial Num" order is re-sorted here, and a claim never re-sorts, even when the list
    // is sorted by manufacturer.
    if (m_sortColumn == kSerialNumberHeader)
        Sort(SortKey::SerialNumber);
}

void CNetworkListModel::OnDeviceInstanceChanged(uint8_t address)
{
    const sNodeInformation* node = m_bus.FindNode(address);
    const int row = RowOf(address);
    if (node != nullptr && row >= 0)
        SetCells(row, {{kDeviceInstanceColumn, DeviceInstanceText(node->name)}});
}

void CNetworkListModel::OnPortClosed()
{
    Clear();
    m_sortColumn = kSourceHeader;
}

void CNetworkListModel::Clear()
{
    // An empty list is not reset, so views get no needless reset.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CNetworkListModel::OnHeaderItemClick(int column)
{
    if (column < 0 || column >= kNetworkColumnCount)
        return;
    const std::string header = NetworkColumnOf(column).header;
    const auto key = SelectSortKey(header);
    if (!key)
        return;
    // The direction is flipped before sorting, and the header is recorded only when it maps to a
    // sort key.
    m_directions.Toggle(*key);
    Sort(*key);
    m_sortColumn = header;
}

void CNetworkListModel::SetCells(int row, std::initializer_list<std::pair<int, std::string>> cells)
{
    // The row and every column in cells must be in range. The emitted range spans the first to the
    // last changed column: changing columns 3 and 5 emits 3 to 5.
    Row& target = m_rows[static_cast<std::size_t>(row)];
    int first = kNetworkColumnCount;
    int last = -1;
    for (const auto& [column, text] : cells) {
        std::string& cell = target.cells[static_cast<std::size_t>(column)];
        if (cell == text)
            continue;
        cell = text;
        first = std::min(first, column);
        last = std::max(last, column);
    }
    if (last >= 0)
        emit dataChanged(index(row, first), index(row, last), {Qt::DisplayRole});
}

void CNetworkListModel::Sort(SortKey key)
{
    std::vector<uint8_t> order;
    order.reserve(m_rows.size());
    for (const Row& r : m_rows)
        order.push_back(r.address);
    // The sort is stable, so rows with equal keys keep their current order.
    SortAddresses(order, key, m_directions.Ascending(key), m_bus.nodes, m_table);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indices are captured and turned into addresses before any row moves, inside the
    // layoutAboutToBeChanged/layoutChanged pair.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> beforeAddresses;
    for (const QModelIndex& index : before)
        beforeAddresses.push_back(AddressAt(index.row()));
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (uint8_t address : order)
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(RowOf(address))]));
    m_rows = std::move(sorted);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int address = beforeAddresses[static_cast<std::size_t>(i)];
        // An index whose row was outside the list (address -1) maps to an invalid index.
        const int row = address >= 0 ? RowOf(static_cast<uint8_t>(address)) : -1;
        after.push_back(row >= 0 ? index(row, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CNetworkListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CNetworkListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kNetworkColumnCount;
}

QVariant CNetworkListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kNetworkColumnCount)
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return ui::FromCp1252(row.cells[static_cast<std::size_t>(index.column())]);
    // The gateway's row gets its colour only while the bus has a device, matched by address.
    if (role == Qt::ForegroundRole && m_bus.device != nullptr && row.address == m_bus.device->m_address)
        return GatewayColour();
    return {};
}

QVariant CNetworkListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kNetworkColumnCount)
        return {};
    return ui::FromCp1252(NetworkColumnOf(section).header);
}
