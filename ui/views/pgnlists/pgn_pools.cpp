/*
 * The logic behind the hardware configuration view's PGN enable lists. PGNEnableLists holds the
 * receive and transmit working lists with their counters: TakeList and TakeParams load what the
 * gateway reports, ApplyCheck turns a tick or untick into entry changes within the pool's limits,
 * and EnabledText gives the counts. DisplayForList maps a working list onto a control's rows,
 * folding receive entries for whole proprietary ranges into their range row. The helpers in the
 * anonymous namespace find which entries a row stands for.
 */
#include "ui/views/pgnlists/pgn_pools.h"

#include "ui/views/pgnlists/orange_pgns.h"

#include <boost/format.hpp>

namespace {

// Receive counters whose enabled count is above this keep the local counts, and only their maxima
// are taken.
constexpr uint32_t kUntrustedEnabledCount = 100;

// The range row under which a receive entry outside the table shows: the row of its proprietary
// range when its mask takes in the whole range; 0 for any other entry.
uint32_t RangeRowOf(const sPGNList& list, uint32_t pgn, const sPGNListEntry& entry)
{
    // Transmit entries, entries with another mask and table PGNs all give 0, so only receive range
    // entries outside the table fold into a range row.
    if (list.kind != kReceiveList || entry.word1 != kReceiveRangeMask || IsTablePGN(pgn))
        return 0;
    return ProprietaryRangeRow(pgn);
}

// The PGNs of the working entries that the row of a PGN shows: the row's own and, on a receive
// range row, those of every entry standing for its range.
std::vector<uint32_t> EntriesOfRow(const sPGNList& list, uint32_t rowPGN)
{
    std::vector<uint32_t> pgns;
    for (const auto& [pgn, entry] : list.pgns) {
        if (pgn == rowPGN || RangeRowOf(list, pgn, entry) == rowPGN)
            pgns.push_back(pgn);
    }
    return pgns;
}

}  // namespace

PGNListDisplay DisplayForList(const sPGNList& list, const std::function<bool(uint32_t)>& hasRow)
{
    PGNListDisplay display;
    for (const auto& [pgn, entry] : list.pgns) {
        // First pass: entries that are desired enabled and already have a row are ticked.
        if (entry.desired == 1 && hasRow(pgn))
            display.ticked.push_back(pgn);
    }
    for (const auto& [pgn, entry] : list.pgns) {
        // Second pass: only PGNs outside the table that have no row yet are handled.
        if (IsTablePGN(pgn) || hasRow(pgn))
            continue;
        if (const uint32_t rangeRow = RangeRowOf(list, pgn, entry); rangeRow != 0) {
            // A range entry ticks its range row instead of getting a row; several entries of one
            // range push that row more than once.
            display.ticked.push_back(rangeRow);
            continue;
        }
        PGNListRow row;
        row.pgn = pgn;
        row.pgnText = std::to_string(pgn);
        // Each added row starts ticked, whatever the entry's desired word is.
        row.checked = true;
        // On the transmit list every such PGN gets a row named after its range; on the receive
        // list only exact-mask entries inside a proprietary range get one, and the rest get no row
        // at all.
        if (list.kind == kTransmitList) {
            row.name = ProprietaryRangeName(pgn);
            display.added.push_back(std::move(row));
        } else if (list.kind == kReceiveList && ProprietaryRangeRow(pgn) != 0 && entry.word1 == kReceiveExactMask) {
            display.added.push_back(std::move(row));
        }
    }
    return display;
}

bool HasPendingEdits(const sPGNList& list)
{
    for (const auto& [pgn, entry] : list.pgns) {
        // Any entry whose desired word differs from its state is a pending change.
        if (entry.desired != entry.state)
            return true;
    }
    return false;
}

PGNEnableLists::PGNEnableLists()
{
    m_rxPGNList.kind = kReceiveList;
    m_txPGNList.kind = kTransmitList;
}

sPGNList* PGNEnableLists::List(int32_t kind)
{
    if (kind == kReceiveList)
        return &m_rxPGNList;
    if (kind == kTransmitList)
        return &m_txPGNList;
    return nullptr;
}

sPGNListParams* PGNEnableLists::Params(int32_t kind)
{
    if (kind == kReceiveList)
        return &m_rxListParams;
    if (kind == kTransmitList)
        return &m_txListParams;
    return nullptr;
}

bool PGNEnableLists::TakeList(const sPGNList& list)
{
    sPGNList* working = List(list.kind);
    if (working == nullptr)
        return false;
    *working = list;
    // Params cannot be null here, because List found the same kind.
    CountListEntries(*working, *Params(list.kind));
    return true;
}

void PGNEnableLists::CountListEntries(sPGNList& list, sPGNListParams& params)
{
    params.enabled = 0;
    params.enabled2 = 0;
    for (auto& [pgn, entry] : list.pgns) {
        // Every entry counts, whatever its desired word: orange receive entries go to the second
        // pool and are flagged for display, and all others go to the first pool.
        if (list.kind == kReceiveList && IsOrangePGN(pgn)) {
            entry.display = 1;
            ++params.enabled2;
        } else {
            ++params.enabled;
        }
    }
}

