/*
 * Tests the stores that keep one entry per kind of message. N2K kinds are keyed by pgn, instance
 * byte, source and destination; N183 kinds are keyed by formatter without its talker. A new kind
 * takes the lowest free index, and a known kind overwrites its entry and updates its interval
 * statistics. Remove, ForgetSource and Clear give indices back, and freed entries at the end are
 * dropped. N2K and N183 build messages, and Listener records each Updated and Cleared event.
 */
#include "link/model/stock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

N2KMsg_s N2K(uint32_t pgn, uint8_t source, uint8_t destination, std::vector<uint8_t> data = {},
             uint32_t timeStamp = 0)
{
    N2KMsg_s m{};
    m.timeStamp = timeStamp;
    m.pgn = pgn;
    m.priority = 2;
    m.source = source;
    m.destination = destination;
    // With no data given, the length is a full 8 bytes and the data stays zeroed from m{}.
    m.length = data.empty() ? 8 : static_cast<uint32_t>(data.size());
    if (!data.empty())
        std::memcpy(m.data, data.data(), data.size());
    return m;
}

N183Msg_s N183(const std::string& text, uint32_t timeStamp = 0)
{
    N183Msg_s m{};
    m.timeStamp = timeStamp;
    // The length keeps the full text size even when the copy below is cut to the size of the
    // array.
    m.length = static_cast<uint32_t>(text.size());
    std::memcpy(m.text, text.data(), std::min(text.size(), sizeof m.text));
    return m;
}

struct N2KKeyCase {
    const char* name;
    N2KMsg_s msg;
    int64_t key;
};

// GoogleTest uses PrintTo to name the case in failure output, instead of dumping the message
// bytes.
void PrintTo(const N2KKeyCase& c, std::ostream* os) { *os << c.name; }

class N2KStockKeyTest : public ::testing::TestWithParam<N2KKeyCase> {};

