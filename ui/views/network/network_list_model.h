// The network view's device list as a table: a row per device the bus model announced, keyed by
// its source address. The cells hold the texts the bus model's events last set (network_rows.h);
// the gateway's own row is drawn in its own colour. Rows are sorted by the last header clicked
// ("SRC" at first and after a port close): new rows are sorted in at once, except while the list
// is sorted by "Serial Num", which re-sorts when product information arrives instead.
#pragma once

#include "link/model/bus.h"
#include "ui/views/network/network_rows.h"

#include <QAbstractTableModel>
#include <QColor>

#include <array>
#include <string>
#include <vector>

class CNetworkListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static QColor GatewayColour() { return QColor(170, 85, 0); }

    CNetworkListModel(const CBus& bus, const CN2KNameTable& table, const VexLib::ILibN2K& library, QObject* parent = nullptr);

    // The bus model's events. None adds a record to the bus model; an address without a row, or
    // without the record a handler reads, changes nothing.
    void OnNodeAdded(uint8_t address);
    void OnNodeRemoved(uint8_t address);
    void OnAddressClaimed(uint8_t address, const sCANName& name);
    void OnProductInformation(uint8_t address, const sProductInformation& info);
    void OnDeviceInstanceChanged(uint8_t address);
    // Empties the list and sorts by "SRC" again; the direction flags stay.
    void OnPortClosed();
    void Clear();

    // Flips the column's direction and sorts by it.
    void OnHeaderItemClick(int column);
    const std::string& SortColumn() const { return m_sortColumn; }
    bool Ascending(ui::network::SortKey key) const { return m_directions.Ascending(key); }

    int RowOf(uint8_t address) const;
    // The row's address; -1 for a row outside the list.
    int AddressAt(int row) const;
    std::string CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        uint8_t address = 0;
        std::array<std::string, ui::network::kNetworkColumnCount> cells;
    };

    void SetCells(int row, std::initializer_list<std::pair<int, std::string>> cells);
    void Sort(ui::network::SortKey key);

    const CBus& m_bus;
    const CN2KNameTable& m_table;
    const VexLib::ILibN2K& m_library;
    std::vector<Row> m_rows;
    ui::network::SortDirections m_directions;
    std::string m_sortColumn = ui::network::kSourceHeader;
};
