// Reading what the simulated gateway sends, as the communications library would: frames decoded
// into replies, NMEA 2000 messages and NMEA 0183 sentences, with the decoder's fault counters.
#pragma once

#include "comms/core/frame_codec.h"
#include "comms/core/gateway_messages.h"
#include "tools/simulator/simulator.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim_test {

// One decoded reply: its header and a copy of its payload bytes.
struct Reply {
    gateway::ReplyHeader header;
    std::vector<uint8_t> payload;
};

// Collects everything decoded from the gateway's output, in arrival order, into the public vectors
// below.
class Received : public gateway::FrameSink {
public:
    // The decoder calls OnFrame on this object for each frame it completes.
    void Feed(std::span<const uint8_t> bytes) { m_decoder.Feed(bytes, *this); }

    // Frames that fail to decode, and kinds other than these three, are dropped.
    void OnFrame(uint8_t kind, std::span<const uint8_t> payload) override
    {
        if (kind == gateway::KindByte(gateway::FrameKind::Reply)) {
            const auto reply = gateway::DecodeReply(payload);
            if (reply)
                replies.push_back({reply->header, {reply->payload.begin(), reply->payload.end()}});
        } else if (kind == gateway::KindByte(gateway::FrameKind::N2KFromBus)) {
            N2KMsg_s msg{};
            if (gateway::DecodeN2K(payload, msg))
                n2k.push_back(msg);
        } else if (kind == gateway::KindByte(gateway::FrameKind::N183FromLine)) {
            N183Msg_s msg{};
            if (gateway::DecodeN183(payload, msg))
                n183.emplace_back(msg.text, msg.length);
        }
    }

    // Copies in arrival order; empty when none match.
    std::vector<Reply> RepliesWithId(uint16_t id) const
    {
        std::vector<Reply> out;
        for (const Reply& r : replies)
            if (r.header.id == id)
                out.push_back(r);
        return out;
    }
    std::vector<N2KMsg_s> MessagesOf(uint32_t pgn) const
    {
        std::vector<N2KMsg_s> out;
        for (const N2KMsg_s& m : n2k)
            if (m.pgn == pgn)
                out.push_back(m);
        return out;
    }
    // Leaves the decoder untouched, so its counters run on across a Clear.
    void Clear()
    {
        replies.clear();
        n2k.clear();
        n183.clear();
    }
    const gateway::FrameCounters& Counters() const { return m_decoder.Counters(); }

    std::vector<Reply> replies;
    std::vector<N2KMsg_s> n2k;
    std::vector<std::string> n183;

private:
    gateway::FrameDecoder m_decoder;
};

// An NMEA 2000 message as the program fills one: zero first, time 0, source 255 (the gateway's own).
inline N2KMsg_s ProgramMessage(uint32_t pgn, uint8_t priority, uint8_t destination, const std::vector<uint8_t>& data)
{
    N2KMsg_s msg{};
    msg.pgn = pgn;
    msg.priority = priority;
    msg.source = 255;
    msg.destination = destination;
    msg.length = static_cast<uint32_t>(data.size());
    std::copy(data.begin(), data.end(), msg.data);
    return msg;
}

// True when the sentence ends in "*hh" with the XOR of the characters between its start and the star.
inline bool ChecksumValid(const std::string& sentence)
{
    // The star must be followed by exactly two characters, and the sum starts at index 1, past the
    // leading character: "$A*41" passes since 'A' is 0x41.
    const size_t star = sentence.rfind('*');
    if (star == std::string::npos || star + 3 != sentence.size())
        return false;
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i)
        sum ^= static_cast<uint8_t>(sentence[i]);
    // The two characters are read as hexadecimal.
    return std::stoi(sentence.substr(star + 1), nullptr, 16) == sum;
}

// A simulator on a virtual clock with the program's port open at the gateway's rate.
class VirtualGateway {
public:
    // Opens the program's line at the simulator's own port rate at time 0, then collects anything
    // sent at once.
    explicit VirtualGateway(sim::SimulatorOptions options = {}) : simulator(std::move(options))
    {
        simulator.SetLine(true, simulator.PortBaud(), now);
        Collect();
    }

    // Moves the clock in steps of step ms, the last cut at end, collecting after each: Advance(25)
    // reaches the simulator at 10, 20 and 25 ms; ms 0 does nothing.
    void Advance(uint64_t ms, uint64_t step = 10)
    {
        const uint64_t end = now + ms;
        while (now < end) {
            now = std::min(end, now + step);
            simulator.Advance(now);
            Collect();
        }
    }
    void Send(gateway::Command code, std::vector<uint8_t> args = {}, uint8_t stream = 0)
    {
        SendFrame(gateway::FrameKind::Command, gateway::EncodeCommand(stream, code, args));
    }
    void SendN2K(uint32_t pgn, uint8_t destination, std::vector<uint8_t> data, uint8_t priority = 7)
    {
        std::vector<uint8_t> payload;
        gateway::EncodeN2K(ProgramMessage(pgn, priority, destination, data), payload);
        SendFrame(gateway::FrameKind::N2KToBus, payload);
    }
    void SendFrame(gateway::FrameKind kind, std::span<const uint8_t> payload)
    {
        // Delivered at the current time, then any immediate output is collected, so a reply can be
        // read without advancing.
        simulator.Receive(gateway::EncodeFrame(gateway::KindByte(kind), payload), now);
        Collect();
    }
    // The one reply of the last command.
    std::optional<Reply> LastReply() const
    {
        if (received.replies.empty())
            return std::nullopt;
        return received.replies.back();
    }
    void Collect()
    {
        // Takes the simulator's pending output and decodes it into received.
        const auto bytes = simulator.TakeOutput();
        received.Feed(bytes);
    }

    sim::Simulator simulator;
    // Virtual milliseconds since construction.
    uint64_t now = 0;
    Received received;
};

// Little-endian: U32(0x01020304) is {4, 3, 2, 1}.
inline std::vector<uint8_t> U32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Concatenates the parts in the order given.
inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace sim_test
