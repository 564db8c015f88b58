/*
 * Tests the PGN enable-list bookkeeping without widgets. It checks when ApplyCheck accepts a tick
 * or untick and how it changes pool counts and entries, how TakeList replaces a working list and
 * recounts, when TakeParams takes the gateway's counters, the enabled texts, and which rows
 * DisplayForList ticks or adds. Each entry is compared as five words: desired, state, display,
 * word1, word2. The receive list counts orange PGNs in a second pool (enabled2 of maximum2), while
 * the transmit list uses one pool. Tests write the public list and params members directly to set
 * up each case.
 */
#include "ui/views/pgnlists/pgn_pools.h"

#include <gtest/gtest.h>

#include <set>

// Defined at global scope, next to the global sPGNListParams, so EXPECT_EQ can compare and print
// the parameters.
bool operator==(const sPGNListParams& a, const sPGNListParams& b)
{
    return a.enabled == b.enabled && a.maximum == b.maximum && a.enabled2 == b.enabled2 && a.maximum2 == b.maximum2;
}

std::ostream& operator<<(std::ostream& os, const sPGNListParams& p)
{
    return os << "{" << p.enabled << ", " << p.maximum << ", " << p.enabled2 << ", " << p.maximum2 << "}";
}

namespace {

// Desired and state both 1, the form TakeList leaves for a PGN the gateway holds enabled, with the
// gateway's own mask words.
sPGNListEntry Held(uint32_t word1, uint32_t word2 = 0)
{
    return {1, 1, 0, word1, word2};
}

// The second pool defaults to zero, which is what transmit cases use because they have one pool.
sPGNListParams P(uint32_t enabled, uint32_t maximum, uint32_t enabled2 = 0, uint32_t maximum2 = 0)
{
    return {enabled, maximum, enabled2, maximum2};
}

// Gives nullopt when the PGN has no entry, so a test can assert that an entry was dropped or never
// made.
std::optional<std::array<uint32_t, 5>> Words(const sPGNList& list, uint32_t pgn)
{
    auto it = list.pgns.find(pgn);
    if (it == list.pgns.end())
        return std::nullopt;
    const sPGNListEntry& e = it->second;
    return std::array<uint32_t, 5>{e.desired, e.state, e.display, e.word1, e.word2};
}

constexpr uint32_t kHeading = 127250;  // an ordinary PGN
constexpr uint32_t kISORequest = 59904;  // one of the seven orange PGNs
constexpr uint32_t kE = kUserEnabledWord;
using W = std::array<uint32_t, 5>;

}  // namespace

