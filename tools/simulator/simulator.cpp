/*
 * Models a serial gateway for the program on the far side of the line. Incoming bytes pass through
 * m_decoder, which calls OnFrame back: commands go to the GatewayModel, and NMEA 2000 messages go
 * onto the simulated Network. Advance, called with a millisecond clock, collects bus traffic,
 * burst messages, NMEA 0183 sentences and periodic status replies. Emit frames these into
 * m_output, and TakeOutput hands them over. Nothing is received or sent unless SetLine has found
 * the line open at the port's rate. Control applies text commands, and the faults they set are
 * used up by later Emit calls.
 */
#include "tools/simulator/simulator.h"

#include "comms/core/gateway_messages.h"
#include "protocol/n2k_tables.h"
#include "zcomms_records.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace sim {

namespace {

// An extended CAN frame of eight data bytes with its stuff bits, as a bus-load measure counts it.
constexpr uint64_t kBitsPerBusFrame = 140;
// At 140 bits per frame, this rate counts as 100 % when Advance measures bus load.
constexpr uint64_t kBusBitsPerSecond = 250'000;
// PGNs a burst sends, from the devices that send them anyway.
constexpr uint32_t kBurstPgns[] = {127250, 127251, 129025, 129026, 127488, 130306};
// The most a control command asks for, well inside what the counters and the clock hold.
constexpr uint64_t kMaxFaultSeconds = 86'400;
constexpr uint64_t kMaxFaultCount = 1'000'000;

// Splits on spaces, tabs and line ends; runs of these give no empty words, so "  burst 10 " gives
// two words.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r\n", pos);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(line.find_first_of(" \t\r\n", start), line.size());
        words.push_back(line.substr(start, end - start));
        pos = end;
    }
    return words;
}

bool ParseNumber(std::string_view text, uint64_t& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be digits that fit in 64 bits: "12x", "-1" and an empty word all fail.
    return ec == std::errc() && end == text.data() + text.size();
}

uint64_t NumberOr(const std::vector<std::string_view>& words, size_t index, uint64_t fallback, bool& ok)
{
    // A missing word gives the default, such as 64 for garbage. A word that does not parse clears
    // ok, which then stays cleared, and callers reject the command.
    if (index >= words.size())
        return fallback;
    uint64_t value = 0;
    ok = ok && ParseNumber(words[index], value);
    return value;
}

uint64_t BusFramesOf(const N2KMsg_s& msg)
{
    const PGNDef_s* def = FindPGNDef(msg.pgn);
    // When the PGN has no table entry, a message over eight bytes is counted as a fast packet.
    const bool fastPacket = def ? def->frameType == 2 : msg.length > 8;
    // For example, 20 bytes take 1 + 20 / 7 = 3 frames: six bytes in the first frame and fourteen
    // in two more. Any message of eight bytes or less is one frame.
    if (!fastPacket || msg.length <= 8)
        return 1;
    // The first frame carries six data bytes, each further one seven.
    return 1 + (msg.length - 6 + 6) / 7;
}

}  // namespace

Simulator::Simulator(SimulatorOptions options)
    : m_options(std::move(options)), m_vessel(m_options.seed, m_options.startEpoch), m_gateway(m_options.gateway),
      m_random(m_options.seed)
{
    // The address check reads m_network when it is called, and m_network is built before the check
    // is installed. Other families get a network with no devices, which Burst and conflict refuse,
    // and an NMEA 0183 talker.
    if (m_options.gateway.family == Family::Nmea2000) {
        m_network = std::make_unique<Network>(DefaultDevices(), m_vessel);
        m_network->SetGatewayAddress(m_gateway.Settings().address);
        m_gateway.SetAddressCheck([this](uint8_t address) { return m_network->AddressTaken(address); });
        m_network->ClaimAll(0);
    } else {
        m_network = std::make_unique<Network>(std::vector<SimDevice>{}, m_vessel);
        m_talker = std::make_unique<N183Talker>(m_vessel);
    }
}

void Simulator::SetLine(bool open, uint32_t baud, uint64_t now)
{
    m_lineOpen = open;
    m_lineBaud = baud;
    const bool usable = open && baud == PortBaud();
    // Only a change of usability does anything, so UpdateLine can call this every tick.
    if (usable == m_lineUsable)
        return;
    m_lineUsable = usable;
    // Bytes half decoded at the old rate would otherwise be taken as the start of the first frame
    // at the new one.
    m_decoder.Reset();
    if (!usable)
        return;
    // The line comes up: the gateway announces itself, and the faults asked for at start begin.
    Emit(gateway::FrameKind::Reply, m_gateway.StartupStatus());
    m_nextStatus = now + kStatusIntervalMs;
    // The start faults run only the first time the line comes up; later reconnections get just the
    // startup status.
    if (!m_startFaultsRun) {
        m_startFaultsRun = true;
        for (const std::string& fault : m_options.startFaults)
            Control(fault, now);
    }
}

