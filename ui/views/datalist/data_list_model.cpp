/*
 * Presents the two message stores as a Qt table. Store Updated callbacks record each entry's time
 * and note which rows changed or which entries still need a row. Publish turns those notes into
 * dataChanged and row-insertion signals; the timer runs it, or it runs at once for the first row.
 * m_rows lists the shown entries in display order and m_rowOfEntry is its inverse, so every change
 * to m_rows is followed by RebuildRowIndex. Pending notes hold row numbers, so code that reorders
 * or removes rows publishes or clears them first.
 */
#include "ui/views/datalist/data_list_model.h"

#include "platform/local_clock.h"
#include "ui/common/text.h"
#include "ui/views/datalist/data_sort.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace ui::datalist {

namespace {

QString Cell(const std::string& bytes) { return FromCp1252(bytes); }

QString Number(int value) { return QString::number(value); }

int64_t SystemWallMilliseconds()
{
    const platform::LocalTime now = platform::LocalNow();
    return now.epochSeconds * 1000 + now.millisecond;
}

std::optional<LocalTimeOfDay> SystemLocalTime(int64_t seconds)
{
    const std::optional<platform::LocalTime> local = platform::LocalTimeAt(seconds);
    if (!local)
        return std::nullopt;
    return LocalTimeOfDay{local->hour, local->minute, local->second};
}

// Marks an entry whose time was never recorded; TimeCell then works the time out from the stamp
// instead.
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

}  // namespace

// The handlers capture this and are members, so the destructor must disconnect them. Both stores'
// Cleared signals share the one m_onCleared handler.
DataListModel::DataListModel(N2KStock& n2k, N183Stock& n183, QObject* parent)
    : QAbstractTableModel(parent),
      m_n2k(n2k),
      m_n183(n183),
      m_onN2KUpdated([this](const N2KMsg_s& msg, int entry) { return OnN2KUpdated(msg, entry); }),
      m_onN183Updated([this](const N183Msg_s& sentence, int entry) { return OnN183Updated(sentence, entry); }),
      m_onCleared([this] { return OnStoreCleared(); }),
      m_onPublishTick([this] {
          Publish();
          return 0;
      }),
      m_wallMilliseconds(SystemWallMilliseconds),
      m_toLocal(SystemLocalTime)
{
    m_n2k.Updated.Connect(&m_onN2KUpdated);
    m_n183.Updated.Connect(&m_onN183Updated);
    m_n2k.Cleared.Connect(&m_onCleared);
    m_n183.Cleared.Connect(&m_onCleared);
    m_publishTimer.SetPeriod(kPublishPeriodMs);
    m_publishTimer.Elapsed.Connect(&m_onPublishTick);
}

// Disconnects in reverse order of connection, so no store or timer can call a handler of a
// destroyed model.
DataListModel::~DataListModel()
{
    m_publishTimer.Elapsed.Disconnect(&m_onPublishTick);
    m_n183.Cleared.Disconnect(&m_onCleared);
    m_n2k.Cleared.Disconnect(&m_onCleared);
    m_n183.Updated.Disconnect(&m_onN183Updated);
    m_n2k.Updated.Disconnect(&m_onN2KUpdated);
}

void DataListModel::SetClocks(std::function<int64_t()> wallMilliseconds, LocalTimeFn toLocal)
{
    m_wallMilliseconds = std::move(wallMilliseconds);
    m_toLocal = std::move(toLocal);
}

int DataListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DataListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(ColumnsOf(m_set).size());
}

std::string DataListModel::HeaderText(int column) const
{
    const auto columns = ColumnsOf(m_set);
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size())
        return {};
    // The interval column's header follows the chosen unit instead of the table's text.
    if (column == IntervalColumn())
        return std::string(m_headerForm == IntervalForm::Seconds ? kIntervalHeader : kFrequencyHeader);
    return columns[static_cast<std::size_t>(column)].header;
}

QVariant DataListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return Cell(HeaderText(section));
}

