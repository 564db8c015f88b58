// The whole receive road without widgets. Bytes of a busy bus go into a pseudo-terminal; the real
// communications library reads, deframes and queues them on its own thread and calls the program's
// receive callback there, which reads each message through the wrapper and posts an owned copy;
// on the receiving thread (the benchmark's) the message-only window fires the device's raw
// event, the device re-fires it to the bus model, then the NMEA 2000 store keeps it. Each burst is
// written while the receiving thread works, and the next starts when the store has seen it all,
// so the queues stay bounded; the peak of queued copies is reported.
#include "bench/pty_port.h"
#include "comms/core/frame_codec.h"
#include "comms/core/gateway_messages.h"
#include "link/comms/dll_load.h"
#include "link/comms/zcomms_wrapper.h"
#include "platform/ui_thread.h"
#include "tools/simulator/devices.h"

#include "link/connection/connection.h"
#include "tests/support/posted_errors.h"

#include <benchmark/benchmark.h>

#ifdef KEELSIGHT_WITH_QT
#include "platform/qt/qt_ui_thread.h"

#include <QCoreApplication>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBurst = 2000;
constexpr int kSources = 30;

// A bus's mix from 30 devices: mostly single-frame navigation and engine messages, one in twenty
// a fast-packet position, and the network management traffic the bus model reads: about one in
// seventy an address claim, one in two hundred product information, one in two hundred
// configuration information, from every device in turn.
std::vector<N2KMsg_s> BusMix()
{
    std::vector<N2KMsg_s> mix;
    const uint32_t single[] = {127250, 127257, 128267, 129025, 129026, 130306, 127488, 127245};
    for (int i = 0; i < kBurst; ++i) {
        N2KMsg_s m{};
        m.priority = 2;
        m.source = static_cast<uint8_t>(10 + i % kSources);
        m.destination = 255;
        m.timeStamp = static_cast<uint32_t>(i);
        std::vector<uint8_t> data;
        if (i % 67 == 7) {
            sim::DeviceName name{.uniqueNumber = 1000u + m.source, .manufacturer = 273, .function = 130,
                                 .deviceClass = 60};
            const auto bytes = sim::EncodeName(name);
            m.pgn = 60928;
            data.assign(bytes.begin(), bytes.end());
        } else if (i % 199 == 13) {
            m.pgn = 126996;
            data = sim::ProductInfoData({2100, 1234, "Compass CX-2", "2.0.1", "B", "CX2-00017", 1, 1});
        } else if (i % 211 == 113) {
            m.pgn = 126998;
            data = sim::ConfigInfoData({"Helm", "Mast foot", "Zelvane Marine"});
        } else if (i % 20 == 0) {
            m.pgn = 129029;
            data.assign(43, static_cast<uint8_t>(i));
        } else {
            m.pgn = single[i % 8];
            data.assign(8, static_cast<uint8_t>(i));
        }
        m.length = static_cast<uint32_t>(data.size());
        std::copy(data.begin(), data.end(), m.data);
        mix.push_back(m);
    }
    return mix;
}

std::vector<uint8_t> Line(const std::vector<N2KMsg_s>& messages)
{
    std::vector<uint8_t> line;
    for (const N2KMsg_s& m : messages) {
        std::vector<uint8_t> payload;
        gateway::EncodeN2K(m, payload);
        gateway::AppendFrame(line, gateway::KindByte(gateway::FrameKind::N2KFromBus), payload);
    }
    return line;
}

// The benchmark's thread as the user-interface thread: it delivers posted messages until told
// to stop, sleeping while none is queued.
class ReceivingThread final : public platform::UiThread {
public:
    platform::TimerId CreateTimer(uint32_t, platform::TimerProc) override { return 0; }
    void DestroyTimer(platform::TimerId) override {}

    template <class Done>
    void RunUntil(Done done)
    {
        while (!done()) {
            peakQueued = std::max(peakQueued, QueuedMessageCount());
            if (DeliverNextMessage())
                continue;
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_posted; });
            m_posted = false;
        }
    }

    std::size_t peakQueued = 0;

private:
    void WakeForPostedMessage() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_posted = true;
        }
        m_wake.notify_one();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_posted = false;
};

