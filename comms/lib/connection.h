// One handle of the library: its port, receive queues, latest reply records, callbacks and log.
// The program's thread calls in to open, close, send and register; the I/O thread of the open port
// delivers. Everything shared is guarded by one lock, which is never held while a callback runs.
#pragma once

#include "comms/core/gateway_messages.h"
#include "comms/lib/port_session.h"
#include "comms/core/record_builder.h"
#include "comms/core/rx_load.h"
#include "comms/lib/traffic_log.h"
#include "zcomms_api.h"

#include <boost/circular_buffer.hpp>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace zcomms {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection();
    ~Connection();

    // Several threads may open and close at once: the open that finishes last holds the handle,
    // and a session it replaces is ended as a close ends it.
    int Open(int port, int baud);
    // 0 also when no port is open. A barrier for the callbacks of this handle.
    int Close();
    // Closes, stops the log and clears every callback; the handle is gone afterwards, and an open
    // racing it, or after it, gives -1197 and keeps no port. With tellLogFailure, a log failure
    // the log's last line met is told first, as a stop tells it; without it (the handle's owner
    // may be gone: the library unloading, the handle's last reference let go) it is not.
    void Shutdown(bool tellLogFailure);

    int SetN2KCallback(ZCommsRxCallback callback, void* context);
    int SetN183Callback(ZCommsRxCallback callback, void* context);
    int SetDecodeCallback(unsigned id, ZCommsDecodeCallback callback, void* context);

    int ReadN2K(N2KMsg_s* out);
    int ReadN183(N183Msg_s* out);
    int N2KPending(int* pending);
    int N183Pending(int* pending);
    // Copies the latest record of the id; a size other than the id's record size gives -1156.
    int ReadRecord(unsigned id, void* out, size_t size);
    int ReadTag(unsigned id, sDecodeTag* out);
    int ReadArray(unsigned id, sDecodeArray_u8* out, int maxBytes);

    int SelectStream(int stream);
    int SendCommand(gateway::Command code, std::span<const uint8_t> args = {});
    int WriteN2K(const N2KMsg_s* msg);
    int WriteN183(const N183Msg_s* msg);

    int RxLoad(int* load);
    int EnableLog(const char* name, int flags);
    int SetLogFailureCallback(ZCommsLogFailureCallback callback, void* context);
    int LogState(ZCommsLogState_s* out);
    int Statistics(ZCommsStatistics_s* out);

    // From the I/O thread, before it reads: waits until the open that started the session has
    // installed it on the handle. False when the session is stopped instead.
    bool AwaitInstalled(const PortSession& session);
    // From the I/O thread. OnBytes returns false once the session is stopping.
    bool OnBytes(PortSession& session, std::span<const uint8_t> bytes);
    void OnLineLost(PortSession& session, const std::string& reason);
    // From the I/O thread, when the log woke it for lines not yet written out: they reach the file.
    void OnLogFlushDue(PortSession& session);
    void OnWriteFailed(PortSession& session, const std::string& reason);

private:
    // One receive stream: its bounded queue and its callback.
    template <class Msg>
    struct RxQueue {
        RxQueue(size_t capacity, const char* streamName) : messages(capacity), name(streamName) {}
        boost::circular_buffer<Msg> messages;
        bool overflowing = false;  // since the last read; the log notes each start of an overflow
        ZCommsRxCallback callback = nullptr;
        void* context = nullptr;
        const char* name;
    };
    struct DecodeSlot {
        ZCommsDecodeCallback callback = nullptr;
        void* context = nullptr;
        bool stored = false;
        gateway::DecodedRecord record;
    };

    class Delivery;

    using Counter = uint64_t ZCommsStatistics_s::*;
    // With the lock held: counts for the handle and for the session.
    void Count(PortSession& session, Counter counter, uint64_t n = 1);

    void OnFrame(PortSession& session, uint8_t kind, std::span<const uint8_t> payload);
    void OnFrameError(gateway::FrameError error);
    void Malformed(PortSession& session, uint8_t kind, std::span<const uint8_t> payload);
    template <class Msg>
    void Enqueue(PortSession& session, RxQueue<Msg>& queue, const Msg& msg, Counter overflow);
    template <class Msg>
    int Read(RxQueue<Msg>& queue, Msg* out);
    template <class Msg>
    int Pending(const RxQueue<Msg>& queue, int* pending);

    int SendFrame(gateway::FrameKind kind, std::span<const uint8_t> payload);
    void FoldDecoderCounters(PortSession& session);
    // Close, writing the port's counters to the traffic log only when logCounters is set. The
    // counters of the port closed, nothing when none was open.
    std::optional<ZCommsStatistics_s> CloseSession(bool logCounters);
    // The two halves of a close. With the lock held: takes the open session off the handle (null
    // when none is open), stops it and drops the messages queued. Without the lock: ends the taken
    // session and, when logCounters is set, writes its counters to the traffic log; returns them.
    std::unique_ptr<PortSession> TakeSession();
    ZCommsStatistics_s EndTakenSession(std::unique_ptr<PortSession> session, bool logCounters);
    // The session's counters, read once its I/O thread can count no more.
    ZCommsStatistics_s EndSession(std::unique_ptr<PortSession> session);
    std::string StateText() const;

    // Callback delivery from the I/O thread, one callback of the handle at a time, even across a
    // reopen from inside a callback. AwaitTurn returns false, and nothing may be called, when the
    // session is stopping. The callback to call, and whether its queue holds anything, are read only
    // once the turn has come: a clear or a read may have happened while it waited. End must follow
    // every Begin.
    bool AwaitTurn(std::unique_lock<std::mutex>& lock, const PortSession& session);
    void BeginCallback();
    void EndCallback();
    // With the lock held: waits until a callback running on another thread has returned.
    void WaitForCallback(std::unique_lock<std::mutex>& lock);
    template <class Msg>
    int SetRxCallback(RxQueue<Msg>& queue, ZCommsRxCallback callback, void* context);

    // Calls the log-failure callback when a failed write has ended the log since. Without a lock
    // held: on the I/O thread of the session given, or at the end of a call that may have written
    // to the log. Inside a callback of this handle it leaves the telling to the I/O thread, once
    // the callback has returned.
    void TellLogFailure(const PortSession* session = nullptr);

    void NotifyPendingRx(PortSession& session);
    template <class Msg>
    void NotifyRx(PortSession& session, RxQueue<Msg>& queue);
    void NotifyReply(PortSession& session, unsigned id);

    mutable std::mutex m_mutex;
    std::condition_variable m_callbackDone;
    std::condition_variable m_installed;
    bool m_inCallback = false;
    std::thread::id m_callbackThread;
    uint64_t m_callbacksDone = 0;

    std::unique_ptr<PortSession> m_session;
    bool m_gone = false;  // shut down: an open still under way must not install its session
    int m_port = 0;
    int m_stream = STREAM_N2K;

    RxQueue<N2KMsg_s> m_n2k{ZCOMMS_N2K_QUEUE_CAPACITY, "NMEA 2000"};
    RxQueue<N183Msg_s> m_n183{ZCOMMS_N183_QUEUE_CAPACITY, "NMEA 0183"};
    std::array<DecodeSlot, gateway::kReplyKinds> m_replies;
    ZCommsLogFailureCallback m_logFailureCallback = nullptr;
    void* m_logFailureContext = nullptr;

    gateway::RxLoadMeter m_load;
    ZCommsStatistics_s m_stats{};
    TrafficLog m_log;
};

}  // namespace zcomms