QVariant DataListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    // The entry role answers for any column and is checked before the display-role test.
    if (role == kEntryRole)
        return row.entry;
    if (role != Qt::DisplayRole)
        return {};
    // Column 0 shows the row's Line number, not its entry index, and both sets share it.
    if (index.column() == 0)
        return Number(row.line);
    return m_set == ColumnSet::N2K ? N2KCell(row, index.column()) : N183Cell(row, index.column());
}

QString DataListModel::TimeCell(const std::vector<int64_t>& times, int entry, uint32_t timeStamp) const
{
    const auto e = static_cast<std::size_t>(entry);
    // Uses the time recorded when the entry was updated; failing that, At converts the stamp
    // without moving the reference.
    const int64_t ms = e < times.size() && times[e] != kNoTime ? times[e] : m_timeReference.At(timeStamp);
    return Cell(FormatTime(ms, m_toLocal));
}

QString DataListModel::N2KCell(const Row& row, int column) const
{
    // A row whose entry the store no longer holds shows empty cells instead of indexing the
    // entries.
    if (!m_n2k.Holds(row.entry))
        return {};
    const N2KMsg_s& m = m_n2k.entries[static_cast<std::size_t>(row.entry)].message;
    switch (column) {
    case 1:
        return Number(static_cast<int>(m.pgn));
    case 2:
        return Number(m.source);
    case 3:
        return Number(m.destination);
    case 4:
        return Cell(N2KName(m.pgn));
    case 5:
        return TimeCell(m_n2kTimes, row.entry, m.timeStamp);
    case 6:
        // statistics is indexed like entries.
        return Cell(FormatInterval(m_n2k.statistics[static_cast<std::size_t>(row.entry)].meanInterval, m_headerForm));
    case 7:
        return Cell(FormatData(m.data, m.length));
    default:
        return {};
    }
}

QString DataListModel::N183Cell(const Row& row, int column) const
{
    if (!m_n183.Holds(row.entry))
        return {};
    const N183Msg_s& s = m_n183.entries[static_cast<std::size_t>(row.entry)].message;
    switch (column) {
    case 1:
        // Each of these three cells splits the sentence again, on its own copy.
        return Cell(SplitForColumns(s).talker);
    case 2:
        return Cell(SplitForColumns(s).formatter);
    case 3:
        return Cell(SplitForColumns(s).name);
    case 4:
        return TimeCell(m_n183Times, row.entry, s.timeStamp);
    case 5:
        return Cell(FormatInterval(m_n183.statistics[static_cast<std::size_t>(row.entry)].meanInterval, m_headerForm));
    case 6:
        return Cell(SentenceText(s));
    default:
        return {};
    }
}

int DataListModel::EntryAt(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)].entry : -1;
}

int DataListModel::RowOfEntry(int entry) const
{
    return entry >= 0 && static_cast<std::size_t>(entry) < m_rowOfEntry.size() ? m_rowOfEntry[static_cast<std::size_t>(entry)]
                                                                                : -1;
}

std::size_t DataListModel::ShownEntryCount() const
{
    switch (m_set) {
    case ColumnSet::N2K:
        return m_n2k.entries.size();
    case ColumnSet::N183:
        return m_n183.entries.size();
    case ColumnSet::None:
        break;
    }
    return 0;
}

bool DataListModel::ShownStoreHolds(int entry) const
{
    switch (m_set) {
    case ColumnSet::N2K:
        return m_n2k.Holds(entry);
    case ColumnSet::N183:
        return m_n183.Holds(entry);
    case ColumnSet::None:
        break;
    }
    return false;
}

int DataListModel::OnN2KUpdated(const N2KMsg_s& msg, int entry)
{
    OnEntryUpdated(ColumnSet::N2K, msg.timeStamp, entry);
    return 0;
}

int DataListModel::OnN183Updated(const N183Msg_s& sentence, int entry)
{
    OnEntryUpdated(ColumnSet::N183, sentence.timeStamp, entry);
    return 0;
}

