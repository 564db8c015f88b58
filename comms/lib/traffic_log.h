// The connection log: a readable record of the traffic of one handle, written on request to a
// file of the caller's choosing plus ".log", or, when a file of that name is there, plus "_2.log",
// "_3.log" and so on: no file is ever replaced. Lines end in CRLF. Safe to use from both threads.
//
// A write that fails (a full disk, an I/O error, the file removed) ends the log at once: the file is
// cut back to the end of the last whole line the disk took, so that it never ends inside a line,
// and closed; nothing more is written, and the failure is kept for State and noticed once
// (TakeFailureNotice) for the owner to tell. What is written reaches the file within a second,
// whether more lines come or not (SyncWritten, from the open port's I/O thread, which the log wakes
// when a line is left to write), and at every port close, so a failure shows soon after it happens.
#pragma once

#include "zcomms_api.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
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
    // What is written reaches the file within this.
    static constexpr std::chrono::milliseconds kSyncInterval{1000};
    // Lines are handed to the file once this many bytes of them wait, or at a sync.
    static constexpr std::size_t kBufferSize = 4096;

    ~TrafficLog();

    // Starts a new log (ending any running one). 0, -1149 (null name), -1148 (name too long),
    // -1147 (the file cannot be created, or every numbered name is taken) or -1150 (its first
    // lines cannot be written; the file is removed again). A failure is kept for State, without
    // a notice: the caller has its result.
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
    // Writes out to the file what was written since it last was, if anything, so that the last
    // lines before a quiet spell reach the file; a failure to write them ends the log, as at any
    // other write.
    void SyncWritten();
    // Called, with the log's lock held, each time a line goes into a log that had nothing left to
    // write out: the owner has SyncWritten called within half of kSyncInterval. It must take no
    // lock held by anyone writing to the log. Empty, nobody is woken: lines then reach the file
    // with the next line a second after the last write-out, or at a port close or a stop.
    void SetWakeForUnwritten(std::function<void()> wake);

    // True once for each log that a failed write ended, on whichever thread asks first.
    bool TakeFailureNotice() { return m_failureNotice.exchange(false); }
    bool FailureNoticePending() const { return m_failureNotice.load(std::memory_order_relaxed); }
    // Puts the notice back, for a caller that cannot tell it now.
    void KeepFailureNotice() { m_failureNotice = true; }
    void State(ZCommsLogState_s& out);

private:
    using Clock = std::chrono::steady_clock;

    // With the lock held.
    void WriteLine(const char* tag, std::string_view text);
    // Adds a whole line, given in parts, to what waits for the file, handing it all over once the
    // buffer is full; false, the log ended, when that write fails.
    bool Put(std::initializer_list<std::string_view> line);
    // Hands every waiting line to the file. A write the disk takes only in part is cut back to the
    // end of the last whole line it took, and the log ends; false then.
    bool WriteOut();
    // Writes out and makes sure the file is still there; false, the log ended, when not.
    bool Sync();
    // The write just made failed with the error: the log ends, the failure is kept and noticed.
    void Fail(int error);
    // Keeps a failure of the file at path for State.
    void KeepFailure(int code, const std::string& path, int error);

    std::mutex m_mutex;
    int m_file = -1;
    std::string m_path;
    uint64_t m_fileSize = 0;  // all of it whole lines
    std::string m_buffer;     // whole lines not yet handed to the file
    std::atomic<int> m_flags{0};
    Clock::time_point m_started;
    Clock::time_point m_synced;
    bool m_unsynced = false;  // lines written since the last sync
    std::function<void()> m_wakeForUnwritten;

    int m_failure = 0;
    int m_osError = 0;
    std::string m_failedPath;
    std::string m_reason;
    std::atomic<bool> m_failureNotice{false};
};

}  // namespace zcomms
