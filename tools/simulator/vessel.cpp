/*
 * Every quantity is a pure function of the milliseconds since the start, the seed and the start
 * epoch: slow sine waves with periods in seconds plus Noise, which hashes the seed, a channel
 * number and the 100 ms slot. Nothing changes after construction, so calls may come in any order
 * and equal inputs give equal values. Position moves at a fixed speed, not the varying one.
 */
#include "tools/simulator/vessel.h"

#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kStartLatitude = 54.3226;
constexpr double kStartLongitude = 10.1228;
constexpr double kMetresPerDegree = 111'320.0;

double Seconds(uint64_t ms)
{
    return static_cast<double>(ms) / 1000.0;
}

uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

Vessel::Vessel(uint32_t seed, int64_t startEpoch) : m_seed(seed), m_startEpoch(startEpoch) {}

double Vessel::Noise(uint32_t channel, uint64_t ms, double amplitude) const
{
    // Time enters only as ms / 100, so ms 0 to 99 share one value and ms 100 starts the next.
    const uint32_t h = Mix(m_seed ^ Mix(channel * 0x9E3779B9u) ^ Mix(static_cast<uint32_t>(ms / 100)));
    // h % 20001 runs from 0 to 20000, mapped to -1 to 1 in steps of 0.0001; 15000 gives 0.5 ×
    // amplitude.
    return (static_cast<double>(h % 20001) / 10000.0 - 1.0) * amplitude;
}

double Vessel::Heading(uint64_t ms) const
{
    const double h = 1.2217 + 0.09 * std::sin(kTwoPi * Seconds(ms) / 90.0) + Noise(1, ms, 0.002);
    // Adding one turn before fmod keeps the result in [0, 2π) should h fall below zero.
    return std::fmod(h + kTwoPi, kTwoPi);
}

double Vessel::RateOfTurn(uint64_t ms) const
{
    // The derivative of Heading's sine term, with the noise left out; its peak is 0.09 × 2π / 90,
    // about 0.0063 rad/s.
    return 0.09 * kTwoPi / 90.0 * std::cos(kTwoPi * Seconds(ms) / 90.0);
}

double Vessel::Pitch(uint64_t ms) const
{
    return 0.035 * std::sin(kTwoPi * Seconds(ms) / 7.0);
}

double Vessel::Roll(uint64_t ms) const
{
    return 0.087 * std::sin(kTwoPi * Seconds(ms) / 5.0) + Noise(2, ms, 0.004);
}

double Vessel::CourseOverGround(uint64_t ms) const
{
    return std::fmod(Heading(ms) + Variation() + 0.03 + kTwoPi, kTwoPi);
}

double Vessel::SpeedOverGround(uint64_t ms) const
{
    return 3.2 + 0.25 * std::sin(kTwoPi * Seconds(ms) / 45.0) + Noise(3, ms, 0.05);
}

double Vessel::SpeedThroughWater(uint64_t ms) const
{
    return SpeedOverGround(ms) - 0.3 + Noise(4, ms, 0.05);
}

double Vessel::Latitude(uint64_t ms) const
{
    // Along a mean course of 75 degrees at the mean speed.
    const double metres = 3.2 * Seconds(ms);
    // After 1000 s the boat has gone 3200 m, cos(1.309) ≈ 0.259 of it northward: 828 m, about
    // 0.0074 degrees.
    return kStartLatitude + metres * std::cos(1.309) / kMetresPerDegree;
}

double Vessel::Longitude(uint64_t ms) const
{
    const double metres = 3.2 * Seconds(ms);
    return kStartLongitude +
           metres * std::sin(1.309) / (kMetresPerDegree * std::cos(kStartLatitude * std::numbers::pi / 180));
}

double Vessel::Depth(uint64_t ms) const
{
    return 14.0 + 4.5 * std::sin(kTwoPi * Seconds(ms) / 240.0) + Noise(5, ms, 0.08);
}

double Vessel::WaterTemperature(uint64_t ms) const
{
    return 288.65 + 0.2 * std::sin(kTwoPi * Seconds(ms) / 600.0);
}

double Vessel::AirTemperature(uint64_t ms) const
{
    return 292.35 + 0.6 * std::sin(kTwoPi * Seconds(ms) / 900.0) + Noise(6, ms, 0.05);
}

double Vessel::Pressure(uint64_t ms) const
{
    return 101'350.0 + 40.0 * std::sin(kTwoPi * Seconds(ms) / 1800.0);
}

double Vessel::WindSpeed(uint64_t ms) const
{
    return 7.4 + 1.6 * std::sin(kTwoPi * Seconds(ms) / 30.0) + Noise(7, ms, 0.4);
}

double Vessel::WindAngle(uint64_t ms) const
{
    return 0.785 + 0.12 * std::sin(kTwoPi * Seconds(ms) / 40.0) + Noise(8, ms, 0.03);
}

double Vessel::EngineSpeed(unsigned engine, uint64_t ms) const
{
    return 2250.0 + 35.0 * engine + 40.0 * std::sin(kTwoPi * Seconds(ms) / 20.0) + Noise(9 + engine, ms, 12.0);
}

// Seconds / 600 grows by 1 every ten minutes and fmod wraps it at 60, so the level runs from 68
// down to just above 8; at three hours, 10800 / 600 = 18 gives 50.
double Vessel::FuelLevel(uint64_t ms) const
{
    // The tank is filled again every ten hours, long before it runs dry.
    return 68.0 - std::fmod(Seconds(ms) / 600.0, 60.0);
}

double Vessel::BatteryVoltage(unsigned battery, uint64_t ms) const
{
    return (battery == 0 ? 13.6 : 12.8) + Noise(20 + battery, ms, 0.03);
}

double Vessel::BatteryCurrent(unsigned battery, uint64_t ms) const
{
    return (battery == 0 ? 18.5 : -2.1) + Noise(22 + battery, ms, 0.4);
}

Satellite Vessel::SatelliteInView(unsigned index, uint64_t ms) const
{
    static constexpr uint8_t kPrns[kSatellites] = {2, 5, 7, 9, 13, 15, 18, 20, 24, 26, 29, 30};
    // Each satellite crosses the sky slowly on its own track.
    const double phase = kTwoPi * (index / static_cast<double>(kSatellites) + Seconds(ms) / 43'200.0);
    // 0.5 + 0.5 sin lies in [0, 1], so elevation stays within 0.15 to 0.75 rad, and the SNR below
    // rises with it.
    const double elevation = 0.15 + 0.6 * (0.5 + 0.5 * std::sin(phase * 1.7 + index));
    const double azimuth = std::fmod(phase + kTwoPi, kTwoPi);
    const double snr = 28.0 + 18.0 * elevation + Noise(30 + index, ms, 1.0);
    // Indices 0 to 8 are marked used; the PRN wraps with index % kSatellites, but the phase does
    // not.
    return {kPrns[index % kSatellites], elevation, azimuth, snr, index < 9};
}

uint32_t Vessel::Days(uint64_t ms) const
{
    // A start epoch of 1'717'236'000 gives 19875 days, with 36000 s left over.
    return static_cast<uint32_t>(EpochSeconds(ms) / 86'400);
}

double Vessel::SecondsOfDay(uint64_t ms) const
{
    // At ms 1500 from that start: 36001 whole seconds plus 0.5, so 36001.5.
    return static_cast<double>(EpochSeconds(ms) % 86'400) + static_cast<double>(ms % 1000) / 1000.0;
}

}  // namespace sim