TEST(PGNPools, TicksAndUnticksFitTheirPool)
{
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t pgn;
        bool ticked;
        sPGNListParams params;  // of the list concerned
        std::optional<sPGNListEntry> entry;
        bool accepted;
        bool listFull;
        sPGNListParams paramsAfter;
        std::optional<W> entryAfter;
    };
    // For example, in the first case the ordinary count 3 of 10 has room, so the tick is accepted,
    // the count goes to 4, and a new entry appears with desired 1, state 0 and kE in word1.
    // listFull is set only when the ordinary pool is full and the orange pool still has room.
    const Case cases[] = {
        {"receive tick with room", kReceiveList, kHeading, true, P(3, 10, 1, 7), {}, true, false, P(4, 10, 1, 7),
         W{1, 0, 0, kE, 0}},
        {"receive tick into a full ordinary pool while the orange pool has room", kReceiveList, kHeading, true,
         P(10, 10, 1, 7), {}, false, true, P(10, 10, 1, 7), {}},
        {"receive tick with an ordinary maximum of 0", kReceiveList, kHeading, true, P(0, 0, 0, 7), {}, false, true,
         P(0, 0, 0, 7), {}},
        {"receive tick refused while the orange pool is full too", kReceiveList, kHeading, true, P(10, 10, 7, 7), {},
         false, false, P(10, 10, 7, 7), {}},
        {"orange tick counts in the orange pool", kReceiveList, kISORequest, true, P(10, 10, 1, 7), {}, true, false,
         P(10, 10, 2, 7), W{1, 0, 0, kE, 0}},
        {"orange tick into a full orange pool", kReceiveList, kISORequest, true, P(0, 10, 7, 7), {}, false, false,
         P(0, 10, 7, 7), {}},
        {"transmit tick with room", kTransmitList, kHeading, true, P(2, 5), {}, true, false, P(3, 5), W{1, 0, 0, kE, kE}},
        {"transmit tick over the maximum is refused without a log line", kTransmitList, kHeading, true, P(5, 5), {},
         false, false, P(5, 5), {}},
        {"transmit list: the orange PGNs share the one pool", kTransmitList, kISORequest, true, P(4, 5), {}, true,
         false, P(5, 5), W{1, 0, 0, kE, kE}},
        {"untick of a held PGN keeps its entry for a disable", kReceiveList, kHeading, false, P(4, 10), Held(0x3FFFF00),
         true, false, P(3, 10), W{0, 1, 0, 0x3FFFF00, 0}},
        {"untick of a PGN the gateway does not hold drops the entry", kTransmitList, kHeading, false, P(4, 10),
         sPGNListEntry{1, 0, 0, kE, kE}, true, false, P(3, 10), {}},
        {"untick at a count of 0 is refused", kReceiveList, kHeading, false, P(0, 10), Held(0x3FFFF00), false, false,
         P(0, 10), W{1, 1, 0, 0x3FFFF00, 0}},
        {"untick of an orange PGN at an orange count of 0", kReceiveList, kISORequest, false, P(5, 10, 0, 7),
         Held(0x3FFFF00), false, false, P(5, 10, 0, 7), W{1, 1, 0, 0x3FFFF00, 0}},
        {"untick in a pool two over its maximum brings it back", kTransmitList, kHeading, false, P(7, 5), Held(1, 2),
         true, false, P(6, 5), W{0, 1, 0, 1, 2}},
        {"tick in a pool over its maximum stays refused", kTransmitList, kHeading, true, P(7, 5), {}, false, false,
         P(7, 5), {}},
        {"re-tick of a held PGN restores the gateway's own words", kTransmitList, kHeading, true, P(4, 5),
         sPGNListEntry{0, 1, 0, 11, 22}, true, false, P(5, 5), W{1, 1, 0, 11, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh PGNEnableLists has empty lists and zero params, which the checks on the other
        // list rely on.
        PGNEnableLists lists;
        *lists.Params(c.kind) = c.params;
        if (c.entry)
            lists.List(c.kind)->pgns[c.pgn] = *c.entry;
        const PGNCheckOutcome outcome = lists.ApplyCheck(c.kind, c.pgn, c.ticked);
        EXPECT_EQ(outcome.accepted, c.accepted);
        EXPECT_EQ(outcome.listFull, c.listFull);
        EXPECT_EQ(*lists.Params(c.kind), c.paramsAfter);
        EXPECT_EQ(Words(*lists.List(c.kind), c.pgn), c.entryAfter);
        // The other list is never touched.
        const int32_t other = c.kind == kReceiveList ? kTransmitList : kReceiveList;
        EXPECT_TRUE(lists.List(other)->pgns.empty());
        EXPECT_EQ(*lists.Params(other), sPGNListParams{});
    }
}

TEST(PGNPools, UntickReTickUntickOfAHeldPGNStillDisablesWithTheGatewaysMask)
{
    PGNEnableLists lists;
    sPGNList arrived;
    arrived.kind = kReceiveList;
    arrived.pgns[kHeading] = Held(0x3FFFF00);
    lists.TakeList(arrived);
    // Set after TakeList, which recounts the params; one enabled entry lets the first untick pass.
    lists.m_rxListParams = P(1, 10, 0, 7);
    ASSERT_TRUE(lists.ApplyCheck(kReceiveList, kHeading, false).accepted);
    ASSERT_TRUE(lists.ApplyCheck(kReceiveList, kHeading, true).accepted);
    // Ticking again returns the entry to what the gateway sent, so nothing is left pending.
    EXPECT_FALSE(HasPendingEdits(lists.m_rxPGNList));
    ASSERT_TRUE(lists.ApplyCheck(kReceiveList, kHeading, false).accepted);
    // The second untick still carries the gateway's mask 0x3FFFF00 in word1, not kUserEnabledWord.
    EXPECT_EQ(Words(lists.m_rxPGNList, kHeading), (W{0, 1, 0, 0x3FFFF00, 0}));
}

TEST(PGNPools, AReceiveRangeRowStandsForEveryEntryOfItsRange)
{
    PGNEnableLists lists;
    sPGNList arrived;
    arrived.kind = kReceiveList;
    arrived.pgns[65300] = Held(kReceiveRangeMask);
    arrived.pgns[65400] = Held(kReceiveRangeMask);
    arrived.pgns[65301] = Held(kReceiveExactMask);  // shown on a row of its own
    arrived.pgns[130900] = Held(kReceiveRangeMask);  // the other range's row
    arrived.pgns[kHeading] = Held(kReceiveExactMask);
    lists.TakeList(arrived);
    lists.m_rxListParams.maximum = 10;
    // TakeList counted all five held entries into the ordinary pool and left the maximum to be set
    // here.
    ASSERT_EQ(lists.m_rxListParams, P(5, 10));

    ASSERT_TRUE(lists.ApplyCheck(kReceiveList, 65280, false).accepted);
    // Both range-mask entries in 65280 to 65535 drop by one each, taking 5 to 3. The exact-mask
    // 65301 and the other range's 130900 are left alone.
    EXPECT_EQ(lists.m_rxListParams, P(3, 10)) << "both range entries leave the pool";
    EXPECT_EQ(Words(lists.m_rxPGNList, 65300), (W{0, 1, 0, kReceiveRangeMask, 0}));
    EXPECT_EQ(Words(lists.m_rxPGNList, 65400), (W{0, 1, 0, kReceiveRangeMask, 0}));
    EXPECT_EQ(Words(lists.m_rxPGNList, 65301), (W{1, 1, 0, kReceiveExactMask, 0}));
    EXPECT_EQ(Words(lists.m_rxPGNList, 130900), (W{1, 1, 0, kReceiveRangeMask, 0}));
    EXPECT_FALSE(lists.m_rxPGNList.pgns.contains(65280)) << "the row's own PGN was never held";

    ASSERT_TRUE(lists.ApplyCheck(kReceiveList, 65280, true).accepted);
    EXPECT_EQ(lists.m_rxListParams, P(5, 10));
    EXPECT_FALSE(HasPendingEdits(lists.m_rxPGNList)) << "ticked again, the gateway's entries stay as they are";

    ASSERT_TRUE(lists.ApplyCheck(kReceiveList, 130816, false).accepted);
    EXPECT_EQ(Words(lists.m_rxPGNList, 130900), (W{0, 1, 0, kReceiveRangeMask, 0}));
    EXPECT_EQ(lists.m_rxListParams, P(4, 10));

    lists.m_rxListParams.enabled = 1;
    // The range row stands for two entries, and a count of 1 cannot lose two, so the whole untick
    // is refused and 65300 stays enabled.
    EXPECT_FALSE(lists.ApplyCheck(kReceiveList, 65280, false).accepted) << "two entries cannot leave a pool of one";
    EXPECT_EQ(Words(lists.m_rxPGNList, 65300), (W{1, 1, 0, kReceiveRangeMask, 0}));

    sPGNList transmit;
    transmit.kind = kTransmitList;
    transmit.pgns[65300] = Held(kReceiveRangeMask);
    lists.TakeList(transmit);
    lists.m_txListParams.maximum = 10;
    ASSERT_TRUE(lists.ApplyCheck(kTransmitList, 65280, false).accepted);
    EXPECT_EQ(Words(lists.m_txPGNList, 65300), (W{1, 1, 0, kReceiveRangeMask, 0})) << "the transmit list has no range rows";
}

TEST(PGNPools, AnArrivingListReplacesTheWorkingCopyAndRecountsItsPools)
{
    PGNEnableLists lists;
    lists.m_rxListParams = P(50, 60, 5, 7);
    // The entry has desired 1 and state 0, a change the gateway has not seen yet, and TakeList
    // discards it along with the rest of the old copy.
    lists.m_rxPGNList.pgns[1] = {1, 0, 0, kE, 0};  // a pending change, dropped by the arrival
    sPGNList rx;
    rx.kind = kReceiveList;
    rx.pgns[kHeading] = Held(0x3FFFF00);
    rx.pgns[kISORequest] = Held(0x3FFFF00);
    rx.pgns[126208] = Held(0x3FFFF00);
    rx.pgns[65300] = Held(kReceiveRangeMask);
    ASSERT_TRUE(lists.TakeList(rx));
    // Recounted from the arrived entries: kHeading and 65300 go to the ordinary pool, kISORequest
    // and 126208 to the orange pool. Both maxima are kept.
    EXPECT_EQ(lists.m_rxListParams, P(2, 60, 2, 7));
    EXPECT_EQ(lists.m_rxPGNList.pgns.size(), 4u);
    // On the receive list the orange entry is marked with display 1; the transmit list leaves
    // display at 0.
    EXPECT_EQ(Words(lists.m_rxPGNList, kISORequest), (W{1, 1, 1, 0x3FFFF00, 0}));
    EXPECT_EQ(Words(lists.m_rxPGNList, kHeading), (W{1, 1, 0, 0x3FFFF00, 0}));

    sPGNList tx;
    tx.kind = kTransmitList;
    tx.pgns[kISORequest] = Held(1, 2);
    tx.pgns[kHeading] = Held(1, 2);
    lists.m_txListParams = P(9, 20);
    ASSERT_TRUE(lists.TakeList(tx));
    // Both entries count in the transmit list's single pool, so enabled becomes 2 whatever it was
    // before.
    EXPECT_EQ(lists.m_txListParams, P(2, 20));
    EXPECT_EQ(Words(lists.m_txPGNList, kISORequest), (W{1, 1, 0, 1, 2}));

    sPGNList other;
    other.kind = 2;
    other.pgns[kHeading] = Held(1);
    // A kind that is neither receive nor transmit is rejected.
    EXPECT_FALSE(lists.TakeList(other));
}

TEST(PGNPools, ParametersReplyFollowsPendingChangesAndTheFirstReceiveWord)
{
    struct Case {
        const char* what;
        bool rxPending;
        bool txPending;
        sPGNListParams rx;
        sPGNListParams tx;
        sPGNListParams rxAfter;
        sPGNListParams txAfter;
    };
    const sPGNListParams rxBefore = P(3, 4, 5, 6);
    const sPGNListParams txBefore = P(7, 8);
    const Case cases[] = {
        {"nothing pending: both taken", false, false, P(10, 50, 3, 7), P(2, 30), P(10, 50, 3, 7), P(2, 30)},
        {"first receive word 100 is trusted", false, false, P(100, 150, 3, 7), P(2, 30), P(100, 150, 3, 7), P(2, 30)},
        {"first receive word 101: only the two maxima", false, false, P(101, 150, 3, 9), P(2, 30), P(3, 150, 5, 9),
         P(2, 30)},
        {"first receive word above 32 bits signed still counts as large", false, false, P(0x80000000u, 1, 2, 3),
         P(2, 30), P(3, 1, 5, 3), P(2, 30)},
        {"receive changes pending: receive counters kept, transmit taken", true, false, P(10, 50, 3, 7), P(2, 30),
         rxBefore, P(2, 30)},
        {"transmit changes pending: transmit kept, receive taken", false, true, P(10, 50, 3, 7), P(2, 30),
         P(10, 50, 3, 7), txBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PGNEnableLists lists;
        lists.m_rxListParams = rxBefore;
        lists.m_txListParams = txBefore;
        // An entry whose desired word differs from its state counts as a pending change, and then
        // that list's whole parameter set is kept.
        if (c.rxPending)
            lists.m_rxPGNList.pgns[kHeading] = {1, 0, 0, kE, 0};
        if (c.txPending)
            lists.m_txPGNList.pgns[kHeading] = {0, 1, 0, 1, 2};
        lists.TakeParams(c.rx, c.tx);
        EXPECT_EQ(lists.m_rxListParams, c.rxAfter);
        EXPECT_EQ(lists.m_txListParams, c.txAfter);
    }
}

TEST(PGNPools, EnabledTextsAddTheReceivePools)
{
    PGNEnableLists lists;
    EXPECT_EQ(lists.EnabledText(kReceiveList), "Enabled: 0/0");
    EXPECT_EQ(lists.EnabledText(kTransmitList), "Enabled: 0/0");
    lists.m_rxListParams = P(10, 50, 3, 7);
    lists.m_txListParams = P(4, 30, 99, 99);
    // The receive text adds both pools, 10 + 3 over 50 + 7; the transmit text ignores its second
    // pool's 99s.
    EXPECT_EQ(lists.EnabledText(kReceiveList), "Enabled: 13/57");
    EXPECT_EQ(lists.EnabledText(kTransmitList), "Enabled: 4/30");
    lists.m_rxListParams = P(0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1);
    // The sum is taken in a wider type: 4294967295 + 1 prints as 4294967296 and does not wrap to
    // 0.
    EXPECT_EQ(lists.EnabledText(kReceiveList), "Enabled: 4294967296/4294967296");
    EXPECT_EQ(lists.EnabledText(2), "");
}

TEST(PGNListDisplay, TicksHeldRowsAndAddsRowsForPGNsOutsideTheTable)
{
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t pgn;
        sPGNListEntry entry;
        bool existingRow;
        std::vector<uint32_t> ticked;
        std::vector<std::pair<uint32_t, std::string>> added;  // PGN, name
    };
    const std::string singleFrame = ProprietaryRangeName(65300);
    const std::string fastPacket = ProprietaryRangeName(130900);
    const Case cases[] = {
        {"table PGN enabled", kReceiveList, kHeading, Held(0x3FFFF00), true, {kHeading}, {}},
        {"table PGN disabled stays unticked", kReceiveList, kHeading, {0, 1, 0, 0x3FFFF00, 0}, true, {}, {}},
        {"transmit PGN in the single-frame range", kTransmitList, 65300, Held(1, 2), false, {}, {{65300, singleFrame}}},
        {"transmit PGN in the fast-packet range", kTransmitList, 130900, Held(1, 2), false, {}, {{130900, fastPacket}}},
        {"transmit PGN past the single-frame names", kTransmitList, 65534, Held(1, 2), false, {}, {{65534, ""}}},
        {"transmit PGN outside every range", kTransmitList, 12345, Held(1, 2), false, {}, {{12345, ""}}},
        {"transmit PGN that already has its row is only ticked", kTransmitList, 12345, Held(1, 2), true, {12345}, {}},
        {"receive range mask ticks the range row", kReceiveList, 65300, Held(kReceiveRangeMask), false, {65280}, {}},
        {"receive range mask in the fast-packet range", kReceiveList, 131000, Held(kReceiveRangeMask), false, {130816},
         {}},
        {"receive exact mask adds a nameless row", kReceiveList, 65300, Held(kReceiveExactMask), false, {},
         {{65300, ""}}},
        {"receive with another mask adds nothing", kReceiveList, 65300, Held(0x3FFFFFF), false, {}, {}},
        {"receive PGN outside both ranges adds nothing", kReceiveList, 12345, Held(kReceiveExactMask), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sPGNList list;
        list.kind = c.kind;
        list.pgns[c.pgn] = c.entry;
        const PGNListDisplay display =
            DisplayForList(list, [&](uint32_t pgn) { return IsTablePGN(pgn) || (c.existingRow && pgn == c.pgn); });
        EXPECT_EQ(display.ticked, c.ticked);
        std::vector<std::pair<uint32_t, std::string>> added;
        for (const PGNListRow& row : display.added) {
            added.emplace_back(row.pgn, row.name);
            // Every added row shows its PGN in decimal and starts ticked, since it stands for an
            // enabled entry.
            EXPECT_EQ(row.pgnText, std::to_string(row.pgn));
            EXPECT_TRUE(row.checked);
        }
        EXPECT_EQ(added, c.added);
    }
}
