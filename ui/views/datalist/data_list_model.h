// The rows of the data view: one per entry of the message store that the column set shows.
//
// The stores fire Updated for every message; the model does not pass that rate on. It notes the
// rows touched and the entries new to the list, and publishes them on its publish timer (the
// link layer's Timer, so tests drive it on the virtual clock): one insertion for all new rows,
// one dataChanged per run of touched rows. Cell texts are made in data(), for the rows a view
// asks for. A hash from entry to row finds a message's row; updates never re-sort. New NMEA 2000
// rows are placed by the sort column's order (the whole list is sorted once per publish that adds
// rows), NMEA 0183 rows are appended. A header click re-orders once. A column-set switch rebuilds
// the rows from the store the new set shows, so no row ever holds an index of the other store.
#pragma once

#include "link/events/timer.h"
#include "link/model/stock.h"
#include "ui/views/datalist/data_cells.h"
#include "ui/views/datalist/data_columns.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui::datalist {

class DataListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // Each row's entry index, as item data.
    static constexpr int kEntryRole = Qt::UserRole;
    static constexpr uint32_t kPublishPeriodMs = 100;

    // Subscribes to both stores' Updated and Cleared; the stores must outlive the model.
    DataListModel(N2KStock& n2k, N183Stock& n183, QObject* parent = nullptr);
    ~DataListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The wall clock (milliseconds since 1970) read when a time reference is taken, and the
    // conversion of the list's times to the local time of day.
    void SetClocks(std::function<int64_t()> wallMilliseconds, LocalTimeFn toLocal);

    ColumnSet Columns() const { return m_set; }
    // Shows the set's columns and rebuilds the rows from the set's store. The interval column's
    // unit and each set's sort column stay as the user chose them, through port closes and
    // switches of the set, for the life of the list; until a choice, "Interval" and the set's
    // default sort column.
    void SetColumnSet(ColumnSet set);
    // The gateway family's column set, only while no set is shown: 1 NMEA 0183, 2 NMEA 2000.
    void ChooseColumnsForFamily(int32_t family);
    // No columns, no rows, and the next message takes a new time reference.
    void OnPortClosed();
    // The node at the address left: the rows of the NMEA 2000 entries from that source go, with any
    // row whose entry the store has forgotten (the connection makes it forget the node's entries);
    // the Line texts stay. A message from the address comes back as a new row.
    void OnNodeRemoved(uint8_t address);

    // A header click on `column`: flips its key's direction and sorts, renumbering the Line texts;
    // false, leaving the order and the sort column, for a header without a key ("Time", "Data").
    bool SortByColumn(int column);
    std::string SortHeader() const { return m_sortHeader; }

    // The interval column's header; every row's interval shows in its unit from the switch on.
    IntervalForm HeaderIntervalForm() const { return m_headerForm; }
    void SetHeaderIntervalForm(IntervalForm form);
    std::string HeaderText(int column) const;
    int IntervalColumn() const { return FindColumn(m_set, kIntervalHeader); }

    // -1 when there is no such row or entry.
    int EntryAt(int row) const;
    int RowOfEntry(int entry) const;

    // Publishes what is pending now instead of at the next tick.
    void Publish();

    // Called when the first message after a column-set change by a message has been published:
    // the view selects row 0 and shows `entry`, row 0's. The switch rebuilt the rows from the
    // whole store, so row 0 need not be the message's own.
    std::function<void(ColumnSet set, int entry)> firstRowShown;
    // While firstRowShown runs: the entry whose message made the first row show.
    int FirstRowArrival() const { return m_firstRowArrival; }

private:
    struct Row {
        int entry;
        int line;
    };

    int OnN2KUpdated(const N2KMsg_s& msg, int entry);
    int OnN183Updated(const N183Msg_s& sentence, int entry);
    int OnStoreCleared();
    void OnEntryUpdated(ColumnSet set, uint32_t timeStamp, int entry);
    void Note(int entry);
    void RebuildRows(ColumnSet set);
    void ClearPending();
    void RebuildRowIndex();
    void SortRows(SortKey key);
    std::vector<int> SortedEntries(SortKey key) const;
    std::size_t ShownEntryCount() const;
    bool ShownStoreHolds(int entry) const;
    QString TimeCell(const std::vector<int64_t>& times, int entry, uint32_t timeStamp) const;
    QString N2KCell(const Row& row, int column) const;
    QString N183Cell(const Row& row, int column) const;

    N2KStock& m_n2k;
    N183Stock& m_n183;
    boost::function<int(const N2KMsg_s&, int)> m_onN2KUpdated;
    boost::function<int(const N183Msg_s&, int)> m_onN183Updated;
    boost::function<int()> m_onCleared;
    Timer m_publishTimer;
    boost::function<int()> m_onPublishTick;

    ColumnSet m_set = ColumnSet::None;
    IntervalForm m_headerForm = IntervalForm::Seconds;
    std::string m_sortHeader;
    // By column set: the header the user sorted by last; empty before any.
    std::array<std::string, 3> m_chosenSortHeader;
    SortDirections m_directions;
    std::vector<Row> m_rows;
    std::vector<int> m_rowOfEntry;    // by entry index; -1 without a row
    std::vector<int> m_newEntries;    // entries without a row updated since the last publish
    std::vector<char> m_entryIsNew;   // by entry index
    std::vector<int> m_touchedRows;
    std::vector<char> m_rowTouched;   // by row

    bool m_timeReferenceSet = false;
    TimeReference m_timeReference;
    // By entry index of each store: its latest message's time, milliseconds since 1970.
    std::vector<int64_t> m_n2kTimes;
    std::vector<int64_t> m_n183Times;
    bool m_firstRowDone = false;
    bool m_firstRowPending = false;
    int m_firstRowArrival = -1;
    std::function<int64_t()> m_wallMilliseconds;
    LocalTimeFn m_toLocal;
};

}  // namespace ui::datalist
