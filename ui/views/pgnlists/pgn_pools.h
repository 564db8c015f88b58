// The hardware configuration view's working copies of the gateway's two PGN enable lists, their
// counters and the pools a tick or untick must fit, without widgets.
//
// An entry's words: desired (1 enabled, 0 disabled), state (1 when the gateway's list holds the
// PGN), display (1 on receive entries of the seven-PGN pool), then the receive mask or the two
// transmit words. An entry whose desired and state words differ is a pending change.
//
// Pools: the transmit list has one (its counters' enabled and maximum); the receive list has the
// ordinary pool (enabled, maximum) and the pool of the seven orange PGNs (enabled2, maximum2).
#pragma once

#include "link/model/device.h"
#include "ui/views/pgnlists/pgn_rows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The mask of a receive entry that stands for a whole proprietary range, and of one that stands
// for its exact PGN.
inline constexpr uint32_t kReceiveRangeMask = 0x03FF0000;
inline constexpr uint32_t kReceiveExactMask = 0x03FFFF00;
// The data words of a PGN the user enabled: the gateway chooses.
inline constexpr uint32_t kUserEnabledWord = 0xFFFFFFFE;

struct PGNCheckOutcome {
    bool accepted = false;
    // A refused receive tick while the orange pool still has room: the command log says so.
    bool listFull = false;
};

// What a list control shows for a working list: the rows to tick, and the rows to add for PGNs
// outside the table (ticked, ascending by PGN).
struct PGNListDisplay {
    std::vector<uint32_t> ticked;
    std::vector<PGNListRow> added;
};

// hasRow tells whether the control already has a row for a PGN.
PGNListDisplay DisplayForList(const sPGNList& list, const std::function<bool(uint32_t)>& hasRow);

bool HasPendingEdits(const sPGNList& list);

class PGNEnableLists {
public:
    PGNEnableLists();

    // The working list of a kind, or null for another kind.
    sPGNList* List(int32_t kind);
    sPGNListParams* Params(int32_t kind);

    // A list arrived: the working copy of its kind becomes a full copy (pending changes are
    // dropped) and its enabled counts are recounted; the maxima stay. False for another kind.
    bool TakeList(const sPGNList& list);
    // Parameters arrived. The transmit counters are taken unless the transmit list has pending
    // changes; the receive counters are left alone while it has pending changes, and otherwise
    // taken whole, or only their maxima when the first enabled count exceeds 100.
    void TakeParams(const sPGNListParams& rx, const sPGNListParams& tx);

    // The user ticked or unticked the row of the PGN in the list of a kind. The row stands for its
    // own entry and, on a receive range row (65280-65535, 130816-131071), for every entry whose
    // mask takes in that range; each counts once in the pool. A change that would push its pool
    // below zero or over its maximum is refused and changes nothing; an untick is always taken
    // while the pool count allows it, even when the pool is over its maximum. Re-ticking a PGN
    // the gateway holds keeps the gateway's own data words.
    PGNCheckOutcome ApplyCheck(int32_t kind, uint32_t pgn, bool ticked);

    // "Enabled: n/m" of a kind (the receive list adds its two pools); empty for another kind.
    std::string EnabledText(int32_t kind) const;

    void ClearList(int32_t kind);
    void ZeroParams(int32_t kind);

    sPGNList m_rxPGNList;
    sPGNListParams m_rxListParams;
    sPGNList m_txPGNList;
    sPGNListParams m_txListParams;

private:
    void CountListEntries(sPGNList& list, sPGNListParams& params);
    static void MarkPGNEnabled(sPGNList& list, uint32_t pgn);
    static void MarkPGNDisabled(sPGNList& list, uint32_t pgn);
};