TEST_P(N2KStockKeyTest, KeysByPgnInstanceByteSourceAndDestination)
{
    // The expected keys read as the pgn from bit 24 upward, then the instance byte, the source and
    // the destination, one byte each: for example, 127250 from source 5 to 255 gives 0x1F112, 00,
    // 05, FF.
    EXPECT_EQ(MakeN2KStockKey(GetParam().msg), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, N2KStockKeyTest,
    ::testing::Values(
        N2KKeyCase{"AddressClaimTakesTheWholeSystemInstanceByte",
                   N2K(60928, 35, 255, {0, 0, 0, 0, 0, 0, 0, 0xC3}), 0xEE00C323FFll},
        N2KKeyCase{"PgnWithoutInstanceKeysInstanceZero", N2K(127250, 5, 255, {9, 9, 9, 9, 9, 9, 9, 9}),
                   0x1F1120005FFll},
        N2KKeyCase{"FluidLevelInstanceByteWithFluidType", N2K(127505, 16, 255, {0x21}), 0x1F2112110FFll},
        N2KKeyCase{"SameFluidInstanceOtherFluidType", N2K(127505, 16, 255, {0x01}), 0x1F2110110FFll},
        N2KKeyCase{"InstanceInByteOne", N2K(130312, 16, 255, {0x00, 0x02}), 0x1FD080210FFll},
        N2KKeyCase{"PgnWithoutDefinitionKeysInstanceZero", N2K(127000, 1, 2, {7, 7, 7}), 0x1F018000102ll},
        N2KKeyCase{"ShortMessageDoesNotKeyOnBytesBeyondItsLength",
                   [] {
                       N2KMsg_s m = N2K(130312, 16, 255, {0x00});
                       // The message length is 1, so the key uses instance 00 even though data[1]
                       // is 0x02.
                       m.data[1] = 0x02;  // stale byte beyond the message
                       return m;
                   }(),
                   0x1FD080010FFll}));

TEST(N2KStockKeyTest, KeyIsComputedIn64Bits)
{
    // A pgn of 0xFFFFFFFF shifted left by 24 overflows 32 bits, so the key must be built in 64
    // bits for the pgn to come back out.
    EXPECT_EQ(MakeN2KStockKey(N2K(0xFFFFFFFFu, 255, 255)) >> 24, 0xFFFFFFFFll);
}

struct N183KeyCase {
    const char* name;
    std::string text;
    std::string key;
};

void PrintTo(const N183KeyCase& c, std::ostream* os) { *os << c.name; }

class N183StockKeyTest : public ::testing::TestWithParam<N183KeyCase> {};

TEST_P(N183StockKeyTest, KeysByFormatterWithoutTalker)
{
    EXPECT_EQ(MakeN183StockKey(N183(GetParam().text)), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, N183StockKeyTest,
    ::testing::Values(
        N183KeyCase{"GpsTalker", "$GPRMC,123519,A,4807.038,N*6A", "RMC"},
        N183KeyCase{"GnssTalker", "$GNRMC,123519,A", "RMC"},
        N183KeyCase{"Proprietary", "$PQMVABC,1,2", "QMVABC"},
        N183KeyCase{"Encapsulated", "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26", "VDM"},
        N183KeyCase{"ProprietaryWithoutSeparator", "$PQMVX", "QMVX"},
        N183KeyCase{"FormatterEndsAtChecksum", "$GPTXT*55", "TXT"},
        N183KeyCase{"EmptyFormatter", "$GP,1", ""},
        N183KeyCase{"EmptyRecord", "", ""},
        N183KeyCase{"TooShortForAFormatter", "$G", ""},
        N183KeyCase{"ZeroByteEndsTheFormatter", std::string("$GPRM\0C,1", 9), "RM"}));

TEST(N183StockKeyTest, OnlyTheFirst299CharactersOfARecordCount)
{
    N183Msg_s m{};
    m.text[0] = '$';
    m.text[1] = 'P';
    std::memset(m.text + 2, 'X', sizeof m.text - 2);  // no terminator anywhere
    m.length = 5000;
    // Only the first 299 characters count; "$P" takes two of them, which leaves a formatter of 297
    // X's.
    EXPECT_EQ(MakeN183StockKey(m), std::string(297, 'X'));
}

TEST(N183StockKeyTest, LengthFieldLimitsTheText)
{
    N183Msg_s m = N183("$GPGGA,1");
    m.length = 5;
    // A length of 5 leaves "$GPGG"; once the talker is dropped, the formatter is "GG".
    EXPECT_EQ(MakeN183StockKey(m), "GG");
}

struct UpdateLog {
    std::vector<int> rows;
    std::vector<const void*> records;
    int cleared = 0;
};

template <class Store>
struct Listener {
    using Msg = std::remove_cvref_t<decltype(std::declval<Store>().entries[0].message)>;
    explicit Listener(Store& s) : store(s)
    {
        onUpdated = [this](const Msg& m, int row) {
            log.rows.push_back(row);
            log.records.push_back(&m);
            // The store has recorded the message before it announces it.
            EXPECT_EQ(std::memcmp(&store.entries[static_cast<std::size_t>(row)].message, &m, sizeof m), 0);
            return 0;
        };
        onCleared = [this] {
            ++log.cleared;
            return 0;
        };
        store.Updated.Connect(&onUpdated);
        store.Cleared.Connect(&onCleared);
    }
    ~Listener()
    {
        // The delegates are members, so they are disconnected before the Listener and its log go
        // away.
        store.Updated.Disconnect(&onUpdated);
        store.Cleared.Disconnect(&onCleared);
    }
    Store& store;
    typename decltype(Store::Updated)::Delegate onUpdated;
    TEvent0<int>::Delegate onCleared;
    UpdateLog log;
};

TEST(N2KStockTest, FirstMessageOfAKeyAppendsAnEntryAndAnnouncesItsIndex)
{
    N2KStock store;
    Listener listener(store);
    N2KMsg_s heading = N2K(127250, 5, 255, {}, 1000);
    N2KMsg_s position = N2K(129025, 3, 255, {}, 1010);
    store.OnMessage(heading);
    store.OnMessage(position);
    ASSERT_EQ(store.entries.size(), 2u);
    ASSERT_EQ(store.statistics.size(), 2u);
    EXPECT_EQ(listener.log.rows, (std::vector<int>{0, 1}));
    // The addresses compared are those of the locals passed to OnMessage.
    EXPECT_EQ(listener.log.records, (std::vector<const void*>{&heading, &position}))
        << "Updated carries the delivered record, not the stored copy";
    EXPECT_EQ(store.entries[1].key, MakeN2KStockKey(position));
    EXPECT_EQ(store.statistics[1].lastTime, 1010u);
    EXPECT_EQ(store.statistics[1].meanInterval, 0.0);
}

TEST(N2KStockTest, MessageOfAKnownKeyOverwritesItsEntryAndUpdatesTheIntervals)
{
    N2KStock store;
    Listener listener(store);
    N2KMsg_s m = N2K(127250, 5, 255, {1, 2, 3, 4, 5, 6, 7, 8}, 1000);
    store.OnMessage(m);
    N2KMsg_s other = N2K(129025, 3, 255, {}, 1050);
    store.OnMessage(other);
    for (uint32_t t : {1100u, 1200u}) {
        m.timeStamp = t;
        m.data[0] = static_cast<uint8_t>(t);
        store.OnMessage(m);
    }
    EXPECT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(listener.log.rows, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(store.entries[0].message.data[0], static_cast<uint8_t>(1200));
    EXPECT_EQ(store.entries[0].message.timeStamp, 1200u);
    // m arrives at 1000, 1100 and 1200, which gives two gaps of 100 and a mean of 100; the message
    // at 1050 has a different key and does not count.
    EXPECT_EQ(store.statistics[0].meanInterval, 100.0);
    EXPECT_EQ(store.statistics[1].lastTime, 1050u);
}

TEST(N2KStockTest, AddressClaimsFromTwoSourcesAndAnotherDestinationAreSeparateEntries)
{
    N2KStock store;
    for (auto m : {N2K(60928, 35, 255), N2K(60928, 36, 255), N2K(60928, 35, 0), N2K(60928, 35, 255)})
        store.OnMessage(m);
    EXPECT_EQ(store.entries.size(), 3u);
}

TEST(N2KStockTest, ClearEmptiesTheStoreAndTheNextMessageGoesToIndexZero)
{
    N2KStock store;
    Listener listener(store);
    store.Clear();
    EXPECT_EQ(listener.log.cleared, 1) << "Cleared fires on an empty store too";
    N2KMsg_s a = N2K(127250, 5, 255);
    N2KMsg_s b = N2K(129025, 5, 255);
    store.OnMessage(a);
    store.OnMessage(b);
    store.Clear();
    EXPECT_EQ(listener.log.cleared, 2);
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(store.statistics.empty());
    store.OnMessage(b);
    EXPECT_EQ(listener.log.rows.back(), 0);
    EXPECT_EQ(store.entries.size(), 1u);
}

TEST(N2KStockTest, ARemovedEntryIsForgottenAndItsKindComesBackAsANewEntry)
{
    N2KStock store;
    Listener listener(store);
    N2KMsg_s heading = N2K(127250, 12, 255, {}, 1000);
    N2KMsg_s position = N2K(129025, 35, 255, {}, 1000);
    store.OnMessage(heading);
    store.OnMessage(position);
    store.Remove(0);
    store.Remove(0);
    // Removing an index twice, or one past the end, is accepted without effect.
    store.Remove(7);
    EXPECT_FALSE(store.Holds(0));
    EXPECT_TRUE(store.Holds(1));
    EXPECT_FALSE(store.Holds(2));
    EXPECT_FALSE(store.Holds(-1));

    heading.timeStamp = 1100;
    store.OnMessage(heading);
    position.timeStamp = 1100;
    store.OnMessage(position);
    EXPECT_EQ(listener.log.rows, (std::vector<int>{0, 1, 0, 1}))
        << "the kind takes the index its entry left free; the other entry keeps its index";
    EXPECT_TRUE(store.Holds(0));
    EXPECT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.statistics[0].lastTime, 1100u);
    EXPECT_EQ(store.statistics[0].WindowCapacity(), kMinIntervalWindow) << "fresh intervals";
    EXPECT_EQ(store.statistics[0].meanInterval, 0.0);

    store.Clear();
    store.OnMessage(heading);
    EXPECT_TRUE(store.Holds(0)) << "after Clear an index names the new entry";
}

// A device that leaves and comes back, or a Refresh that forgets every device, gives its entries
// back: the store holds as many entries as there are kinds of message from the devices present.
TEST(N2KStockTest, DevicesLeavingAndComingBackDoNotGrowTheStore)
{
    const uint32_t pgns[] = {127250, 127251, 127257, 129025, 129026, 129029, 128267, 130306};
    N2KStock store;
    Listener listener(store);
    N2KMsg_s steady = N2K(127488, 40, 255, {0}, 0);
    store.OnMessage(steady);
    for (uint32_t cycle = 0; cycle < 1000; ++cycle) {
        for (uint32_t pgn : pgns) {
            N2KMsg_s m = N2K(pgn, 35, 255, {}, cycle * 100);
            store.OnMessage(m);
        }
        steady.timeStamp = cycle * 100 + 50;
        // steady's gaps are 50 ms the first time, then 100 ms each cycle.
        store.OnMessage(steady);
        // Source 35's eight entries sit above steady's at indices 1 to 8; once they are forgotten
        // they are the last entries, so they are dropped.
        ForgetSource(store, 35);
    }
    EXPECT_EQ(store.entries.size(), 1u) << "the departed device's entries behind the last held one go";
    EXPECT_EQ(store.statistics.size(), 1u);
    EXPECT_TRUE(store.Holds(0));
    EXPECT_EQ(store.statistics[0].meanInterval, 100.0) << "the entry that stayed kept its intervals";
    // Each cycle reuses indices 1 to 8, so no index above 8 is ever announced.
    EXPECT_EQ(*std::max_element(listener.log.rows.begin(), listener.log.rows.end()), 8);

    // The device that stays is now the last: the leaving one's entries sit below it and are taken
    // again by its return, whatever its kinds.
    for (uint32_t pgn : pgns) {
        N2KMsg_s m = N2K(pgn, 36, 255);
        store.OnMessage(m);
    }
    N2KMsg_s late = N2K(126992, 41, 255);
    // late takes index 9; after source 36 is forgotten, indices 1 to 8 are free but stay in the
    // store below it.
    store.OnMessage(late);
    ForgetSource(store, 36);
    EXPECT_EQ(store.entries.size(), 10u);
    for (uint32_t cycle = 0; cycle < 1000; ++cycle) {
        for (uint32_t pgn : pgns) {
            N2KMsg_s m = N2K(pgn, static_cast<uint8_t>(50 + cycle % 100), 255);
            store.OnMessage(m);
        }
        // Each passing source refills indices 1 to 8 and frees them again, so the store stays at
        // 10 entries.
        ForgetSource(store, static_cast<uint8_t>(50 + cycle % 100));
    }
    EXPECT_EQ(store.entries.size(), 10u);
    EXPECT_EQ(store.entries[9].message.pgn, 126992u);
    for (int entry = 1; entry < 9; ++entry)
        EXPECT_FALSE(store.Holds(entry)) << entry;

    // Every device gone: nothing is left.
    ForgetSource(store, 40);
    ForgetSource(store, 41);
    // Once 40 and 41 go, every entry is free, so the store empties completely.
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(store.statistics.empty());
    store.OnMessage(steady);
    EXPECT_EQ(listener.log.rows.back(), 0);
}

TEST(N2KStockTest, ANewKindTakesTheLowestFreeIndexAndIsFoundThereAgain)
{
    N2KStock store;
    Listener listener(store);
    for (uint8_t source : {10, 11, 12, 13}) {
        N2KMsg_s m = N2K(127250, source, 255);
        store.OnMessage(m);
    }
    store.Remove(2);
    store.Remove(1);
    N2KMsg_s a = N2K(129025, 20, 255, {}, 500);
    N2KMsg_s b = N2K(129026, 20, 255, {}, 500);
    N2KMsg_s c = N2K(130306, 20, 255, {}, 500);
    for (N2KMsg_s* m : {&a, &b, &c})
        store.OnMessage(*m);
    a.timeStamp = 600;
    store.OnMessage(a);
    // Sources 10 to 13 take indices 0 to 3; after indices 2 and 1 are removed, a takes 1, b takes
    // 2, c is appended at 4, and a's second message returns to 1.
    EXPECT_EQ(listener.log.rows, (std::vector<int>{0, 1, 2, 3, 1, 2, 4, 1}));
    ASSERT_EQ(store.entries.size(), 5u);
    EXPECT_EQ(store.entries[1].key, MakeN2KStockKey(a));
    EXPECT_EQ(store.entries[2].message.pgn, 129026u);
    EXPECT_EQ(store.entries[3].message.source, 13);
    EXPECT_EQ(store.statistics[1].lastTime, 600u);
}

TEST(N2KStockTest, StoreHearsTheRawEventThroughItsDelegate)
{
    TEvent1<int, N2KMsg_s&> rawEvent;
    N2KStock store;
    // m_onMessage is the store's own delegate, so the store can listen to a raw message event
    // directly.
    rawEvent.Connect(&store.m_onMessage);
    N2KMsg_s m = N2K(127250, 5, 255);
    rawEvent.Fire(m);
    rawEvent.Disconnect(&store.m_onMessage);
    EXPECT_EQ(store.entries.size(), 1u);
}

TEST(N183StockTest, SentencesOfOneFormatterFromTwoTalkersShareAnEntry)
{
    N183Stock store;
    Listener listener(store);
    N183Msg_s gps = N183("$GPRMC,1*00", 100);
    N183Msg_s gnss = N183("$GNRMC,2*00", 300);
    N183Msg_s depth = N183("$SDDBT,1", 310);
    store.OnMessage(gps);
    store.OnMessage(depth);
    store.OnMessage(gnss);
    ASSERT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.entries[0].key, "RMC");
    // The entry holds the latest sentence of its kind, here the GN talker's, along with its time.
    EXPECT_EQ(std::string(store.entries[0].message.text), "$GNRMC,2*00");
    EXPECT_EQ(listener.log.rows, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(store.statistics[0].lastTime, 300u);
}

}  // namespace
