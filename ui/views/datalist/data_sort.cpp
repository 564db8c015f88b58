/*
 * Orders the data view's rows. Each entry index first has its sort key read once from the store
 * its column set shows. A stable sort then compares those keys in the chosen direction, and the
 * indexes are written back in the new order. The comparator chooses which key field to compare
 * from the sort key, and PGN breaks ties by source.
 */
#include "ui/views/datalist/data_sort.h"

#include "ui/views/datalist/data_cells.h"

#include <algorithm>
#include <string>

namespace ui::datalist {

namespace {

// One row's sort keys. Only the fields the chosen key needs are filled; the rest stay zero or
// empty, so they compare equal.
struct Keyed {
    int entry = -1;
    uint64_t first = 0;
    uint64_t second = 0;
    double mean = 0;
    std::string text;
};

Keyed KeyOf(int entry, SortKey key, ColumnSet set, const N2KStock& n2k, const N183Stock& n183)
{
    Keyed k;
    k.entry = entry;
    if (key == SortKey::Line) {
        k.first = static_cast<uint64_t>(entry);
        return k;
    }
    if (set == ColumnSet::N2K && n2k.Holds(entry)) {
        const N2KMsg_s& m = n2k.entries[static_cast<std::size_t>(entry)].message;
        switch (key) {
        case SortKey::PGN:
            k.first = m.pgn;
            k.second = m.source;
            break;
        case SortKey::SRC:
            k.first = m.source;
            break;
        case SortKey::DST:
            k.first = m.destination;
            break;
        case SortKey::Name:
            k.text = N2KName(m.pgn);
            break;
        case SortKey::Interval:
            k.mean = n2k.statistics[static_cast<std::size_t>(entry)].meanInterval;
            break;
        // A key with no column in this set, such as Talker for NMEA 2000, leaves every key empty.
        // All rows then compare equal and the stable sort keeps their order.
        default:
            break;
        }
    } else if (set == ColumnSet::N183 && n183.Holds(entry)) {
        const N183Msg_s& s = n183.entries[static_cast<std::size_t>(entry)].message;
        switch (key) {
        case SortKey::Name:
            k.text = SplitForColumns(s).name;
            break;
        case SortKey::Talker:
            k.text = SplitForColumns(s).talker;
            break;
        case SortKey::Formatter:
            k.text = SplitForColumns(s).formatter;
            break;
        case SortKey::Interval:
            k.mean = n183.statistics[static_cast<std::size_t>(entry)].meanInterval;
            break;
        default:
            break;
        }
    }
    return k;
}

// Descending swaps the operands instead of negating the result. Equal keys therefore stay
// unordered both ways, and the ordering stays strict weak.
template <class T>
bool Before(const T& a, const T& b, bool ascending)
{
    return ascending ? a < b : b < a;
}

}  // namespace

void SortEntries(std::vector<int>& entries, SortKey key, const SortDirections& directions, ColumnSet set,
                 const N2KStock& n2k, const N183Stock& n183)
{
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (int entry : entries)
        keyed.push_back(KeyOf(entry, key, set, n2k, n183));

    const bool ascending = directions.Ascending(key);
    const bool sourceAscending = directions.Ascending(SortKey::SRC);
    // std::string compares its characters as unsigned bytes.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        switch (key) {
        case SortKey::Name:
        case SortKey::Talker:
        case SortKey::Formatter:
            return Before(a.text, b.text, ascending);
        case SortKey::Interval:
            return Before(a.mean, b.mean, ascending);
        // Example: two PGN 127250 rows from sources 3 and 1, with SRC ascending, put source 1
        // first whatever the PGN direction.
        case SortKey::PGN:
            if (a.first != b.first)
                return Before(a.first, b.first, ascending);
            return Before(a.second, b.second, sourceAscending);
        default:
            return Before(a.first, b.first, ascending);
        }
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        entries[i] = keyed[i].entry;
}

}  // namespace ui::datalist
