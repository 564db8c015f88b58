// One open serial port of a handle and the I/O thread that serves it. Reading, deframing and the
// callbacks all run on that thread; writes from any thread are queued and sent by it. The thread
// wakes only for the line, for writes and for a log flush that is due, so that it sleeps while the
// line is quiet and ends once the read has stopped with the line and nothing is left to write. A
// failed write loses the line for writing only: the read, and the log's flushes, go on.
#pragma once

#include "comms/core/frame_codec.h"
#include "zcomms_api.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/serial_port.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace zcomms {

class Connection;

// True for the baud rates the library opens a line at.
bool IsSupportedBaud(int baud);

class PortSession {
public:
    // Opens the device exclusively, raw, 8N1 without flow control, at the baud rate. Returns 0, or
    // -1176 (no such device, or not a serial line: a pseudo-terminal's master side is none), -1175
    // (in use, by this process or another), -1188 (the user has no right to open the device),
    // -1179 (the line cannot be set up).
    static int Open(const std::string& path, int baud, std::unique_ptr<PortSession>& out);
    ~PortSession();

    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    // Starts the I/O thread, which keeps the connection alive until it ends and reads once the
    // connection has installed the session. -1195 when it cannot.
    int Start(std::shared_ptr<Connection> owner);
    // From any thread: the I/O thread finishes the handler it is in and ends. Deliveries already
    // check `stopping`, which the connection sets under its lock first.
    void Stop();
    // Waits for the I/O thread to end; not on that thread.
    void Join();
    // Closes the device at once, so that it may be opened again before the session is joined. Only
    // on the I/O thread itself, where no operation on it can be running.
    void ReleasePort();
    bool OnIoThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Queues bytes for the line. 0, or -1170 when too much is already waiting.
    int Write(std::span<const uint8_t> bytes);
    // From any thread: the I/O thread has the connection write out its log
    // (Connection::OnLogFlushDue) half of the log's sync interval from now, unless a flush is due
    // already. Nothing once the read has stopped: the connection wrote the log out then, and the
    // thread ends.
    void ScheduleLogFlush();

    const std::string& Path() const { return m_path; }
    int Baud() const { return m_baud; }
    uint64_t MillisecondsOpen() const;

    // Guarded by the connection's lock.
    bool installed = false;  // the open that started it holds the handle with it
    bool stopping = false;
    ZCommsStatistics_s counters{};  // this session's share of the handle's counters
    // Set once the line has failed (read or write); nothing more is written, and after a failed
    // read nothing more is read.
    std::atomic<bool> lost{false};

    // Touched only by the I/O thread.
    gateway::FrameDecoder decoder;
    gateway::FrameCounters reportedCounters;
    bool n2kQueued = false;   // since the receive callback was last called
    bool n183Queued = false;

private:
    PortSession(std::string path, int baud);

    void StartRead();
    void ArmLogFlush();
    void WriteNext();

    std::string m_path;
    int m_baud;
    std::chrono::steady_clock::time_point m_opened;
    boost::asio::io_context m_io;
    boost::asio::serial_port m_port;
    boost::asio::steady_timer m_logFlush;  // only on the I/O thread
    std::atomic<bool> m_logFlushDue{false};
    std::atomic<bool> m_readEnded{false};
    std::thread m_thread;
    Connection* m_owner = nullptr;  // kept alive by the I/O thread while it runs
    std::array<uint8_t, 4096> m_readBuffer;

    std::mutex m_txMutex;
    std::vector<uint8_t> m_txPending;
    std::vector<uint8_t> m_txInFlight;
    bool m_writing = false;
};

// Sessions ended from their own I/O thread (a close from inside a callback) cannot be joined
// there; they wait here until a call on another thread joins them.
void AdoptEndedSession(std::unique_ptr<PortSession> session);
void JoinEndedSessions();

}  // namespace zcomms