void DataListModel::OnEntryUpdated(ColumnSet set, uint32_t timeStamp, int entry)
{
    // A message of the other set switches the columns and restarts both the first-row handling and
    // the time reference.
    if (m_set != set) {
        SetColumnSet(set);
        m_firstRowDone = false;
        m_timeReferenceSet = false;
    }
    if (!m_timeReferenceSet) {
        // The first message after a reset fixes the reference: its stamp maps to the wall clock
        // now, or to 0 when no clock is set.
        m_timeReference = {timeStamp, m_wallMilliseconds ? m_wallMilliseconds() : 0};
        m_timeReferenceSet = true;
    }
    std::vector<int64_t>& times = set == ColumnSet::N2K ? m_n2kTimes : m_n183Times;
    if (entry >= 0) {
        const auto e = static_cast<std::size_t>(entry);
        // The vector grows with kNoTime, so entries between the old size and this one read as
        // unknown.
        if (e >= times.size())
            times.resize(e + 1, kNoTime);
        // Count advances the reference, so the next stamp is measured from this one.
        times[e] = m_timeReference.Count(timeStamp);
    }
    Note(entry);
    // The first message after a set change is published at once and reported through
    // firstRowShown. Later ones wait for the timer, so many updates within one period cost one
    // publish.
    if (!m_firstRowDone) {
        m_firstRowDone = true;
        m_firstRowPending = true;
        m_firstRowArrival = entry;
        Publish();
        return;
    }
    m_publishTimer.Start();
}

// Records an update at most once per publish. A row already shown is marked touched, and an entry
// without a row is queued as new; the flag vectors keep duplicates out of both lists. Negative
// entries are ignored.
void DataListModel::Note(int entry)
{
    if (entry < 0)
        return;
    const auto e = static_cast<std::size_t>(entry);
    const int row = RowOfEntry(entry);
    if (row >= 0) {
        const auto r = static_cast<std::size_t>(row);
        if (!m_rowTouched[r]) {
            m_rowTouched[r] = 1;
            m_touchedRows.push_back(row);
        }
        return;
    }
    if (e >= m_entryIsNew.size())
        m_entryIsNew.resize(e + 1, 0);
    if (!m_entryIsNew[e]) {
        m_entryIsNew[e] = 1;
        m_newEntries.push_back(entry);
    }
}

void DataListModel::Publish()
{
    if (!m_touchedRows.empty()) {
        // Touched rows are sorted and split into runs of consecutive rows, with one dataChanged
        // per run. For example, touched rows 7, 3, 4 and 5 give one signal for rows 3 to 5 and one
        // for row 7, each over the last three columns (5 to 7 for NMEA 2000).
        std::sort(m_touchedRows.begin(), m_touchedRows.end());
        // An update changes only the time, the interval and the data, so only they are repainted.
        const int last = columnCount() - 1;
        const int first = std::max(0, last + 1 - kUpdatedColumns);
        std::size_t i = 0;
        while (i < m_touchedRows.size()) {
            std::size_t j = i;
            while (j + 1 < m_touchedRows.size() && m_touchedRows[j + 1] == m_touchedRows[j] + 1)
                ++j;
            for (std::size_t k = i; k <= j; ++k)
                m_rowTouched[static_cast<std::size_t>(m_touchedRows[k])] = 0;
            emit dataChanged(index(m_touchedRows[i], first), index(m_touchedRows[j], last), {Qt::DisplayRole});
            i = j + 1;
        }
        m_touchedRows.clear();
    }

    if (!m_newEntries.empty()) {
        std::vector<int> adding;
        adding.reserve(m_newEntries.size());
        for (int entry : m_newEntries) {
            m_entryIsNew[static_cast<std::size_t>(entry)] = 0;
            // Entries the shown store no longer holds, or that already have a row, are skipped.
            if (ShownStoreHolds(entry) && RowOfEntry(entry) < 0)
                adding.push_back(entry);
        }
        m_newEntries.clear();
        if (!adding.empty()) {
            const int first = static_cast<int>(m_rows.size());
            beginInsertRows({}, first, first + static_cast<int>(adding.size()) - 1);
            for (int entry : adding) {
                // New rows take Line numbers after the current last row, in the order their
                // entries were noted.
                const int line = static_cast<int>(m_rows.size()) + 1;
                m_rows.push_back({entry, line});
                m_rowTouched.push_back(0);
                if (static_cast<std::size_t>(entry) >= m_rowOfEntry.size())
                    m_rowOfEntry.resize(static_cast<std::size_t>(entry) + 1, -1);
                m_rowOfEntry[static_cast<std::size_t>(entry)] = static_cast<int>(m_rows.size()) - 1;
            }
            endInsertRows();
            // Only NMEA 2000 rows are sorted after insertion, and the whole list is sorted at
            // once; NMEA 0183 rows stay appended.
            const auto key = SortKeyOf(m_sortHeader);
            if (m_set == ColumnSet::N2K && key)
                SortRows(*key);
        }
    }

    // Reported after the insertion, so row 0 exists when the view selects it.
    if (m_firstRowPending) {
        m_firstRowPending = false;
        if (firstRowShown && !m_rows.empty())
            firstRowShown(m_set, m_rows.front().entry);
    }
    // Everything pending has been published, so the timer stays stopped until the next update
    // starts it.
    m_publishTimer.Stop();
}

