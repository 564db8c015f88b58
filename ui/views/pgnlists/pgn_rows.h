// The rows of the PGN enable lists and their sort orders, without widgets. A row shows a check
// box, the PGN and its name; its key is the PGN. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which gateway list a control shows (PGNEnableList_e), or neither.
enum PGNListKind : int32_t {
    kReceiveList = 0,
    kTransmitList = 1,
    kNoPGNListKind = 2,
};

struct PGNListRow {
    uint32_t pgn = 0;
    std::string pgnText;
    std::string name;
    bool checked = false;
};

// Every PGN of the table, unticked, in ascending PGN order. The receive list labels the two
// proprietary range rows with their span ("65280-65535", "130816-131071").
std::vector<PGNListRow> TableRows(int32_t kind);

// True when the PGN is the PGN of a table row, not merely inside a range row.
bool IsTablePGN(uint32_t pgn);

// The table row that stands for a proprietary PGN: 65280 for 65281 to 65532, 130816 for 130817 to
// 131071, 0 for any other PGN.
uint32_t ProprietaryRangeRow(uint32_t pgn);

// The name a transmit row for a PGN outside the table shows: its range row's name, else empty.
std::string ProprietaryRangeName(uint32_t pgn);

enum class PGNSortKey { None, Checked, PGN, Name };

// The lists' column headers, which a header click is told by.
inline constexpr std::string_view kCheckHeader = "EN.";
inline constexpr std::string_view kPGNHeader = "PGN";
inline constexpr std::string_view kNameHeader = "NAME";

// The chosen sort key and one direction flag per key, kept for the list's life, so the first
// header click on "PGN" sorts descending, on "EN." puts ticked rows first and on "NAME" sorts
// names descending; each further click on the same header reverses it.
class PGNSortOrder {
public:
    // "EN.", "PGN" and "NAME" exactly; any other text chooses no key.
    static PGNSortKey KeyForHeader(std::string_view text);

    // A header click: chooses the header's key and flips that key's direction.
    PGNSortKey Click(std::string_view header);
    // Chooses a key without touching any direction (a fresh list sorts by PGN, ascending).
    void Choose(PGNSortKey key) { m_key = key; }
    PGNSortKey Key() const { return m_key; }

    // Negative, zero or positive as a sorts before, with or after b under the chosen key; a strict
    // weak ordering. Names come from the PGN table; a PGN without a definition sorts as the lowest
    // name, and such PGNs among themselves by number.
    int Compare(const PGNListRow& a, const PGNListRow& b) const;
    bool Less(const PGNListRow& a, const PGNListRow& b) const { return Compare(a, b) < 0; }

private:
    bool m_checkDirection = true;  // set: unticked rows first
    bool m_nameDirection = true;   // set: ascending names
    bool m_pgnDirection = false;   // set: descending PGNs
    PGNSortKey m_key = PGNSortKey::None;
};
