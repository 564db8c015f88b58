// The gateway simulator making traffic: one second of the ordinary network, and one second of a
// burst at ten times the rate of a full bus (18,000 frames) with its framing. The simulator must
// make them well inside a second of real time to play a full bus on a pseudo-terminal.
#include "tools/simulator/simulator.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A gateway in mode 2, where all traffic comes through, with the line up.
std::unique_ptr<sim::Simulator> ReceiveAllGateway()
{
    sim::SimulatorOptions options;
    options.gateway.mode = 2;
    auto simulator = std::make_unique<sim::Simulator>(options);
    simulator->SetLine(true, simulator->PortBaud(), 0);
    return simulator;
}

void BM_SimulatorOrdinarySecond(benchmark::State& state)
{
    const auto gateway = ReceiveAllGateway();
    sim::Simulator& simulator = *gateway;
    uint64_t now = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        for (int step = 0; step < 200; ++step) {
            now += 5;
            simulator.Advance(now);
            bytes += simulator.TakeOutput().size();
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(simulator.Counters().framesSent),
                                                    benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SimulatorOrdinarySecond)->Unit(benchmark::kMillisecond);

void BM_SimulatorBurstTenTimesFullBus(benchmark::State& state)
{
    const auto gateway = ReceiveAllGateway();
    sim::Simulator& simulator = *gateway;
    uint64_t now = 0;
    for (auto _ : state) {
        simulator.Control("burst 10x 1", now);
        for (int step = 0; step < 200; ++step) {
            now += 5;
            simulator.Advance(now);
            benchmark::DoNotOptimize(simulator.TakeOutput());
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(simulator.Counters().framesSent),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorBurstTenTimesFullBus)->Unit(benchmark::kMillisecond);

}  // namespace
