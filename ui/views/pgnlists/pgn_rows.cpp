/*
 * Builds the rows of the PGN lists from the PGN definition table and orders them. TableRows makes
 * one unticked row per table entry. IsTablePGN and the two proprietary range helpers map a PGN to
 * a table row. PGNSortOrder keeps the chosen column and one direction flag per column; Click flips
 * a flag and Compare reads it, so a list calls Click on a header click and then sorts its rows
 * with Compare or Less.
 */
#include "ui/views/pgnlists/pgn_rows.h"

#include "protocol/n2k_tables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kFirstProprietarySingleFrame = 65280;
constexpr uint32_t kFirstProprietaryFastPacket = 130816;

// Compares bytes as unsigned values (memcmp), so Windows-1252 letters above 127 sort after all of
// ASCII. When one text is a prefix of the other, the shorter comes first: "AIS" sorts before "AIS
// Class".
int CompareBytes(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (const int c = std::memcmp(a.data(), b.data(), n); c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareNumbers(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::vector<PGNListRow> TableRows(int32_t kind)
{
    std::vector<PGNListRow> rows;
    rows.reserve(kPGNDefCount);
    for (const PGNDef_s& def : PGNDefTable) {
        PGNListRow row;
        row.pgn = def.pgn;
        // Only the receive list shows a span. 65280 and 130816 both have 0xFF00 as their low 16
        // bits, which gives "65280-65535" and "130816-131071".
        if (kind == kReceiveList && (def.pgn & 0xFFFFu) == 0xFF00u)
            row.pgnText = std::to_string(def.pgn) + "-" + std::to_string(def.pgn + 255);
        else
            row.pgnText = std::to_string(def.pgn);
        row.name = def.name != nullptr ? def.name : "";
        rows.push_back(std::move(row));
    }
    // The sort is stable, so rows with the same PGN keep the table's order.
    std::stable_sort(rows.begin(), rows.end(), [](const PGNListRow& a, const PGNListRow& b) { return a.pgn < b.pgn; });
    return rows;
}

bool IsTablePGN(uint32_t pgn)
{
    return std::any_of(std::begin(PGNDefTable), std::end(PGNDefTable), [pgn](const PGNDef_s& d) { return d.pgn == pgn; });
}

uint32_t ProprietaryRangeRow(uint32_t pgn)
{
    // Only 65281 to 65532 map to a range row; 65280 itself and 65533 to 65535 give 0.
    if (pgn >= 65281 && pgn <= 65532)
        return kFirstProprietarySingleFrame;
    if (pgn >= 130817 && pgn <= 131071)
        return kFirstProprietaryFastPacket;
    return 0;
}

std::string ProprietaryRangeName(uint32_t pgn)
{
    const uint32_t rangeRow = ProprietaryRangeRow(pgn);
    const PGNDef_s* def = rangeRow != 0 ? FindPGNDef(rangeRow) : nullptr;
    return def != nullptr && def->name != nullptr ? def->name : "";
}

PGNSortKey PGNSortOrder::KeyForHeader(std::string_view text)
{
    if (text == kCheckHeader)
        return PGNSortKey::Checked;
    if (text == kPGNHeader)
        return PGNSortKey::PGN;
    if (text == kNameHeader)
        return PGNSortKey::Name;
    return PGNSortKey::None;
}

PGNSortKey PGNSortOrder::Click(std::string_view header)
{
    m_key = KeyForHeader(header);
    switch (m_key) {
    case PGNSortKey::Checked:
        m_checkDirection = !m_checkDirection;
        break;
    case PGNSortKey::PGN:
        m_pgnDirection = !m_pgnDirection;
        break;
    case PGNSortKey::Name:
        m_nameDirection = !m_nameDirection;
        break;
    case PGNSortKey::None:
        break;
    }
    return m_key;
}

int PGNSortOrder::Compare(const PGNListRow& a, const PGNListRow& b) const
{
    switch (m_key) {
    case PGNSortKey::PGN:
        return m_pgnDirection ? CompareNumbers(b.pgn, a.pgn) : CompareNumbers(a.pgn, b.pgn);
    case PGNSortKey::Checked:
        if (a.checked == b.checked)
            return 0;
        // With the direction set (the start value), an unticked a gives false != true, returns -1
        // and sorts first. The first click clears the flag, so ticked rows then lead.
        return (a.checked != m_checkDirection) ? -1 : 1;
    case PGNSortKey::Name: {
        const PGNDef_s* da = FindPGNDef(a.pgn);
        const PGNDef_s* db = FindPGNDef(b.pgn);
        if (da == nullptr || db == nullptr) {
            if (da == db)
                return CompareNumbers(a.pgn, b.pgn);
            return m_nameDirection == (da == nullptr) ? -1 : 1;
        }
        const std::string_view na = da->name != nullptr ? da->name : "";
        const std::string_view nb = db->name != nullptr ? db->name : "";
        return m_nameDirection ? CompareBytes(na, nb) : CompareBytes(nb, na);
    }
    case PGNSortKey::None:
        break;
    }
    return 0;
}
