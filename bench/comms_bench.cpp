// The receive road of the communications library: bytes off the line, deframed and parsed,
// queued, and read by the program's callback through the wrapper. First the protocol code alone,
// then the whole library over a pseudo-terminal with a callback that drains the queue as the
// program's does.
#include "bench/pty_port.h"
#include "comms/core/frame_codec.h"
#include "comms/core/gateway_messages.h"
#include "link/comms/dll_load.h"
#include "link/comms/zcomms_wrapper.h"

#include <benchmark/benchmark.h>
#include <boost/circular_buffer.hpp>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Messages per burst. Both benchmarks report items as iterations times this, so it must stay equal
// to the number of frames TrafficBurst emits.
constexpr int kBurst = 1000;

// A bus's mix: mostly single-frame messages, one in twenty a fast-packet message.
std::vector<uint8_t> TrafficBurst()
{
    std::vector<uint8_t> line;
    for (int i = 0; i < kBurst; ++i) {
        N2KMsg_s m{};
        m.priority = 2;
        // Every twentieth message (i = 0, 20, 40, ...) takes PGN 129029 and 43 data bytes, and the
        // rest cycle through PGNs 127250 to 127257 with 8 bytes, so a burst of 1000 holds 50 long
        // and 950 short messages.
        m.pgn = i % 20 == 0 ? 129029 : 127250 + static_cast<uint32_t>(i % 8);
        m.source = static_cast<uint8_t>(i % 30);
        m.destination = 255;
        m.timeStamp = static_cast<uint32_t>(i);
        m.length = i % 20 == 0 ? 43 : 8;
        // Data bytes are i + b cut to a byte, so payloads differ from message to message and wrap
        // every 256.
        for (uint32_t b = 0; b < m.length; ++b)
            m.data[b] = static_cast<uint8_t>(i + b);
        std::vector<uint8_t> payload;
        // Each message is encoded on its own, then framed with the from-bus kind byte and
        // appended, so the result is one unbroken byte stream of kBurst frames.
        gateway::EncodeN2K(m, payload);
        gateway::AppendFrame(line, gateway::KindByte(gateway::FrameKind::N2KFromBus), payload);
    }
    return line;
}

// The sink that FrameDecoder::Feed calls for each complete frame. It ignores the kind byte and
// queues only payloads that DecodeN2K accepts, so a payload that fails to decode is dropped
// without any count.
struct QueueSink : gateway::FrameSink {
    // A boost circular_buffer of capacity 4096 overwrites its oldest element when full. A
    // 1000-message burst fits because the loop empties the queue every iteration.
    boost::circular_buffer<N2KMsg_s> queue{4096};
    void OnFrame(uint8_t, std::span<const uint8_t> payload) override
    {
        N2KMsg_s m;
        if (gateway::DecodeN2K(payload, m))
            queue.push_back(m);
    }
};

void BM_DeframeParseQueueRead(benchmark::State& state)
{
    // Built once, outside the timed loop, so only deframing, parsing, queueing and reading are
    // measured.
    const std::vector<uint8_t> line = TrafficBurst();
    gateway::FrameDecoder decoder;
    QueueSink sink;
    for (auto _ : state) {
        decoder.Feed(line, sink);
        // Draining fully each iteration leaves the queue empty before the next Feed.
        while (!sink.queue.empty()) {
            N2KMsg_s out = sink.queue.front();
            sink.queue.pop_front();
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_DeframeParseQueueRead);

// Shared by the benchmark thread and the thread that runs the library's callback. read is updated
// under mutex and changed is signalled, so the benchmark can wait for a burst to be drained.
struct Reader {
    CZCommsWrapper* wrapper = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    // A running total over all iterations that is never reset, compared against the equally
    // cumulative expected.
    long read = 0;

    static void OnN2K(void* context)
    {
        auto& r = *static_cast<Reader*>(context);
        long n = 0;
        int pending = 0;
        // Reads until N2K_Read fails or the queue reports zero pending. At least one read is tried
        // even if the callback finds the queue empty.
        do {
            N2KMsg_s m;
            if (r.wrapper->N2K_Read(&m) != 0)
                break;
            ++n;
            r.wrapper->N2K_GetRxQSize(&pending);
        } while (pending != 0);
        // The batch count is added under a single lock per callback rather than one per message.
        std::lock_guard lock(r.mutex);
        r.read += n;
        r.changed.notify_all();
    }
};

void BM_LibraryReceiveRoad(benchmark::State& state)
{
    PtyPort port;
    if (!port.Ready()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    {
        CDllLoadZComms dll;
        CZCommsWrapper wrapper(&dll);
        Reader reader;
        reader.wrapper = &wrapper;
        // Registered before Open, so the callback is in place once the port is open.
        wrapper.N2K_SetRxCallback(Reader::OnN2K, &reader);
        // Port 1 is the COM1 link that PtyPort makes.
        wrapper.SetPort(1);
        wrapper.SetBaud(921600);
        if (wrapper.Open() != 0) {
            state.SkipWithError("the library cannot open the port");
        } else {
            const std::vector<uint8_t> line = TrafficBurst();
            long expected = 0;
            for (auto _ : state) {
                WriteAll(port.Master(), line);
                expected += kBurst;
                std::unique_lock lock(reader.mutex);
                // The wait has no timeout. It returns only when every message written so far has
                // been read, so each iteration times one write plus the library's full receive and
                // drain of it.
                reader.changed.wait(lock, [&] { return reader.read >= expected; });
            }
            state.SetItemsProcessed(state.iterations() * kBurst);
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
        }
        wrapper.Close();
    }
}
// Real time, because the work runs on the library's threads, which the benchmark thread's CPU time
// would not count.
BENCHMARK(BM_LibraryReceiveRoad)->UseRealTime();

}  // namespace
