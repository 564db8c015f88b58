// The connection log: a readable record of the traffic of one handle, written on request to a
// file of the caller's choosing plus ".log", or, when a file of that name is there, plus "_2.log",
// "_3.log" and so on: no file is ever replaced. Lines end in CRLF. Safe to use from both threads.
#pragma once

#include "zcomms_api.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace zcomms {

class TrafficLog {
public:
    static constexpr const char* kExtension = ".log";
    // The names tried for one log are numbered below this.
    static constexpr int kMaxNameCounter = 1000;

    ~TrafficLog();

    // Starts a new log (ending any running one). 0, -1149 (null name), -1148 (name too long) or
    // -1147 (the file cannot be created, or every numbered name is taken).
    int Start(const char* name, int flags, const std::string& state);
    // Ends the log with the counters of the open port since it opened; null when no port is open.
    void Stop(const ZCommsStatistics_s* portCounters);
    // The port closed while the log runs: its counters since it opened, and everything written
    // reaches the file, so a closed port's traffic is on disk even if the process ends before the
    // log does. The log keeps running for the next opening of the port.
    void PortClosed(const ZCommsStatistics_s& portCounters);

    bool Logs(int direction) const { return (m_flags.load(std::memory_order_relaxed) & direction) != 0; }
    bool Active() const { return m_flags.load(std::memory_order_relaxed) != 0; }

    // direction: ZCOMMS_LOG_RECEIVED or ZCOMMS_LOG_SENT.
    void Frame(int direction, uint8_t kind, std::span<const uint8_t> payload);
    void Note(std::string_view text);
    // A frame that was dropped or not understood, described after what; described only when a log runs.
    void NoteFrame(std::string_view what, uint8_t kind, std::span<const uint8_t> payload);

private:
    void WriteLine(const char* tag, std::string_view text);

    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::atomic<int> m_flags{0};
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace zcomms
