// The simulated gateway as a whole, free of any device or clock: bytes from the program go in,
// bytes for the program come out, and time moves only when the caller says so. The pseudo-terminal
// runner (pty_gateway.h) drives it with the real clock, tests with a virtual one.
//
// The gateway talks only while the line is usable: the program has the port open at the rate the
// gateway runs at. After a port baud-rate change the gateway runs at the new rate at once (its reply
// still goes out at the old one), so it hears nothing and says nothing until the program reopens
// the port at that rate; what arrives meanwhile is ignored as line noise.
#pragma once

#include "comms/core/frame_codec.h"
#include "tools/simulator/gateway_model.h"
#include "tools/simulator/n183_talker.h"
#include "tools/simulator/network.h"
#include "tools/simulator/vessel.h"

#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct SimulatorOptions {
    GatewaySettings gateway;
    uint32_t seed = 1;
    int64_t startEpoch = 1'717'236'000;  // 2024-06-01 10:00:00 UTC
    // Control commands run when the program first opens the port.
    std::vector<std::string> startFaults;
};

struct SimulatorCounters {
    uint64_t framesSent = 0;
    uint64_t n2kSent = 0;
    uint64_t n183Sent = 0;
    uint64_t repliesSent = 0;
    uint64_t commandsAnswered = 0;
    uint64_t commandsRefused = 0;
    uint64_t commandsOnOtherStream = 0;
    uint64_t messagesFromProgram = 0;
    uint64_t bytesIgnored = 0;     // arrived while the line was not usable
    uint64_t framesFiltered = 0;   // bus messages held back by the mode-1 receive list
    uint64_t framesSilenced = 0;   // dropped during a silence
    uint64_t burstFrames = 0;
};

// Bus frames per second of a full 250 kbit/s NMEA 2000 bus.
inline constexpr uint32_t kFullBusFramesPerSecond = 1800;
// The gateway's status report interval.
inline constexpr uint64_t kStatusIntervalMs = 1000;

class Simulator : private gateway::FrameSink {
public:
    explicit Simulator(SimulatorOptions options);
    // Its parts refer to one another.
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The line as the program has set it: whether it has the port open, and at what rate.
    void SetLine(bool open, uint32_t baud, uint64_t now);
    bool LineUsable() const { return m_lineUsable; }

    void Receive(std::span<const uint8_t> bytes, uint64_t now);
    // Runs everything due up to and including now.
    void Advance(uint64_t now);
    // The bytes for the program since the last call.
    std::vector<uint8_t> TakeOutput();

    // One control command ("burst 1800 10", "silence 5", "conflict"...); returns the answer in words.
    std::string Control(std::string_view command, uint64_t now);
    static const char* ControlHelp();

    uint32_t PortBaud() const { return m_gateway.Settings().portBaud; }
    const GatewayModel& Gateway() const { return m_gateway; }
    const Network& Bus() const { return *m_network; }
    const SimulatorCounters& Counters() const { return m_counters; }
    // What the gateway last reported as the bus load, percent.
    uint8_t BusLoad() const { return m_busLoad; }

private:
    void OnFrame(uint8_t kind, std::span<const uint8_t> payload) override;
    void OnCommand(std::span<const uint8_t> payload);
    // False when the frame does not go out: the line is not usable, or the gateway is silent.
    bool Emit(gateway::FrameKind kind, std::span<const uint8_t> payload);
    void EmitN2K(const N2KMsg_s& msg);
    void RunBurst(uint64_t now);
    void CountBusFrames(const N2KMsg_s& msg);
    bool Silent() const { return m_now < m_silenceUntil; }
    std::string Burst(std::string_view rate, std::string_view seconds, uint64_t now);

    SimulatorOptions m_options;
    Vessel m_vessel;
    GatewayModel m_gateway;
    std::unique_ptr<Network> m_network;
    std::unique_ptr<N183Talker> m_talker;
    gateway::FrameDecoder m_decoder;
    std::vector<uint8_t> m_output;
    SimulatorCounters m_counters;
    std::mt19937 m_random;

    uint64_t m_now = 0;
    bool m_lineOpen = false;
    uint32_t m_lineBaud = 0;
    bool m_lineUsable = false;
    bool m_startFaultsRun = false;
    uint64_t m_nextStatus = 0;
    uint64_t m_busFrames = 0;  // since m_busFramesSince
    uint64_t m_busFramesSince = 0;
    uint8_t m_busLoad = 0;

    uint64_t m_silenceUntil = 0;
    uint32_t m_badChecksumsLeft = 0;
    uint32_t m_truncationsLeft = 0;
    uint32_t m_burstRate = 0;
    uint64_t m_burstUntil = 0;
    uint64_t m_burstDone = 0;  // frames of the running burst sent so far
    uint64_t m_burstStart = 0;
    std::vector<N2KMsg_s> m_burstMessages;
};

}  // namespace sim
