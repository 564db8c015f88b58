// The data view's two column sets, the header texts that sort, and the direction each sort key
// keeps for the life of the view.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace ui::datalist {

// The numbers are the column-set mode the connection frame saves with a session.
enum class ColumnSet { None = 0, N2K = 1, N183 = 2 };

struct ColumnSpec {
    const char* header;
    int widthUnits;  // the view's column unit: the mean character width of its header font
};

std::span<const ColumnSpec> ColumnsOf(ColumnSet set);

// The columns an update of a row's entry changes: "Time", the interval column and "Data", the last
// three of either set.
inline constexpr int kUpdatedColumns = 3;

// The header texts of the interval column: the cells show seconds or hertz.
inline constexpr std::string_view kIntervalHeader = "Interval";
inline constexpr std::string_view kFrequencyHeader = "Freq.";

// Column of a header text: "Interval" and "Freq." find the interval column, "Name" the name
// column; every other text, and any text without a column set, gives kNoColumn.
inline constexpr int kNoColumn = 255;
int FindColumn(ColumnSet set, std::string_view header);

// The header that orders new NMEA 2000 rows until a header click sorts by another.
std::string_view DefaultSortHeader(ColumnSet set);

enum class SortKey { Line, Name, PGN, SRC, DST, Talker, Formatter, Interval };
inline constexpr std::size_t kSortKeyCount = 8;

// The key of a header text (exact, case-sensitive); "Time", "Data" and others have none.
std::optional<SortKey> SortKeyOf(std::string_view header);

// One flag per key, ascending at first. A header click flips its key's flag before sorting, so
// the first click on a column sorts it descending.
class SortDirections {
public:
    bool Ascending(SortKey key) const { return m_ascending[static_cast<std::size_t>(key)]; }
    void Flip(SortKey key) { m_ascending[static_cast<std::size_t>(key)] ^= true; }

private:
    std::array<bool, kSortKeyCount> m_ascending{true, true, true, true, true, true, true, true};
};

}  // namespace ui::datalist
