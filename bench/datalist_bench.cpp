// The data view's model under ten times a full bus: 10,000 distinct message kinds in the NMEA 2000
// store, 18,000 messages a second arriving through the store's Updated event, published once per
// 100 ms tick, and the cells of the rows a window shows made once per tick, as a repaint does.
// The last benchmark takes the messages from the connection's posted copies, as the library's
// callbacks hand them over, and counts the copies the user-interface thread's queue refused.
#include "ui/views/datalist/data_list_model.h"

#include "link/connection/connection.h"
#include "platform/virtual_ui_thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using ui::datalist::ColumnSet;
using ui::datalist::DataListModel;

constexpr int kEntries = 10'000;
constexpr int kMessagesPerSecond = 18'000;
constexpr int kMessagesPerTick = kMessagesPerSecond * static_cast<int>(DataListModel::kPublishPeriodMs) / 1000;
constexpr int kVisibleRows = 40;

// 10,000 keys: PGNs with an instance byte, from 250 sources with up to 40 instances each.
std::vector<N2KMsg_s> Kinds()
{
    const uint32_t pgns[] = {127488, 127489, 127505, 127508, 127501};
    std::vector<N2KMsg_s> kinds;
    for (int i = 0; kinds.size() < static_cast<std::size_t>(kEntries); ++i) {
        N2KMsg_s m{};
        m.pgn = pgns[i % 5];
        m.priority = 2;
        m.source = static_cast<uint8_t>(i / 5 % 250);
        m.destination = 255;
        m.length = 8;
        m.data[0] = static_cast<uint8_t>(i / 1250);
        kinds.push_back(m);
    }
    return kinds;
}

struct Fixture {
    Fixture() : scoped(thread), kinds(Kinds())
    {
        for (N2KMsg_s& m : kinds)
            n2k.OnMessage(m);
        model.Publish();
    }

    void Tick(std::mt19937& random)
    {
        std::uniform_int_distribution<int> pick(0, kEntries - 1);
        for (int i = 0; i < kMessagesPerTick; ++i) {
            N2KMsg_s& m = kinds[static_cast<std::size_t>(pick(random))];
            m.timeStamp = now + static_cast<uint32_t>(i * 100 / kMessagesPerTick);
            m.data[1] = static_cast<uint8_t>(i);
            n2k.OnMessage(m);
        }
        now += DataListModel::kPublishPeriodMs;
        thread.Advance(DataListModel::kPublishPeriodMs);
        for (int r = 0; r < kVisibleRows; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }

    platform::VirtualUiThread thread;
    platform::ScopedUiThread scoped;
    N2KStock n2k;
    N183Stock n183;
    DataListModel model{n2k, n183};
    std::vector<N2KMsg_s> kinds;
    uint32_t now = 0;
};

// One 100 ms tick of the burst: 1,800 store updates noted by the model, one publish, one repaint's
// cells. The share of the user-interface thread is the tick's time over 100 ms.
void BM_DataListBurstTick(benchmark::State& state)
{
    Fixture f;
    std::mt19937 random(1);
    for (auto _ : state)
        f.Tick(random);
    state.SetItemsProcessed(state.iterations() * kMessagesPerTick);
    state.counters["rows"] = static_cast<double>(f.model.rowCount());
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMessagesPerTick,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DataListBurstTick)->Unit(benchmark::kMicrosecond);

// 10,000 new kinds at once: one insertion, then the list sorted by source once.
void BM_DataListFirstFill(benchmark::State& state)
{
    std::vector<N2KMsg_s> kinds = Kinds();
    for (auto _ : state) {
        platform::VirtualUiThread thread;
        platform::ScopedUiThread scoped(thread);
        N2KStock n2k;
        N183Stock n183;
        DataListModel model(n2k, n183);
        for (N2KMsg_s& m : kinds)
            n2k.OnMessage(m);
        model.Publish();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DataListFirstFill)->Unit(benchmark::kMillisecond);

// A header click on 10,000 rows.
void BM_DataListHeaderSort(benchmark::State& state)
{
    Fixture f;
    const auto column = static_cast<int>(state.range(0));
    for (auto _ : state)
        f.model.SortByColumn(column);
    state.SetLabel(f.model.HeaderText(column));
}
BENCHMARK(BM_DataListHeaderSort)->Arg(1)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// One 100 ms tick of the burst through the receiving side: 1,800 copies posted to the connection's
// window, delivered to the device, the bus model and the store, the model's publish, one
// repaint's cells.
void BM_DataListPostedBurstTick(benchmark::State& state)
{
    platform::VirtualUiThread thread;
    platform::ScopedUiThread scoped(thread);
    CConnection link(thread, nullptr);
    DataListModel model(link.m_n2kStock, link.m_n183Stock);
    std::vector<N2KMsg_s> kinds = Kinds();
    const uint32_t message = RegisteredCallbackMessages().N2K_RX_MESSAGE;
    for (const N2KMsg_s& m : kinds)
        link.m_msgWnd.Post(message, 0, 0, std::make_unique<platform::PostedCopy<N2KMsg_s>>(m));
    thread.Advance(DataListModel::kPublishPeriodMs);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> pick(0, kEntries - 1);
    std::size_t peakQueued = 0;
    uint32_t now = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessagesPerTick; ++i) {
            N2KMsg_s m = kinds[static_cast<std::size_t>(pick(random))];
            m.timeStamp = now + static_cast<uint32_t>(i * 100 / kMessagesPerTick);
            link.m_msgWnd.Post(message, 0, 0, std::make_unique<platform::PostedCopy<N2KMsg_s>>(m));
        }
        peakQueued = std::max(peakQueued, thread.QueuedMessageCount());
        now += DataListModel::kPublishPeriodMs;
        thread.Advance(DataListModel::kPublishPeriodMs);
        for (int r = 0; r < kVisibleRows; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
    state.SetItemsProcessed(state.iterations() * kMessagesPerTick);
    state.counters["rows"] = static_cast<double>(model.rowCount());
    state.counters["peak queued copies"] = static_cast<double>(peakQueued);
    state.counters["posted copies lost"] = static_cast<double>(link.LostMessages());
}
BENCHMARK(BM_DataListPostedBurstTick)->Unit(benchmark::kMicrosecond);

}  // namespace