void Simulator::Receive(std::span<const uint8_t> bytes, uint64_t now)
{
    // m_now never moves back, so an earlier time from a caller leaves the clock as it was.
    m_now = std::max(m_now, now);
    if (!m_lineUsable) {
        m_counters.bytesIgnored += bytes.size();
        return;
    }
    // The decoder calls OnFrame on this object for each complete frame.
    m_decoder.Feed(bytes, *this);
}

void Simulator::OnFrame(uint8_t kind, std::span<const uint8_t> payload)
{
    // Frames after a baud change in the same read arrived at the wrong rate.
    if (!m_lineUsable) {
        m_counters.bytesIgnored += payload.size();
        return;
    }
    // While silenced, incoming frames are dropped without counting, so commands go unanswered.
    if (Silent())
        return;
    if (kind == gateway::KindByte(gateway::FrameKind::Command)) {
        OnCommand(payload);
    } else if (kind == gateway::KindByte(gateway::FrameKind::N2KToBus)) {
        N2KMsg_s msg{};
        if (!gateway::DecodeN2K(payload, msg))
            return;
        ++m_counters.messagesFromProgram;
        // A source of 255 is replaced by the gateway's own address before the message reaches the
        // bus.
        if (msg.source == 255)
            msg.source = m_gateway.Settings().address;
        CountBusFrames(msg);
        m_network->Deliver(msg, m_now);
    } else if (kind == gateway::KindByte(gateway::FrameKind::N183ToLine)) {
        ++m_counters.messagesFromProgram;
    }
}

void Simulator::OnCommand(std::span<const uint8_t> payload)
{
    const auto command = gateway::DecodeCommand(payload);
    if (!command)
        return;
    GatewayModel::Answer answer = m_gateway.Handle(*command);
    // An empty reply counts the command as belonging to another stream, and nothing is sent.
    if (answer.reply.empty()) {
        ++m_counters.commandsOnOtherStream;
        return;
    }
    const auto header = gateway::DecodeReply(answer.reply);
    // A reply whose header cannot be decoded counts as answered.
    const bool refused = header && (header->header.error != 0 || header->header.id == ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE);
    ++(refused ? m_counters.commandsRefused : m_counters.commandsAnswered);
    Emit(gateway::FrameKind::Reply, answer.reply);
    if (answer.claimAgain)
        m_network->SetGatewayAddress(m_gateway.Settings().address);
    // The new port rate is checked against the rate the line last showed. SetLine is not called,
    // so no startup status follows.
    if (answer.newPortBaud != 0) {
        m_lineUsable = m_lineOpen && m_lineBaud == answer.newPortBaud;
        m_decoder.Reset();
    }
}

void Simulator::CountBusFrames(const N2KMsg_s& msg)
{
    m_busFrames += BusFramesOf(msg);
}

bool Simulator::Emit(gateway::FrameKind kind, std::span<const uint8_t> payload)
{
    if (!m_lineUsable)
        return false;
    // Silenced frames are counted but not written, and they use up no pending truncation or bad
    // checksum.
    if (Silent()) {
        ++m_counters.framesSilenced;
        return false;
    }
    const size_t start = m_output.size();
    gateway::AppendFrame(m_output, gateway::KindByte(kind), payload);
    ++m_counters.framesSent;
    if (kind == gateway::FrameKind::Reply)
        ++m_counters.repliesSent;
    // A truncation takes precedence over a bad checksum on the same frame; a frame of 20 encoded
    // bytes keeps its first 10.
    if (m_truncationsLeft > 0) {
        // Cut off inside the body: the next frame's flag ends it early.
        --m_truncationsLeft;
        m_output.resize(start + (m_output.size() - start) / 2);
    } else if (m_badChecksumsLeft > 0) {
        // One bit flipped inside the payload, past the kind and length.
        --m_badChecksumsLeft;
        // Scans from the frame's middle up to its next-to-last byte. It skips the frame's first
        // four bytes, flags, escapes and any byte after an escape, so the framing stays intact.
        for (size_t i = start + (m_output.size() - start) / 2; i + 1 < m_output.size(); ++i) {
            const uint8_t b = m_output[i];
            if (i <= start + 3 || b == gateway::kFlag || b == gateway::kEscape || m_output[i - 1] == gateway::kEscape)
                continue;
            const uint8_t flipped = b ^ 0x01;
            // Bit 0 is flipped unless that would produce a flag or an escape, in which case bit 4
            // is flipped. If no byte qualifies, the frame goes out unchanged but still uses up one
            // count.
            m_output[i] = flipped == gateway::kFlag || flipped == gateway::kEscape ? static_cast<uint8_t>(b ^ 0x10)
                                                                                    : flipped;
            break;
        }
    }
    return true;
}

