/*
 * Describes the two column layouts and maps header texts to column indices and sort keys.
 * FindColumn's hard-coded indices must match the positions in the two column tables.
 */
#include "ui/views/datalist/data_columns.h"

namespace ui::datalist {

namespace {

// Here Name is column 4 and the interval column is 6. In the NMEA 0183 set Name is 3 and the
// interval column is 5. These are the numbers FindColumn returns.
constexpr ColumnSpec kN2KColumns[] = {
    {"Line", 6}, {"PGN", 7}, {"SRC", 6}, {"DST", 6}, {"Name", 36}, {"Time", 12}, {"Interval", 8}, {"Data", 23},
};
constexpr ColumnSpec kN183Columns[] = {
    {"Line", 6}, {"Talker", 7}, {"Formatter", 10}, {"Name", 36}, {"Time", 12}, {"Interval", 9}, {"Data", 40},
};

// Both interval header texts map to the same key, so a click sorts the interval column whichever
// unit it shows. Headers absent here, such as "Time" and "Data", get no key.
constexpr struct {
    std::string_view header;
    SortKey key;
} kSortHeaders[] = {
    {"Line", SortKey::Line},     {"PGN", SortKey::PGN},         {"SRC", SortKey::SRC},
    {"DST", SortKey::DST},       {"Name", SortKey::Name},       {"Talker", SortKey::Talker},
    {"Formatter", SortKey::Formatter}, {kIntervalHeader, SortKey::Interval}, {kFrequencyHeader, SortKey::Interval},
};

}  // namespace

std::span<const ColumnSpec> ColumnsOf(ColumnSet set)
{
    switch (set) {
    case ColumnSet::N2K:
        return kN2KColumns;
    case ColumnSet::N183:
        return kN183Columns;
    case ColumnSet::None:
        break;
    }
    // ColumnSet::None gives an empty span, so the model shows no columns.
    return {};
}

int FindColumn(ColumnSet set, std::string_view header)
{
    if (set == ColumnSet::None)
        return kNoColumn;
    const bool n2k = set == ColumnSet::N2K;
    if (header == kIntervalHeader || header == kFrequencyHeader)
        return n2k ? 6 : 5;
    if (header == "Name")
        return n2k ? 4 : 3;
    return kNoColumn;
}

std::string_view DefaultSortHeader(ColumnSet set)
{
    switch (set) {
    case ColumnSet::N2K:
        return "SRC";
    case ColumnSet::N183:
        return "Talker";
    case ColumnSet::None:
        break;
    }
    return {};
}

std::optional<SortKey> SortKeyOf(std::string_view header)
{
    for (const auto& h : kSortHeaders)
        if (h.header == header)
            return h.key;
    return std::nullopt;
}

}  // namespace ui::datalist
