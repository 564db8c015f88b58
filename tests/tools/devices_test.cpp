#include "tools/simulator/devices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Every value a simulated device sends lies in its field's range, however long the simulator
// runs: a value the field cannot hold would stop the simulator.
TEST(SimulatedDevices, EveryMessageIsComposedThroughDaysOfRunning)
{
    const sim::Vessel vessel(1, 1'700'000'000);
    constexpr uint64_t kStep = 7 * 60 * 1000 + 123;
    constexpr uint64_t kFourDays = 4ull * 24 * 3600 * 1000;
    for (const sim::SimDevice& device : sim::DefaultDevices()) {
        for (const sim::TrafficStream& stream : device.streams) {
            for (uint64_t ms = 0; ms < kFourDays; ms += kStep) {
                EXPECT_NO_THROW(stream.Data(vessel, ms, 0))
                    << device.label << " PGN " << stream.pgn << " after " << ms / 1000 << " s";
            }
        }
    }
    for (uint64_t ms = 0; ms < kFourDays; ms += kStep) {
        ASSERT_GT(vessel.FuelLevel(ms), 0.0) << ms / 1000 << " s";
        ASSERT_LE(vessel.FuelLevel(ms), 100.0) << ms / 1000 << " s";
    }
}

}  // namespace
