// Message stores: the latest message of each kind received on one connection, with the
// statistics of the intervals at which that kind arrives. The NMEA 2000 store keys a message by
// PGN, instance byte, source and destination; the NMEA 0183 store by its sentence formatter
// without the talker. An entry keeps its index until it is removed or the store is cleared. A new
// kind of message takes the lowest index a removed entry left free, else the next one, so the
// store grows only with the entries it holds at one time. Whoever keeps an entry's index drops it
// when the entry is removed (a device leaving: the bus model's NodeRemoved), before a later kind
// of message can take it.
#pragma once

#include "link/events/events.h"
#include "zcomms_messages.h"

#include <boost/circular_buffer.hpp>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

inline constexpr std::size_t kMinIntervalWindow = 2;
inline constexpr std::size_t kMaxIntervalWindow = 40;

// Receive intervals of one store entry, from the messages' own time stamps (milliseconds, 32-bit,
// wrapping). The window's capacity adapts: every message within a sixteenth of the mean widens it
// by one up to 40, every other narrows it by three down to 2, dropping the newest intervals.
struct sIntervalStatistics {
    explicit sIntervalStatistics(uint32_t firstTimeStamp);
    void Update(uint32_t now);

    std::size_t WindowCapacity() const { return intervals.capacity().capacity(); }

    boost::circular_buffer_space_optimized<uint32_t> intervals;  // ms, oldest first
    uint32_t lastTime;
    double meanInterval = 0;  // ms, a whole number; 0 until the window holds two intervals
};

// 8-bit instance byte of the message (0 when its PGN has none) below PGN, source, destination.
int64_t MakeN2KStockKey(const N2KMsg_s& msg);
// The sentence formatter: the text after the talker ("RMC" for $GPRMC and $GNRMC alike; the
// manufacturer and formatter after "P" for a proprietary sentence) up to the first ',' or '*'.
std::string MakeN183StockKey(const N183Msg_s& msg);

inline int64_t MakeStockKey(const N2KMsg_s& msg) { return MakeN2KStockKey(msg); }
inline std::string MakeStockKey(const N183Msg_s& msg) { return MakeN183StockKey(msg); }

template <class Msg, class Key, class Time>
class Stock {
public:
    struct Entry {
        Msg message;
        Key key;
    };

    Stock() : m_onMessage([this](Msg& msg) { return OnMessage(msg); }) {}
    Stock(const Stock&) = delete;
    Stock& operator=(const Stock&) = delete;

    // Stores one message and fires Updated with it and its entry's index. Always returns 0.
    int OnMessage(Msg& msg)
    {
        Key key = MakeStockKey(msg);
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            const int i = found->second;
            entries[static_cast<std::size_t>(i)].message = msg;
            statistics[static_cast<std::size_t>(i)].Update(static_cast<Time>(msg.timeStamp));
            Updated.Fire(msg, i);
            return 0;
        }
        const int i = AddEntry(msg, key);
        m_index.emplace(std::move(key), i);
        Updated.Fire(msg, i);
        return 0;
    }

    // Empties the store, then fires Cleared (also when it was empty already).
    void Clear()
    {
        entries.clear();
        statistics.clear();
        m_index.clear();
        m_removed.clear();
        m_free.clear();
        Cleared.Fire();
    }

    // True while the index names an entry: stored since the last Clear and not removed.
    bool Holds(int i) const
    {
        const auto e = static_cast<std::size_t>(i);
        return i >= 0 && e < entries.size() && e < statistics.size() && e < m_removed.size() && !m_removed[e];
    }

    // Forgets an entry, as for a device that left the bus: whoever lists the store's entries no
    // longer finds it, and the next message of its kind takes an entry with fresh intervals. Every
    // other entry keeps its index; the removed one's index is free for the next new kind.
    void Remove(int i)
    {
        if (!Holds(i))
            return;
        const auto e = static_cast<std::size_t>(i);
        m_index.erase(entries[e].key);
        entries[e].key = Key{};
        statistics[e] = sIntervalStatistics(0);
        m_removed[e] = 1;
        m_free.insert(i);
        while (!entries.empty() && m_removed.back()) {
            m_free.erase(static_cast<int>(entries.size()) - 1);
            entries.pop_back();
            statistics.pop_back();
            m_removed.pop_back();
        }
    }

    std::vector<Entry> entries;
    std::vector<sIntervalStatistics> statistics;  // same index as entries
    TEvent0<int> Cleared;
    TEvent2<int, const Msg&, int> Updated;
    // The store's handler of the raw message event; connect it there, after the device object.
    boost::function<int(Msg&)> m_onMessage;

private:
    int AddEntry(const Msg& msg, const Key& key)
    {
        const auto timeStamp = static_cast<Time>(msg.timeStamp);
        if (m_free.empty()) {
            entries.push_back(Entry{msg, key});
            statistics.emplace_back(timeStamp);
            m_removed.push_back(0);
            return static_cast<int>(entries.size()) - 1;
        }
        const int i = *m_free.begin();
        m_free.erase(m_free.begin());
        const auto e = static_cast<std::size_t>(i);
        entries[e] = Entry{msg, key};
        statistics[e] = sIntervalStatistics(timeStamp);
        m_removed[e] = 0;
        return i;
    }

    std::unordered_map<Key, int> m_index;  // key to entry index, of entries not removed
    std::vector<char> m_removed;           // by entry index
    std::set<int> m_free;                  // indices of removed entries below the last held one
};

using N2KStock = Stock<N2KMsg_s, int64_t, uint32_t>;

// Forgets every entry whose message came from `source`: a device that left the bus.
inline void ForgetSource(N2KStock& store, uint8_t source)
{
    for (int entry = 0; entry < static_cast<int>(store.entries.size()); ++entry)
        if (store.Holds(entry) && store.entries[static_cast<std::size_t>(entry)].message.source == source)
            store.Remove(entry);
}
using N183Stock = Stock<N183Msg_s, std::string, uint32_t>;
