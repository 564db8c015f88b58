// The boat the simulated instruments measure: heading, position, speed, depth, wind, engines,
// tanks and batteries as smooth functions of the time since the start, with a little repeatable
// noise. Every simulated device reads the same boat, so the values agree with one another.
#pragma once

#include <cstdint>

namespace sim {

struct Satellite {
    uint8_t prn;
    double elevation;  // rad
    double azimuth;    // rad
    double snr;        // dB
    bool used;
};

class Vessel {
public:
    // startEpoch: the UTC time of the start, in seconds since 1970.
    Vessel(uint32_t seed, int64_t startEpoch);

    double Heading(uint64_t ms) const;     // rad, magnetic sensor reading
    double RateOfTurn(uint64_t ms) const;  // rad/s
    double Pitch(uint64_t ms) const;       // rad
    double Roll(uint64_t ms) const;        // rad
    double Variation() const { return 0.0524; }
    double Deviation() const { return -0.0087; }

    double Latitude(uint64_t ms) const;   // degrees
    double Longitude(uint64_t ms) const;  // degrees
    double CourseOverGround(uint64_t ms) const;  // rad
    double SpeedOverGround(uint64_t ms) const;   // m/s
    double SpeedThroughWater(uint64_t ms) const; // m/s

    double Depth(uint64_t ms) const;            // m below the transducer
    double WaterTemperature(uint64_t ms) const; // K
    double AirTemperature(uint64_t ms) const;   // K
    double Pressure(uint64_t ms) const;         // Pa
    double WindSpeed(uint64_t ms) const;        // m/s, apparent
    double WindAngle(uint64_t ms) const;        // rad, apparent

    double EngineSpeed(unsigned engine, uint64_t ms) const;  // rpm
    double FuelLevel(uint64_t ms) const;                     // percent
    double BatteryVoltage(unsigned battery, uint64_t ms) const;
    double BatteryCurrent(unsigned battery, uint64_t ms) const;

    static constexpr unsigned kSatellites = 12;
    Satellite SatelliteInView(unsigned index, uint64_t ms) const;

    // UTC at ms after the start.
    int64_t EpochSeconds(uint64_t ms) const { return m_startEpoch + static_cast<int64_t>(ms / 1000); }
    // Days since 1970-01-01 and seconds since midnight.
    uint32_t Days(uint64_t ms) const;
    double SecondsOfDay(uint64_t ms) const;

    // Repeatable noise in [-amplitude, amplitude] for one channel and one moment.
    double Noise(uint32_t channel, uint64_t ms, double amplitude) const;

private:
    uint32_t m_seed;
    int64_t m_startEpoch;
};

}  // namespace sim