void BM_ReceiveRoadLibraryToStore(benchmark::State& state)
{
    PtyPort port;
    if (!port.Ready()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    CZCommsWrapper::s_serialPortsEnumerated = true;
    CDllLoadZComms dll;
    ReceivingThread thread;
    platform::ScopedUiThread installed(thread);
    {
        CConnection link(thread, &dll);
        testing_support::PostedErrors errors(link);
        long stored = 0;
        TEvent2<int, const N2KMsg_s&, int>::Delegate count = [&](const N2KMsg_s&, int) { return ++stored, 0; };
        link.m_n2kStock.Updated.Connect(&count);
        link.RegisterCallbacks();
        link.m_wrapper.SetPort(1);
        link.m_wrapper.SetBaud(921600);
        if (link.m_wrapper.Open() != 0) {
            state.SkipWithError("the library cannot open the port");
        } else {
            link.m_device.m_portEvents.Opened.Fire();
            const std::vector<uint8_t> line = Line(BusMix());
            long expected = 0;
            for (auto _ : state) {
                std::thread writer([&] { WriteAll(port.Master(), line); });
                expected += kBurst;
                thread.RunUntil([&] { return stored >= expected; });
                writer.join();
            }
            state.SetItemsProcessed(state.iterations() * kBurst);
            state.counters["peak queued copies"] = static_cast<double>(thread.peakQueued);
            state.counters["devices"] = static_cast<double>(link.m_bus.nodes.size());
            state.counters["store entries"] = static_cast<double>(link.m_n2kStock.entries.size());
            state.counters["read errors"] = static_cast<double>(errors.list.size());
        }
        link.m_wrapper.Close();
        link.m_n2kStock.Updated.Disconnect(&count);
    }
}
BENCHMARK(BM_ReceiveRoadLibraryToStore)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr const CDllLoadZComms* kNoLibrary = nullptr;

// One connection's receiving side on the given thread, counting the messages the store keeps.
struct ReceivingSide {
    explicit ReceivingSide(platform::UiThread& thread) : link(thread, kNoLibrary)
    {
        link.m_n2kStock.Updated.Connect(&count);
    }
    ~ReceivingSide() { link.m_n2kStock.Updated.Disconnect(&count); }
    ReceivingSide(const ReceivingSide&) = delete;
    ReceivingSide& operator=(const ReceivingSide&) = delete;

    // Posts the bus mix as the library's receive callback does: in batches.
    void PostBurst()
    {
        for (std::size_t first = 0; first < mix.size(); first += CMsgOnlyWnd::kReceiveBatch) {
            const std::size_t last = std::min(mix.size(), first + CMsgOnlyWnd::kReceiveBatch);
            link.m_msgWnd.PostBatch(message, std::vector<N2KMsg_s>(mix.begin() + static_cast<std::ptrdiff_t>(first),
                                                                   mix.begin() + static_cast<std::ptrdiff_t>(last)));
        }
    }

    CConnection link;
    const std::vector<N2KMsg_s> mix = BusMix();
    const uint32_t message = RegisteredCallbackMessages().N2K_RX_MESSAGE;
    long stored = 0;
    TEvent2<int, const N2KMsg_s&, int>::Delegate count = [this](const N2KMsg_s&, int) { return ++stored, 0; };
};

// The receiving side alone, with the posting on the same thread: copies posted, taken off the
// queue and handled by the window, the device, the bus model and the store.
void BM_ReceiveRoadReceivingThread(benchmark::State& state)
{
    ReceivingThread thread;
    platform::ScopedUiThread installed(thread);
    ReceivingSide side(thread);
    for (auto _ : state) {
        side.PostBurst();
        thread.RunUntil([&] { return thread.QueuedMessageCount() == 0; });
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["devices"] = static_cast<double>(side.link.m_bus.nodes.size());
}
BENCHMARK(BM_ReceiveRoadReceivingThread);

#ifdef KEELSIGHT_WITH_QT
// The receiving side on Qt's event loop, as the program runs it: another thread posts the copies,
// as the library's callbacks do, and the loop hands them to the window, the device, the bus model
// and the store.
void BM_ReceiveRoadQtEventLoop(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "keelsight_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    platform::QtUiThread thread;
    platform::ScopedUiThread installed(thread);
    ReceivingSide side(thread);
    long expected = 0;
    for (auto _ : state) {
        std::thread poster([&] { side.PostBurst(); });
        expected += kBurst;
        while (side.stored < expected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        poster.join();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_ReceiveRoadQtEventLoop)->UseRealTime();
#endif

}  // namespace