void Simulator::EmitN2K(const N2KMsg_s& msg)
{
    // PGNs the gateway does not pass on are counted as filtered; CountBusFrames has already
    // counted them as bus traffic.
    if (!m_gateway.Receives(msg.pgn)) {
        ++m_counters.framesFiltered;
        return;
    }
    std::vector<uint8_t> payload;
    if (!gateway::EncodeN2K(msg, payload))
        return;
    if (Emit(gateway::FrameKind::N2KFromBus, payload))
        ++m_counters.n2kSent;
}

void Simulator::Advance(uint64_t now)
{
    m_now = std::max(m_now, now);
    std::vector<N2KMsg_s> bus;
    m_network->Advance(m_now, bus);
    for (const N2KMsg_s& msg : bus) {
        CountBusFrames(msg);
        EmitN2K(msg);
    }
    RunBurst(m_now);
    if (m_talker) {
        std::vector<std::pair<uint64_t, std::string>> sentences;
        m_talker->Advance(m_now, sentences);
        for (const auto& [time, text] : sentences) {
            std::vector<uint8_t> payload;
            if (!gateway::EncodeN183(static_cast<uint32_t>(time), text, payload))
                continue;
            if (Emit(gateway::FrameKind::N183FromLine, payload))
                ++m_counters.n183Sent;
        }
    }
    // Sends one status per interval passed, each with the load over that interval. For example,
    // 1000 frames over 1000 ms give 1000 × 140 × 100 × 1000 / (250000 × 1000) = 56 %, capped at
    // 100.
    while (m_now >= m_nextStatus) {
        const uint64_t elapsed = std::max<uint64_t>(m_nextStatus - m_busFramesSince, 1);
        const uint64_t load = m_busFrames * kBitsPerBusFrame * 100 * 1000 / (kBusBitsPerSecond * elapsed);
        m_busLoad = static_cast<uint8_t>(std::min<uint64_t>(load, 100));
        m_busFrames = 0;
        m_busFramesSince = m_nextStatus;
        Emit(gateway::FrameKind::Reply, m_gateway.SystemStatus(m_busLoad));
        m_nextStatus += kStatusIntervalMs;
        // When the clock is more than one interval behind, the schedule jumps ahead instead of
        // sending a status for each missed interval.
        if (m_nextStatus + kStatusIntervalMs < m_now)
            m_nextStatus = m_now + kStatusIntervalMs;
    }
}

void Simulator::RunBurst(uint64_t now)
{
    if (m_burstRate == 0 || m_burstMessages.empty())
        return;
    // Messages due are counted from the burst's start, so a late call catches up. For example, at
    // 1800 frames/s with 500 ms elapsed the target is 900, and message n is stamped start + n ×
    // 1000 / 1800 ms.
    const uint64_t until = std::min(now, m_burstUntil);
    const uint64_t target = until > m_burstStart ? (until - m_burstStart) * m_burstRate / 1000 : 0;
    for (; m_burstDone < target; ++m_burstDone) {
        // The sample messages are sent in turn, cycling through the list.
        N2KMsg_s msg = m_burstMessages[m_burstDone % m_burstMessages.size()];
        msg.timeStamp = static_cast<uint32_t>(m_burstStart + m_burstDone * 1000 / m_burstRate);
        ++m_counters.burstFrames;
        CountBusFrames(msg);
        EmitN2K(msg);
    }
    // The burst ends once the clock reaches its end, after the last messages due have been sent.
    if (now >= m_burstUntil)
        m_burstRate = 0;
}

std::vector<uint8_t> Simulator::TakeOutput()
{
    std::vector<uint8_t> out;
    // Swapping hands over the buffer and leaves m_output empty for the next frames.
    out.swap(m_output);
    return out;
}

const char* Simulator::ControlHelp()
{
    return "commands:\n"
           "  garbage [BYTES]          send random bytes (64)\n"
           "  badcrc [FRAMES]          the next frames carry a wrong checksum (10)\n"
           "  truncate [FRAMES]        the next frames are cut short (10)\n"
           "  silence [SECONDS]        send nothing and answer nothing (5)\n"
           "  conflict                 two devices claim the same address\n"
           "  burst RATE [SECONDS]     extra bus traffic: RATE frames/s, or full (1800) or 10x (18000) (10)\n"
           "  status                   what the gateway is doing\n"
           "  help                     this list\n";
}