// Collects the shown entries in their current order and hands them to SortEntries, with the
// direction flags and both stores.
std::vector<int> DataListModel::SortedEntries(SortKey key) const
{
    std::vector<int> entries;
    entries.reserve(m_rows.size());
    for (const Row& row : m_rows)
        entries.push_back(row.entry);
    SortEntries(entries, key, m_directions, m_set, m_n2k, m_n183);
    return entries;
}

void DataListModel::SortRows(SortKey key)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> entries = SortedEntries(key);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int entry : entries)
        sorted.push_back({entry, static_cast<int>(sorted.size()) + 1});
    // newRowOfOldRow must be filled from m_rowOfEntry before RebuildRowIndex replaces it. For each
    // entry it maps the old row to the new one, which then moves persistent indexes such as the
    // selection.
    std::vector<int> newRowOfOldRow(m_rows.size());
    for (std::size_t r = 0; r < sorted.size(); ++r)
        newRowOfOldRow[static_cast<std::size_t>(RowOfEntry(sorted[r].entry))] = static_cast<int>(r);
    m_rows = std::move(sorted);
    RebuildRowIndex();

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newRowOfOldRow[static_cast<std::size_t>(i.row())], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Column 0 is repainted because every Line number has changed.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

void DataListModel::RebuildRowIndex()
{
    std::fill(m_rowOfEntry.begin(), m_rowOfEntry.end(), -1);
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const auto e = static_cast<std::size_t>(m_rows[r].entry);
        if (e >= m_rowOfEntry.size())
            m_rowOfEntry.resize(e + 1, -1);
        m_rowOfEntry[e] = static_cast<int>(r);
    }
    // Touched flags are reset to the new row count. Callers publish or clear pending notes first,
    // since their row numbers no longer hold.
    m_rowTouched.assign(m_rows.size(), 0);
}

void DataListModel::ClearPending()
{
    m_newEntries.clear();
    m_entryIsNew.clear();
    m_touchedRows.clear();
    m_rowTouched.assign(m_rows.size(), 0);
}

void DataListModel::RebuildRows(ColumnSet set)
{
    m_set = set;
    // The set's last clicked header wins over its default. None has neither, so it gets an empty
    // header.
    const std::string& chosen = m_chosenSortHeader[static_cast<std::size_t>(set)];
    m_sortHeader = chosen.empty() ? std::string(DefaultSortHeader(set)) : chosen;
    m_rows.clear();
    const auto count = static_cast<int>(ShownEntryCount());
    // Rows are first built in entry order from every entry the store holds; for NMEA 2000 they are
    // then replaced by the sorted order.
    for (int e = 0; e < count; ++e)
        if (ShownStoreHolds(e))
            m_rows.push_back({e, static_cast<int>(m_rows.size()) + 1});
    if (set == ColumnSet::N2K) {
        if (const auto key = SortKeyOf(m_sortHeader)) {
            std::vector<int> entries = SortedEntries(*key);
            for (std::size_t r = 0; r < entries.size(); ++r)
                m_rows[r] = {entries[r], static_cast<int>(r) + 1};
        }
    }
    // Cleared first, so entries of the previously shown store leave no stale row numbers behind.
    m_rowOfEntry.clear();
    RebuildRowIndex();
    // Pending notes referred to the old rows, so they are dropped.
    ClearPending();
}