void PGNEnableLists::TakeParams(const sPGNListParams& rx, const sPGNListParams& tx)
{
    // The transmit counters depend only on the transmit list's own pending changes.
    if (!HasPendingEdits(m_txPGNList))
        m_txListParams = tx;
    if (HasPendingEdits(m_rxPGNList))
        return;
    // For example, with rx.enabled 150 the local enabled counts stay and only both maxima are
    // replaced.
    if (rx.enabled <= kUntrustedEnabledCount) {
        m_rxListParams = rx;
    } else {
        m_rxListParams.maximum = rx.maximum;
        m_rxListParams.maximum2 = rx.maximum2;
    }
}

PGNCheckOutcome PGNEnableLists::ApplyCheck(int32_t kind, uint32_t pgn, bool ticked)
{
    sPGNList* list = List(kind);
    if (list == nullptr)
        return {};
    // The transmit pool is the default; a receive PGN uses the orange pool when it is orange and
    // the ordinary pool otherwise.
    uint32_t* enabled = &m_txListParams.enabled;
    uint32_t maximum = m_txListParams.maximum;
    if (kind == kReceiveList && IsOrangePGN(pgn)) {
        enabled = &m_rxListParams.enabled2;
        maximum = m_rxListParams.maximum2;
    } else if (kind == kReceiveList) {
        enabled = &m_rxListParams.enabled;
        maximum = m_rxListParams.maximum;
    }

    // An untick disables every entry the row shows; a tick enables again those the gateway holds.
    // A row that shows none stands for its own PGN.
    std::vector<uint32_t> changed;
    for (uint32_t entryPGN : EntriesOfRow(*list, pgn)) {
        const sPGNListEntry& entry = list->pgns.at(entryPGN);
        // A tick collects entries the gateway holds that are now desired disabled; an untick
        // collects the entries desired enabled.
        if (ticked ? entry.state == 1 && entry.desired == 0 : entry.desired == 1)
            changed.push_back(entryPGN);
    }
    if (changed.empty())
        changed.push_back(pgn);

    const auto count = static_cast<int64_t>(changed.size());
    // The sum is signed 64-bit so that an untick below zero shows: enabled 0 and one change give
    // -1, which is refused.
    const int64_t after = static_cast<int64_t>(*enabled) + (ticked ? count : -count);
    // For example, maximum 50, enabled 49 and a range row with two entries give 51, so the tick is
    // refused.
    const bool refused = after < 0 || (ticked && after > static_cast<int64_t>(maximum));
    if (refused) {
        PGNCheckOutcome outcome;
        outcome.listFull =
            ticked && kind == kReceiveList && m_rxListParams.enabled2 < m_rxListParams.maximum2;
        return outcome;
    }
    *enabled = static_cast<uint32_t>(after);
    for (uint32_t entryPGN : changed) {
        if (ticked)
            MarkPGNEnabled(*list, entryPGN);
        else
            MarkPGNDisabled(*list, entryPGN);
    }
    return {true, false};
}

void PGNEnableLists::MarkPGNEnabled(sPGNList& list, uint32_t pgn)
{
    // operator[] creates a missing entry; an entry the gateway holds keeps its data words.
    sPGNListEntry& entry = list.pgns[pgn];
    entry.desired = 1;
    if (entry.state == 1)
        return;
    entry.word1 = kUserEnabledWord;
    // Receive entries get only the mask word; transmit entries also get their second word.
    if (list.kind == kTransmitList)
        entry.word2 = kUserEnabledWord;
}

void PGNEnableLists::MarkPGNDisabled(sPGNList& list, uint32_t pgn)
{
    // Disabling a PGN the gateway does not hold removes the entry altogether; one it holds stays
    // as a pending disable.
    auto it = list.pgns.try_emplace(pgn).first;
    if (it->second.state == 1)
        it->second.desired = 0;
    else
        list.pgns.erase(it);
}

std::string PGNEnableLists::EnabledText(int32_t kind) const
{
    uint64_t enabled = 0;
    uint64_t maximum = 0;
    if (kind == kReceiveList) {
        // The two pools' counts are added in 64 bits, so two large 32-bit values cannot wrap.
        enabled = uint64_t{m_rxListParams.enabled} + m_rxListParams.enabled2;
        maximum = uint64_t{m_rxListParams.maximum} + m_rxListParams.maximum2;
    } else if (kind == kTransmitList) {
        enabled = m_txListParams.enabled;
        maximum = m_txListParams.maximum;
    } else {
        return {};
    }
    return (boost::format("Enabled: %d/%d") % enabled % maximum).str();
}

void PGNEnableLists::ClearList(int32_t kind)
{
    if (sPGNList* list = List(kind))
        list->pgns.clear();
}

void PGNEnableLists::ZeroParams(int32_t kind)
{
    if (sPGNListParams* params = Params(kind))
        *params = {};
}
