// Message-store updates over the traffic of a busy boat: a few hundred distinct keys (PGN,
// instance, source, destination) arriving at their own rates, each with a little jitter, through
// the raw message event as the store hears it, with one subscriber on Updated.
#include "link/model/stock.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// One repeating message and its period in milliseconds; MakeTraffic copies msg for every arrival.
struct Stream {
    N2KMsg_s msg;
    uint32_t period;  // ms
};

// Builds one stream per kind, source and instance, so each kind contributes sources × instances
// streams. For example, 127488 with 4 instances and 4 sources gives 16.
std::vector<Stream> MakeStreams()
{
    // PGN, period, instance byte position (255 none), instances, sources.
    const struct {
        uint32_t pgn;
        uint32_t period;
        uint8_t instanceByte;
        int instances;
        int sources;
    } kinds[] = {
        {127250, 100, 255, 1, 4},   {127251, 100, 255, 1, 3},  {127257, 100, 255, 1, 3},
        {129025, 100, 255, 1, 4},   {129026, 250, 255, 1, 4},  {130306, 100, 255, 1, 4},
        {128259, 1000, 255, 1, 3},  {128267, 1000, 255, 1, 3}, {127488, 100, 0, 4, 4},
        {127489, 500, 0, 4, 4},     {127505, 2500, 0, 8, 4},   {127508, 1500, 0, 4, 4},
        {130312, 2000, 1, 6, 4},    {130313, 2000, 1, 4, 3},   {129029, 1000, 255, 1, 4},
        {129539, 1000, 255, 1, 3},  {129540, 1000, 255, 1, 3}, {127245, 100, 0, 2, 3},
        {127501, 500, 0, 8, 4},     {127506, 1500, 1, 4, 4},   {127493, 500, 0, 2, 4},
        {60928, 60000, 7, 1, 40},   {126996, 60000, 255, 1, 30},
    };
    std::vector<Stream> streams;
    for (const auto& k : kinds) {
        for (int src = 0; src < k.sources; ++src) {
            for (int inst = 0; inst < k.instances; ++inst) {
                Stream s{};
                s.msg.pgn = k.pgn;
                s.msg.priority = 2;
                // Sources are spaced three apart from 10; the 40 sources of 60928 reach 10 + 39 *
                // 3 = 127, which still fits in a byte.
                s.msg.source = static_cast<uint8_t>(10 + src * 3);
                s.msg.destination = 255;
                s.msg.length = 8;
                for (uint8_t b = 0; b < 8; ++b)
                    s.msg.data[b] = static_cast<uint8_t>(b * 31 + src);
                // Only the instance number written into this byte separates the streams of one
                // source and kind; the other bytes depend only on the source.
                if (k.instanceByte != 255)
                    s.msg.data[k.instanceByte] = static_cast<uint8_t>(inst);
                s.period = k.period;
                streams.push_back(s);
            }
        }
    }
    return streams;
}

// The arrival order of one simulated minute: each stream at its own rate, jittered by up to 2%.
std::vector<N2KMsg_s> MakeTraffic(const std::vector<Stream>& streams, std::size_t& keys)
{
    // The fixed seed makes the traffic identical on every run, so results can be compared.
    std::mt19937 random(1);
    struct Due {
        uint32_t time;
        std::size_t stream;
    };
    std::vector<Due> due;
    for (std::size_t i = 0; i < streams.size(); ++i)
        due.push_back({static_cast<uint32_t>(random() % streams[i].period), i});
    std::vector<N2KMsg_s> traffic;
    const uint32_t end = 60000;
    for (;;) {
        // A linear scan for the earliest due stream; on ties min_element keeps the lowest index.
        // This runs only during setup, outside the timed loop.
        auto next = std::min_element(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.time < b.time; });
        // Once even the earliest due time reaches 60000 ms, every stream has finished its minute.
        if (next->time >= end)
            break;
        N2KMsg_s m = streams[next->stream].msg;
        m.timeStamp = next->time;
        traffic.push_back(m);
        const uint32_t period = streams[next->stream].period;
        // Example: a period of 100 gives a jitter of 3, so the next arrival comes 97 to 103 ms
        // later. The + 1 keeps periods under 50 jittering by ±1.
        const uint32_t jitter = period / 50 + 1;
        next->time += period - jitter + static_cast<uint32_t>(random() % (2 * jitter + 1));
    }
    // A separate store replays the minute once to count distinct keys, leaving the timed store
    // empty at the start.
    N2KStock probe;
    for (auto m : traffic)
        probe.OnMessage(m);
    keys = probe.entries.size();
    return traffic;
}