void DataListModel::SetColumnSet(ColumnSet set)
{
    beginResetModel();
    RebuildRows(set);
    endResetModel();
}

void DataListModel::ChooseColumnsForFamily(int32_t family)
{
    if (m_set != ColumnSet::None)
        return;
    // Only families 1 and 2 are handled. Any other family, or a set already shown, changes
    // nothing.
    if (family == 1)
        SetColumnSet(ColumnSet::N183);
    else if (family == 2)
        SetColumnSet(ColumnSet::N2K);
}

void DataListModel::OnPortClosed()
{
    SetColumnSet(ColumnSet::None);
    // The set change made by the next message also restarts the first-row handling.
    m_timeReferenceSet = false;
}

int DataListModel::OnStoreCleared()
{
    // The handler cannot tell which store fired, so only an empty store's times are dropped; the
    // rows go in either case.
    if (m_n2k.entries.empty())
        m_n2kTimes.clear();
    if (m_n183.entries.empty())
        m_n183Times.clear();
    // Rows go, columns stay: a removal rather than a reset keeps the widths the user gave them.
    if (!m_rows.empty()) {
        beginRemoveRows({}, 0, static_cast<int>(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_rowOfEntry.clear();
    ClearPending();
    m_firstRowPending = false;
    return 0;
}

void DataListModel::OnNodeRemoved(uint8_t address)
{
    // The connection makes the store forget the device's entries; whichever of the two hears the
    // departure first, the rows of that source, and rows whose entry the store no longer holds, go.
    const auto fromSource = [&](int entry) {
        // Also true for an entry the store no longer holds.
        return !m_n2k.Holds(entry) || m_n2k.entries[static_cast<std::size_t>(entry)].message.source == address;
    };
    if (m_set == ColumnSet::N2K) {
        // Publishing first inserts pending rows and flushes touched rows, whose numbers the
        // removals would make wrong.
        Publish();
        // Walks from the end, so removals do not shift rows still to be checked, and removes each
        // run of matching rows with one signal. For example, matches at rows 2, 3 and 5 remove row
        // 5 first, then rows 2 to 3.
        for (int r = static_cast<int>(m_rows.size()) - 1; r >= 0;) {
            if (!fromSource(m_rows[static_cast<std::size_t>(r)].entry)) {
                --r;
                continue;
            }
            int first = r;
            while (first > 0 && fromSource(m_rows[static_cast<std::size_t>(first) - 1].entry))
                --first;
            beginRemoveRows({}, first, r);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + r + 1);
            endRemoveRows();
            r = first - 1;
        }
        // Line texts are not renumbered, so gaps remain in the numbering.
        RebuildRowIndex();
    }
}

bool DataListModel::SortByColumn(int column)
{
    const std::string header = HeaderText(column);
    const auto key = SortKeyOf(header);
    if (!key)
        return false;
    // Flipped before sorting, so the first click sorts descending and each further click on the
    // same key reverses it.
    m_directions.Flip(*key);
    // Pending rows are published first so that they take part in the sort.
    Publish();
    SortRows(*key);
    m_sortHeader = header;
    // Remembered per set, so switching back to this set sorts by this header again.
    m_chosenSortHeader[static_cast<std::size_t>(m_set)] = header;
    return true;
}

void DataListModel::SetHeaderIntervalForm(IntervalForm form)
{
    m_headerForm = form;
    const int column = IntervalColumn();
    if (column == kNoColumn)
        return;
    // The header text and every cell of this column change unit; a 250 ms mean changes from "0.25"
    // to "4.00".
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (!m_rows.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

}  // namespace ui::datalist