std::string Simulator::Burst(std::string_view rateWord, std::string_view secondsWord, uint64_t now)
{
    uint64_t rate = 0;
    if (rateWord == "full")
        rate = kFullBusFramesPerSecond;
    else if (rateWord == "10x")
        rate = 10 * kFullBusFramesPerSecond;
    else if (!ParseNumber(rateWord, rate) || rate == 0 || rate > 100'000)
        return "burst: the rate is a number of frames per second up to 100000, full or 10x";
    uint64_t seconds = 10;
    if (!secondsWord.empty() && (!ParseNumber(secondsWord, seconds) || seconds == 0 || seconds > kMaxFaultSeconds))
        return "burst: the duration is a whole number of seconds up to 86400";
    if (!m_network || m_network->Devices().empty())
        return "burst: this gateway has no NMEA 2000 bus";
    std::vector<N2KMsg_s> bus;
    m_burstMessages.clear();
    // Takes one sample per stream whose PGN is in kBurstPgns, sent from the device's own address
    // and cut to at most eight data bytes, so each is a single bus frame.
    for (const SimDevice& device : m_network->Devices()) {
        for (const TrafficStream& stream : device.streams) {
            if (std::find(std::begin(kBurstPgns), std::end(kBurstPgns), stream.pgn) == std::end(kBurstPgns))
                continue;
            N2KComposer sample(stream.pgn);
            const std::vector<uint8_t> data = stream.Data(m_vessel, now, 0);
            N2KMsg_s msg = sample.Message(device.address);
            msg.length = static_cast<uint32_t>(std::min<size_t>(data.size(), 8));
            std::copy_n(data.begin(), msg.length, msg.data);
            m_burstMessages.push_back(msg);
        }
    }
    // A new burst replaces any running one and restarts its count from now.
    m_burstRate = static_cast<uint32_t>(rate);
    m_burstStart = now;
    m_burstUntil = now + seconds * 1000;
    m_burstDone = 0;
    return "burst of " + std::to_string(rate) + " frames/s for " + std::to_string(seconds) + " s";
}

std::string Simulator::Control(std::string_view line, uint64_t now)
{
    m_now = std::max(m_now, now);
    const auto words = Words(line);
    // A blank line is answered with an empty string.
    if (words.empty())
        return {};
    const std::string_view verb = words[0];
    bool ok = true;
    if (verb == "garbage") {
        const uint64_t count = NumberOr(words, 1, 64, ok);
        if (!ok || count > kMaxFaultCount)
            return "garbage: give a number of bytes up to 1000000";
        // The answer reports the count even when nothing is written because the line is down or
        // silenced.
        if (m_lineUsable && !Silent())
            for (uint64_t i = 0; i < count; ++i)
                m_output.push_back(static_cast<uint8_t>(m_random()));
        return std::to_string(count) + " garbage bytes";
    }
    if (verb == "badcrc") {
        const uint64_t frames = NumberOr(words, 1, 10, ok);
        if (!ok || frames > kMaxFaultCount)
            return "badcrc: give a number of frames up to 1000000";
        // The counter is set, not added to, so a new count replaces whatever is left.
        m_badChecksumsLeft = static_cast<uint32_t>(frames);
        return "the next " + std::to_string(frames) + " frames carry a wrong checksum";
    }
    if (verb == "truncate") {
        const uint64_t frames = NumberOr(words, 1, 10, ok);
        if (!ok || frames > kMaxFaultCount)
            return "truncate: give a number of frames up to 1000000";
        m_truncationsLeft = static_cast<uint32_t>(frames);
        return "the next " + std::to_string(frames) + " frames are cut short";
    }
    if (verb == "silence") {
        const uint64_t seconds = NumberOr(words, 1, 5, ok);
        if (!ok || seconds > kMaxFaultSeconds)
            return "silence: give a number of seconds up to 86400";
        // Measured from the latest time seen; a new silence replaces the old end time.
        m_silenceUntil = m_now + seconds * 1000;
        return "silent for " + std::to_string(seconds) + " s";
    }
    if (verb == "conflict")
        return m_network && !m_network->Devices().empty() ? m_network->StartConflict(m_now)
                                                          : "conflict: this gateway has no NMEA 2000 bus";
    if (verb == "burst")
        return words.size() < 2 ? "burst: give a rate" : Burst(words[1], words.size() > 2 ? words[2] : "", m_now);
    if (verb == "status") {
        std::ostringstream out;
        const GatewaySettings& s = m_gateway.Settings();
        out << "mode " << int(s.mode) << ", port " << s.portBaud << " bit/s, line "
            << (m_lineUsable ? "up" : m_lineOpen ? "at " + std::to_string(m_lineBaud) + " bit/s" : "closed")
            << ", sent " << m_counters.framesSent << " frames (" << m_counters.n2kSent << " NMEA 2000, "
            << m_counters.n183Sent << " NMEA 0183, " << m_counters.repliesSent << " replies), commands "
            << m_counters.commandsAnswered << " answered, " << m_counters.commandsRefused << " refused, bus load "
            << int(m_busLoad) << " %";
        return out.str();
    }
    if (verb == "help")
        return ControlHelp();
    return "unknown command \"" + std::string(verb) + "\"; try help";
}

}  // namespace sim