void BM_N2KStockUpdate(benchmark::State& state)
{
    const std::vector<Stream> streams = MakeStreams();
    std::size_t keys = 0;
    std::vector<N2KMsg_s> traffic = MakeTraffic(streams, keys);

    // Feeding the store through a connected event puts the event dispatch inside each timed
    // update.
    TEvent1<int, N2KMsg_s&> rawEvent;
    N2KStock store;
    rawEvent.Connect(&store.m_onMessage);
    int64_t rowsSeen = 0;
    // Summing the row indices gives the subscriber work whose result DoNotOptimize keeps.
    TEvent2<int, const N2KMsg_s&, int>::Delegate view = [&](const N2KMsg_s&, int row) {
        rowsSeen += row;
        return 0;
    };
    store.Updated.Connect(&view);

    std::size_t i = 0;
    uint32_t lap = 0;
    for (auto _ : state) {
        N2KMsg_s& m = traffic[i];
        // Each replay lap moves time stamps 60000 ms further, so time keeps advancing across laps.
        // The subtraction restores the stored message for the next lap.
        m.timeStamp += lap;
        rawEvent.Fire(m);
        m.timeStamp -= lap;
        if (++i == traffic.size()) {
            i = 0;
            lap += 60000;
        }
    }
    benchmark::DoNotOptimize(rowsSeen);
    state.SetItemsProcessed(state.iterations());
    // entry_bytes estimates one key's memory: the entry and its statistics, plus the largest
    // window of uint32_t values.
    std::size_t largestWindow = 0;
    for (const sIntervalStatistics& s : store.statistics)
        largestWindow = std::max(largestWindow, s.WindowCapacity());
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["largest_window"] = static_cast<double>(largestWindow);
    state.counters["entry_bytes"] =
        static_cast<double>(sizeof(N2KStock::Entry) + sizeof(sIntervalStatistics) + largestWindow * sizeof(uint32_t));
    store.Updated.Disconnect(&view);
    rawEvent.Disconnect(&store.m_onMessage);
}
BENCHMARK(BM_N2KStockUpdate);

void BM_N183StockUpdate(benchmark::State& state)
{
    const char* sentences[] = {
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
        "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75",
        "$HCHDG,98.3,0.0,E,12.6,W*57",
        "$WIMWV,214.8,R,0.1,K,A*28",
        "$SDDBT,7.8,f,2.4,M,1.3,F*0D",
        "$VWVHW,,T,,M,3.5,N,6.5,K*56",
        "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26",
        "$PGRME,15.0,M,45.0,M,25.0,M*1C",
        "$IIXDR,C,19.52,C,TempAir*19",
    };
    std::vector<N183Msg_s> traffic;
    uint32_t t = 0;
    // 100 rounds of 10 sentences give 1000 messages, stamped 10 ms apart starting at 10.
    for (int round = 0; round < 100; ++round) {
        for (const char* s : sentences) {
            N183Msg_s m{};
            m.length = static_cast<uint32_t>(std::strlen(s));
            // Only length bytes are copied, so the text has no terminator.
            std::memcpy(m.text, s, m.length);
            m.timeStamp = t += 10;
            traffic.push_back(m);
        }
    }
    N183Stock store;
    std::size_t i = 0;
    for (auto _ : state) {
        // The store is called directly here, without an event or a subscriber.
        store.OnMessage(traffic[i]);
        if (++i == traffic.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_N183StockUpdate);

}  // namespace
