// A scripted gateway at the far end of a pseudo-terminal: the library opens the terminal as a
// numbered port (a COMn link in a temporary ports folder) and the test speaks the gateway protocol
// on the other side, sending what it likes and reading what the library sent.
#pragma once

#include "comms/core/frame_codec.h"
#include "comms/core/gateway_messages.h"
#include "tests/support/deadline.h"
#include "tests/support/temporary_folder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace testing_gateway {

using namespace std::chrono_literals;
using testing_support::kDeadline;
using testing_support::WaitFor;
using PortsFolder = testing_support::TemporaryPortsFolder;

struct Frame {
    uint8_t kind;
    std::vector<uint8_t> payload;
};

class PtyGateway {
public:
    // Creates the terminal pair and links it as port `port` in the folder.
    PtyGateway(const PortsFolder& folder, int port);
    ~PtyGateway();
    PtyGateway(const PtyGateway&) = delete;
    PtyGateway& operator=(const PtyGateway&) = delete;

    const std::string& DevicePath() const { return m_slavePath; }

    void SendBytes(std::span<const uint8_t> bytes);
    // Gives up, with part of the bytes sent, once stop is set.
    void SendBytes(std::span<const uint8_t> bytes, const std::atomic<bool>& stop);
    void SendFrame(gateway::FrameKind kind, std::span<const uint8_t> payload);
    void SendN2K(const N2KMsg_s& msg);
    void SendN183(uint32_t timeStamp, const std::string& text);
    void SendReply(const gateway::ReplyHeader& header, std::span<const uint8_t> payload = {});

    // The next frame the library sent, or nothing by the deadline.
    std::optional<Frame> NextFrame(std::chrono::milliseconds timeout = kDeadline);

    // The port goes away, as when a USB gateway is pulled out.
    void Vanish();

    // While it lives, every write of the library to the line fails, and what the gateway sends
    // still reaches it: the library's descriptor of the terminal is swapped for one that only
    // reads. End it before the library closes the port.
    class WritesRefused {
    public:
        explicit WritesRefused(const PtyGateway& gateway);
        ~WritesRefused();
        WritesRefused(const WritesRefused&) = delete;
        WritesRefused& operator=(const WritesRefused&) = delete;

    private:
        int m_library = -1;
        // The library's own descriptor, kept open so that the library's wait for the line to be
        // readable goes on as before, and put back at the end.
        int m_kept = -1;
    };

private:
    void Read();
    void StopReading();

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::string m_slavePath;
    std::thread m_reader;

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Frame> m_frames;
};

}  // namespace testing_gateway
