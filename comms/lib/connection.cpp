/*
 * Implements one library handle: it opens a serial port as a PortSession whose I/O thread feeds
 * received bytes through the frame decoder back into the handle, which queues NMEA 2000 and NMEA
 * 0183 messages, keeps the newest record of each reply id, counts traffic and calls the program's
 * callbacks. Queues, reply slots, counters, callback pointers and the current session are guarded
 * by m_mutex, and callbacks run with it released, one at a time per handle, tracked by
 * m_inCallback and m_callbackDone. A close takes the session out under the lock and marks it
 * stopping, so its thread drops further work. It then joins the thread, or, when the close runs on
 * that thread, keeps the session to be joined later. Sends encode a frame and write and log it
 * through the current session under the lock. The handle must be owned by a shared_ptr, since Open
 * passes shared_from_this() to the session.
 */
#include "comms/lib/connection.h"

#include "platform/port_map.h"
#include "zcomms_errors.h"

#include <cstring>

namespace zcomms {

// Hands the decoder's frames of one session to the connection.
class Connection::Delivery final : public gateway::FrameSink {
public:
    // Built on the stack for a single Feed or Finish call and holding only references, so the
    // connection and session must outlive that call.
    Delivery(Connection& c, PortSession& s) : m_connection(c), m_session(s) {}
    void OnFrame(uint8_t kind, std::span<const uint8_t> payload) override
    {
        m_connection.OnFrame(m_session, kind, payload);
    }
    void OnFrameError(gateway::FrameError error) override { m_connection.OnFrameError(error); }

private:
    Connection& m_connection;
    PortSession& m_session;
};

namespace {

// Any exception a program callback throws is swallowed and counted in callbackFaults under the
// mutex, so it never unwinds into the I/O thread and the EndCallback that follows always runs.
template <class Fn, class... Args>
void Invoke(uint64_t& faults, std::mutex& mutex, Fn fn, Args... args)
{
    try {
        fn(args...);
    } catch (...) {
        std::lock_guard lock(mutex);
        ++faults;
    }
}

const char* ErrorText(gateway::FrameError error)
{
    switch (error) {
    case gateway::FrameError::BadChecksum: return "DROP frame with a bad checksum";
    case gateway::FrameError::Truncated: return "DROP truncated frame";
    case gateway::FrameError::Oversized: return "DROP oversized frame";
    case gateway::FrameError::BadEscape: return "DROP frame with a bad escape";
    }
    // Reached only for a value outside the four named errors.
    return "DROP frame";
}

}  // namespace

Connection::Connection() = default;

// Shutdown(false) does not tell a pending log failure, so the program's failure callback is never
// called from the destructor.
Connection::~Connection()
{
    Shutdown(false);
}

// ---- Port ----

int Connection::Open(int port, int baud)
{
    // Sessions closed from inside their own callbacks wait in the ended list until a call like
    // this one joins them.
    JoinEndedSessions();
    {
        std::lock_guard lock(m_mutex);
        if (m_gone)
            return ERR_COMMS_INVALID_HANDLE;
    }
    if (port < platform::kFirstPortNumber || port > platform::kLastPortNumber)
        return ERR_COMMS_PORT_OUT_OF_RANGE;
    if (!IsSupportedBaud(baud))
        return ERR_COMMS_BAUD_INVALID;
    // The current port is closed, with its counters logged, before the new one is tried, so an
    // Open that fails after this point leaves the handle with no port at all.
    Close();
    const std::string path = platform::PortDevicePath(port);
    if (path.empty())
        return ERR_COMMS_PORT_NOT_EXIST;
    std::unique_ptr<PortSession> session;
    // Codes from the session's own open, such as the three port-open codes, go back to the caller
    // unchanged.
    if (const int r = PortSession::Open(path, baud, session))
        return r;
    // Until it is installed below, the session reads nothing, so nothing of the handle changes
    // before this open is sure to hold it: a session another thread's open installed meanwhile
    // keeps its queues and replies should this one fail.
    if (const int r = session->Start(shared_from_this()))
        return r;
    std::unique_lock lock(m_mutex);
    if (m_gone) {
        // Destroyed while the port was being opened: the session must not outlive the handle.
        session->stopping = true;
        m_installed.notify_all();
        lock.unlock();
        EndSession(std::move(session));
        return ERR_COMMS_INVALID_HANDLE;
    }
    // Another open of this handle, on another thread, finished while this one was under way. The
    // later open holds the handle; the earlier one's session ends as a close ends it, and what it
    // queued goes with it. This session has queued nothing yet.
    std::unique_ptr<PortSession> replaced = TakeSession();
    // Overflow flags and stored replies are reset so that neither a warning nor a record from the
    // earlier port carries over; ReadRecord reports MESSAGE_UNINITIALISED until this port's first
    // reply of that id.
    m_n2k.overflowing = m_n183.overflowing = false;
    for (auto& slot : m_replies)
        slot.stored = false;
    m_load.Reset();
    m_port = port;
    m_session = std::move(session);
    m_session->installed = true;
    // Wakes this session's thread in AwaitInstalled, which may then start reading.
    m_installed.notify_all();
    // When lines wait unwritten the log asks the session to schedule a flush, which arrives as
    // OnLogFlushDue on the I/O thread; the raw pointer stays valid because TakeSession clears this
    // wake before the session leaves m_session.
    m_log.SetWakeForUnwritten([session = m_session.get()] { session->ScheduleLogFlush(); });
    m_log.Note(StateText() + " opened");
    lock.unlock();
    // Ended outside the lock: joining its thread while holding m_mutex could wait forever on a
    // thread that is itself waiting for m_mutex.
    if (replaced)
        EndTakenSession(std::move(replaced), true);
    TellLogFailure();
    return 0;
}

int Connection::Close()
{
    // Always 0, also when no port was open.
    CloseSession(true);
    TellLogFailure();
    return 0;
}

// Returns the ended session's counters, or nothing when no port was open; logCounters decides
// whether the log gets a port-closed line with them.
std::optional<ZCommsStatistics_s> Connection::CloseSession(bool logCounters)
{
    std::unique_ptr<PortSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = TakeSession();
    }
    if (!session)
        return std::nullopt;
    return EndTakenSession(std::move(session), logCounters);
}

// Caller holds m_mutex; returns null when no session is installed.
std::unique_ptr<PortSession> Connection::TakeSession()
{
    if (!m_session)
        return nullptr;
    // The close writes out what the log holds; the session is not woken for it.
    m_log.SetWakeForUnwritten(nullptr);
    m_log.Note(StateText() + " closed");
    std::unique_ptr<PortSession> session = std::move(m_session);
    // Every I/O-thread entry point checks this flag, so from here on that session's frames are
    // neither queued nor stored; the notify releases any of its callbacks waiting in AwaitTurn.
    session->stopping = true;
    m_callbackDone.notify_all();
    m_port = 0;
    // Messages of the closed port are dropped so the next port's reads start empty.
    m_n2k.messages.clear();
    m_n183.messages.clear();
    return session;
}

ZCommsStatistics_s Connection::EndTakenSession(std::unique_ptr<PortSession> session, bool logCounters)
{
    const ZCommsStatistics_s counters = EndSession(std::move(session));
    if (logCounters)
        m_log.PortClosed(counters);
    return counters;
}

ZCommsStatistics_s Connection::EndSession(std::unique_ptr<PortSession> session)
{
    session->Stop();
    ZCommsStatistics_s counters;
    if (session->OnIoThread()) {
        // Closed from inside one of its own callbacks: the thread cannot join itself, and ends
        // once the callback has returned.
        session->ReleasePort();
        {
            std::lock_guard lock(m_mutex);
            // The thread may still be running its callback and counting, so the counters are
            // copied under the mutex; in the other branch the join means nothing else writes them.
            counters = session->counters;
        }
        // Kept until a later JoinEndedSessions can join its thread.
        AdoptEndedSession(std::move(session));
    } else {
        session->Join();
        counters = session->counters;
        session.reset();
    }
    JoinEndedSessions();
    return counters;
}

void Connection::Shutdown(bool tellLogFailure)
{
    {
        std::lock_guard lock(m_mutex);
        // From here every Open fails with INVALID_HANDLE, and an Open already under way ends its
        // own session.
        m_gone = true;
    }
    // The log's stop line gives the port's counters once.
    const std::optional<ZCommsStatistics_s> counters = CloseSession(false);
    m_log.Stop(counters ? &*counters : nullptr);
    // Before the failure callback is cleared: a last line the disk refused is told like any other.
    if (tellLogFailure)
        TellLogFailure();
    {
        // Clearing every callback and then waiting for one still running on another thread means
        // no program callback runs after Shutdown returns, unless Shutdown itself was called from
        // inside a callback.
        std::unique_lock lock(m_mutex);
        m_n2k.callback = m_n183.callback = nullptr;
        m_n2k.context = m_n183.context = nullptr;
        m_logFailureCallback = nullptr;
        m_logFailureContext = nullptr;
        for (auto& slot : m_replies) {
            slot.callback = nullptr;
            slot.context = nullptr;
        }
        WaitForCallback(lock);
    }
}

// Caller holds m_mutex. Port 3 opened at baud b gives "port COM3 (<its path>) at b baud".
std::string Connection::StateText() const
{
    if (!m_session)
        return "no port open";
    return "port COM" + std::to_string(m_port) + " (" + m_session->Path() + ") at " +
           std::to_string(m_session->Baud()) + " baud";
}

// Called by the session's thread before it reads: true once Open installed it, false when that
// open abandoned it or it was closed.
bool Connection::AwaitInstalled(const PortSession& session)
{
    std::unique_lock lock(m_mutex);
    m_installed.wait(lock, [&] { return session.installed || session.stopping; });
    return !session.stopping;
}

// ---- Callbacks ----

bool Connection::AwaitTurn(std::unique_lock<std::mutex>& lock, const PortSession& session)
{
    // A session opened from inside a callback waits for that callback to return, so that the
    // callbacks of a handle never overlap, and gives up when it is closed meanwhile.
    m_callbackDone.wait(lock, [&] { return session.stopping || !m_inCallback; });
    return !session.stopping;
}

// Caller holds m_mutex; the thread id lets WaitForCallback and TellLogFailure recognise a call
// from inside the running callback.
void Connection::BeginCallback()
{
    m_inCallback = true;
    m_callbackThread = std::this_thread::get_id();
}

void Connection::EndCallback()
{
    std::lock_guard lock(m_mutex);
    m_inCallback = false;
    // A generation count lets WaitForCallback stop waiting even if another callback starts at
    // once.
    ++m_callbacksDone;
    m_callbackDone.notify_all();
}

// Caller holds the lock. Called from inside the running callback it returns at once, since it
// would otherwise wait for itself forever. With m_callbacksDone at 7 the wait ends when it reaches
// 8, even if m_inCallback is already true again for a new callback.
void Connection::WaitForCallback(std::unique_lock<std::mutex>& lock)
{
    if (!m_inCallback || m_callbackThread == std::this_thread::get_id())
        return;
    const uint64_t running = m_callbacksDone;
    m_callbackDone.wait(lock, [&] { return !m_inCallback || m_callbacksDone != running; });
}

template <class Msg>
int Connection::SetRxCallback(RxQueue<Msg>& queue, ZCommsRxCallback callback, void* context)
{
    std::unique_lock lock(m_mutex);
    queue.callback = callback;
    // The context is kept only with a callback; clearing waits so that, on return, the old
    // callback is not running on another thread and is never called again.
    queue.context = callback ? context : nullptr;
    if (!callback)
        WaitForCallback(lock);
    return 0;
}

int Connection::SetN2KCallback(ZCommsRxCallback callback, void* context)
{
    return SetRxCallback(m_n2k, callback, context);
}

int Connection::SetN183Callback(ZCommsRxCallback callback, void* context)
{
    return SetRxCallback(m_n183, callback, context);
}

int Connection::SetDecodeCallback(unsigned id, ZCommsDecodeCallback callback, void* context)
{
    // Only ids with a reply definition have a slot; others are refused before the lock is taken.
    const int index = gateway::ReplyIndex(id);
    if (index < 0)
        return ERR_COMMS_DECODE_NO_DEFINITION;
    std::unique_lock lock(m_mutex);
    auto& slot = m_replies[static_cast<size_t>(index)];
    slot.callback = callback;
    slot.context = callback ? context : nullptr;
    if (!callback)
        WaitForCallback(lock);
    return 0;
}

int Connection::SetLogFailureCallback(ZCommsLogFailureCallback callback, void* context)
{
    std::unique_lock lock(m_mutex);
    m_logFailureCallback = callback;
    m_logFailureContext = callback ? context : nullptr;
    if (!callback)
        WaitForCallback(lock);
    return 0;
}

// session is null when called from a program thread; an I/O thread passes its own session.
void Connection::TellLogFailure(const PortSession* session)
{
    // Checked before taking m_mutex, so the common case with nothing to tell costs no lock.
    if (!m_log.FailureNoticePending())
        return;
    std::unique_lock lock(m_mutex);
    // From inside a callback on this thread the notice stays pending for a later call, as
    // callbacks of a handle never nest.
    if (m_inCallback && m_callbackThread == std::this_thread::get_id())
        return;
    // An I/O thread whose session is being closed does not wait: the close may be waiting for it.
    const auto stopping = [&] { return session && session->stopping; };
    m_callbackDone.wait(lock, [&] { return !m_inCallback || stopping(); });
    // The notice is taken before the callback is checked, so with no failure callback set it is
    // consumed and dropped; it is also gone when another thread took it while this one waited.
    if (m_inCallback || !m_log.TakeFailureNotice() || !m_logFailureCallback)
        return;
    const ZCommsLogFailureCallback callback = m_logFailureCallback;
    void* const context = m_logFailureContext;
    BeginCallback();
    lock.unlock();
    Invoke(m_stats.callbackFaults, m_mutex, callback, context, static_cast<int>(ERR_COMMS_LOG_FILE_ERROR));
    EndCallback();
}

template <class Msg>
void Connection::NotifyRx(PortSession& session, RxQueue<Msg>& queue)
{
    std::unique_lock lock(m_mutex);
    // Gives up when the session closed meanwhile, and skips when no callback is set or reads
    // during an earlier callback already emptied the queue.
    if (!AwaitTurn(lock, session) || !queue.callback || queue.messages.empty())
        return;
    const ZCommsRxCallback callback = queue.callback;
    void* const context = queue.context;
    BeginCallback();
    lock.unlock();
    Invoke(m_stats.callbackFaults, m_mutex, callback, context);
    EndCallback();
}

void Connection::NotifyPendingRx(PortSession& session)
{
    // OnFrame sets these flags while Feed runs; clearing them before notifying gives at most one
    // callback per queue until OnFrame queues again, however many messages arrived.
    if (session.n2kQueued) {
        session.n2kQueued = false;
        NotifyRx(session, m_n2k);
    }
    if (session.n183Queued) {
        session.n183Queued = false;
        NotifyRx(session, m_n183);
    }
}

void Connection::NotifyReply(PortSession& session, unsigned id)
{
    std::unique_lock lock(m_mutex);
    const auto& slot = m_replies[static_cast<size_t>(gateway::ReplyIndex(id))];
    if (!AwaitTurn(lock, session) || !slot.callback)
        return;
    const ZCommsDecodeCallback callback = slot.callback;
    void* const context = slot.context;
    BeginCallback();
    lock.unlock();
    // A decode callback receives the reply id and 0.
    Invoke(m_stats.callbackFaults, m_mutex, callback, context, id, 0);
    EndCallback();
}

// ---- Receiving (I/O thread) ----

bool Connection::OnBytes(PortSession& session, std::span<const uint8_t> bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // A stopping session's bytes are neither counted nor decoded.
        if (session.stopping)
            return false;
        Count(session, &ZCommsStatistics_s::bytesReceived, bytes.size());
        // The load meter gets the byte count against the session's clock; RxLoad turns it into a
        // figure against the baud.
        m_load.Add(session.MillisecondsOpen(), bytes.size());
    }
    Delivery delivery(*this, session);
    // Feed reaches OnFrame and OnFrameError through delivery for each frame or framing error it
    // finds.
    session.decoder.Feed(bytes, delivery);
    FoldDecoderCounters(session);
    NotifyPendingRx(session);
    TellLogFailure(&session);
    std::lock_guard lock(m_mutex);
    // Checked again, since a callback above may have closed the port.
    return !session.stopping;
}

void Connection::FoldDecoderCounters(PortSession& session)
{
    // The decoder's counters are cumulative, so only the growth since the last fold is added: 14
    // frames now against 10 reported adds 4 to framesReceived and records 14.
    const gateway::FrameCounters& now = session.decoder.Counters();
    gateway::FrameCounters& was = session.reportedCounters;
    std::lock_guard lock(m_mutex);
    Count(session, &ZCommsStatistics_s::framesReceived, now.frames - was.frames);
    Count(session, &ZCommsStatistics_s::garbageBytes, now.garbageBytes - was.garbageBytes);
    Count(session, &ZCommsStatistics_s::badChecksum, now.badChecksum - was.badChecksum);
    Count(session, &ZCommsStatistics_s::truncated, now.truncated - was.truncated);
    Count(session, &ZCommsStatistics_s::oversized, now.oversized - was.oversized);
    Count(session, &ZCommsStatistics_s::badEscape, now.badEscape - was.badEscape);
    was = now;
}

// Caller holds m_mutex. m_stats adds up every session of the handle and is what Statistics
// returns; session.counters covers one port and goes into the port-closed and stop lines.
void Connection::Count(PortSession& session, Counter counter, uint64_t n)
{
    m_stats.*counter += n;
    session.counters.*counter += n;
}

void Connection::OnFrameError(gateway::FrameError error)
{
    // Only logged; the error's count reaches the statistics through FoldDecoderCounters.
    m_log.Note(ErrorText(error));
}

void Connection::Malformed(PortSession& session, uint8_t kind, std::span<const uint8_t> payload)
{
    {
        std::lock_guard lock(m_mutex);
        Count(session, &ZCommsStatistics_s::malformed);
    }
    m_log.NoteFrame("DROP", kind, payload);
}

template <class Msg>
void Connection::Enqueue(PortSession& session, RxQueue<Msg>& queue, const Msg& msg, Counter overflow)
{
    std::lock_guard lock(m_mutex);
    // Frames of a stopping session are not queued, since TakeSession already emptied the queues of
    // the closed port.
    if (session.stopping)
        return;
    // Every message that meets a full queue is counted, but the note is logged only once until the
    // next Read or Open clears overflowing.
    if (queue.messages.full()) {
        Count(session, overflow);
        if (!queue.overflowing) {
            queue.overflowing = true;
            m_log.Note(std::string("OVERFLOW the ") + queue.name + " queue is full: the oldest messages are dropped");
        }
    }
    queue.messages.push_back(msg);
}

void Connection::OnFrame(PortSession& session, uint8_t kind, std::span<const uint8_t> payload)
{
    // Every kind not turned into a message or record, including values outside FrameKind, ends in
    // Malformed below.
    switch (static_cast<gateway::FrameKind>(kind)) {
    case gateway::FrameKind::N2KFromBus: {
        N2KMsg_s msg;
        if (!gateway::DecodeN2K(payload, msg))
            break;
        m_log.Frame(ZCOMMS_LOG_RECEIVED, kind, payload);
        Enqueue(session, m_n2k, msg, &ZCommsStatistics_s::n2kOverflow);
        session.n2kQueued = true;
        return;
    }
    case gateway::FrameKind::N183FromLine: {
        N183Msg_s msg;
        if (!gateway::DecodeN183(payload, msg))
            break;
        m_log.Frame(ZCOMMS_LOG_RECEIVED, kind, payload);
        Enqueue(session, m_n183, msg, &ZCommsStatistics_s::n183Overflow);
        session.n183Queued = true;
        return;
    }
    case gateway::FrameKind::Reply: {
        const auto reply = gateway::DecodeReply(payload);
        if (!reply)
            break;
        gateway::DecodedRecord record;
        const int built = gateway::BuildRecord(*reply, static_cast<uint32_t>(session.MillisecondsOpen()), record);
        // A reply with no record definition is dropped as malformed; other build errors still
        // deliver the record.
        if (built == ERR_COMMS_DECODE_NO_DEFINITION)
            break;
        if (built != 0) {
            // Delivered all the same, with the error in its header, so the command waiting for it
            // fails with a reason.
            {
                std::lock_guard lock(m_mutex);
                Count(session, &ZCommsStatistics_s::malformed);
            }
            m_log.NoteFrame("BAD DATA", kind, payload);
        } else {
            m_log.Frame(ZCOMMS_LOG_RECEIVED, kind, payload);
        }
        {
            std::lock_guard lock(m_mutex);
            if (session.stopping)
                return;
            // Each id keeps only its newest record; a later reply overwrites one not yet read.
            auto& slot = m_replies[static_cast<size_t>(gateway::ReplyIndex(record.id))];
            std::memcpy(slot.record.bytes, record.bytes, record.size);
            slot.record.id = record.id;
            slot.record.size = record.size;
            slot.stored = true;
        }
        // Traffic that came before the reply is announced before it.
        NotifyPendingRx(session);
        NotifyReply(session, record.id);
        return;
    }
    // Kinds that only travel towards the gateway are counted and logged as malformed when
    // received.
    case gateway::FrameKind::N2KToBus:
    case gateway::FrameKind::N183ToLine:
    case gateway::FrameKind::Command:
        break;
    }
    Malformed(session, kind, payload);
}

void Connection::OnLineLost(PortSession& session, const std::string& reason)
{
    {
        std::lock_guard lock(m_mutex);
        if (session.stopping)
            return;
    }
    Delivery delivery(*this, session);
    // Lets the decoder settle what it still holds before the counters are folded a last time.
    session.decoder.Finish(delivery);
    FoldDecoderCounters(session);
    {
        // Under the lock: a send logs its line under it, before this or refused after it, so that
        // no line comes after the last write-out below.
        std::lock_guard lock(m_mutex);
        session.lost = true;
    }
    m_log.Note("the line is lost: " + reason);
    // The I/O thread ends with the line: nothing would write this out later.
    m_log.SyncWritten();
    TellLogFailure(&session);
}

void Connection::OnLogFlushDue(PortSession& session)
{
    {
        std::lock_guard lock(m_mutex);
        if (session.stopping)
            return;
    }
    m_log.SyncWritten();
    TellLogFailure(&session);
}

void Connection::OnWriteFailed(PortSession& session, const std::string& reason)
{
    {
        std::lock_guard lock(m_mutex);
        // Write errors are counted even for a session already stopping.
        Count(session, &ZCommsStatistics_s::writeErrors);
        if (session.stopping)
            return;
        // Later sends fail at once with WRITE_FAILED.
        session.lost = true;
    }
    m_log.Note("a write failed, the line is lost: " + reason);
    m_log.SyncWritten();
    TellLogFailure(&session);
}

// ---- Reading (callbacks) ----

template <class Msg>
int Connection::Read(RxQueue<Msg>& queue, Msg* out)
{
    if (!out)
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    std::lock_guard lock(m_mutex);
    if (queue.messages.empty())
        return ERR_COMMS_BUFFER_UNDERFLOW;
    *out = queue.messages.front();
    queue.messages.pop_front();
    // A read ends the overflow episode, so a later overflow is noted again.
    queue.overflowing = false;
    return 0;
}

template <class Msg>
int Connection::Pending(const RxQueue<Msg>& queue, int* pending)
{
    if (!pending)
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    std::lock_guard lock(m_mutex);
    *pending = static_cast<int>(queue.messages.size());
    return 0;
}

int Connection::ReadN2K(N2KMsg_s* out)
{
    return Read(m_n2k, out);
}

int Connection::ReadN183(N183Msg_s* out)
{
    return Read(m_n183, out);
}

int Connection::N2KPending(int* pending)
{
    return Pending(m_n2k, pending);
}

int Connection::N183Pending(int* pending)
{
    return Pending(m_n183, pending);
}

int Connection::ReadRecord(unsigned id, void* out, size_t size)
{
    const int index = gateway::ReplyIndex(id);
    if (index < 0)
        return ERR_COMMS_DECODE_NO_DEFINITION;
    if (!out)
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    // The size must match the record of that id, so a caller passing the wrong record type gets
    // UNEXPECTED_DATA_TYPE; checks run as unknown id, null out, size, then no record yet.
    if (gateway::RecordSize(id) != size)
        return ERR_COMMS_UNEXPECTED_DATA_TYPE;
    std::lock_guard lock(m_mutex);
    const auto& slot = m_replies[static_cast<size_t>(index)];
    if (!slot.stored)
        return ERR_COMMS_MESSAGE_UNINITIALISED;
    // Reading leaves stored set: the same record can be read again until a newer reply replaces it
    // or an Open clears it.
    std::memcpy(out, slot.record.bytes, size);
    return 0;
}

int Connection::ReadTag(unsigned id, sDecodeTag* out)
{
    return ReadRecord(id, out, sizeof *out);
}

int Connection::ReadArray(unsigned id, sDecodeArray_u8* out, int maxBytes)
{
    if (maxBytes < 0)
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    const int r = ReadRecord(id, out, sizeof *out);
    // Trims to maxBytes and zeroes the rest: count 10 with maxBytes 4 leaves data[0..3], zeroes
    // data[4..223] and sets count to 4.
    if (r == 0 && out->count > static_cast<uint32_t>(maxBytes)) {
        std::memset(out->data + maxBytes, 0, sizeof out->data - static_cast<size_t>(maxBytes));
        out->count = static_cast<uint32_t>(maxBytes);
    }
    return r;
}

// ---- Sending ----

int Connection::SelectStream(int stream)
{
    if (stream != STREAM_N2K && stream != STREAM_N183)
        return ERR_COMMS_STREAM_INVALID;
    std::lock_guard lock(m_mutex);
    // The stream applies to every later command, not to WriteN2K or WriteN183.
    m_stream = stream;
    return 0;
}

int Connection::SendFrame(gateway::FrameKind kind, std::span<const uint8_t> payload)
{
    // Encoding runs before the lock; only the write, its count and its log line are under it.
    const std::vector<uint8_t> frame = gateway::EncodeFrame(gateway::KindByte(kind), payload);
    {
        std::lock_guard lock(m_mutex);
        if (!m_session)
            return ERR_COMMS_PORT_CLOSED;
        if (m_session->lost)
            return ERR_COMMS_WRITE_FAILED;
        // A session write error returns unchanged, neither counted nor logged.
        if (const int r = m_session->Write(frame))
            return r;
        Count(*m_session, &ZCommsStatistics_s::framesSent);
        // Logged under the lock so no sent line can follow OnLineLost's last write-out.
        m_log.Frame(ZCOMMS_LOG_SENT, gateway::KindByte(kind), payload);
    }
    TellLogFailure();
    return 0;
}

int Connection::SendCommand(gateway::Command code, std::span<const uint8_t> args)
{
    int stream;
    {
        std::lock_guard lock(m_mutex);
        stream = m_stream;
    }
    const auto payload = gateway::EncodeCommand(static_cast<uint8_t>(stream), code, args);
    return SendFrame(gateway::FrameKind::Command, payload);
}

int Connection::WriteN2K(const N2KMsg_s* msg)
{
    std::vector<uint8_t> payload;
    if (!msg || !gateway::EncodeN2K(*msg, payload))
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    return SendFrame(gateway::FrameKind::N2KToBus, payload);
}

int Connection::WriteN183(const N183Msg_s* msg)
{
    std::vector<uint8_t> payload;
    // The length is checked before the view is built, so the text is never read past kN183MaxText;
    // it is taken by length, not up to a terminator.
    if (!msg || msg->length > gateway::kN183MaxText ||
        !gateway::EncodeN183(msg->timeStamp, std::string_view(msg->text, msg->length), payload))
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    return SendFrame(gateway::FrameKind::N183ToLine, payload);
}

// ---- Load, log, counters ----

int Connection::RxLoad(int* load)
{
    if (!load)
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    std::lock_guard lock(m_mutex);
    *load = m_session ? m_load.Load(m_session->MillisecondsOpen(), m_session->Baud()) : 0;
    return 0;
}

int Connection::EnableLog(const char* name, int flags)
{
    if (!name)
        return ERR_COMMS_LOG_NAME_NULL;
    // An empty name or no direction flag stops the log, whose stop line carries the open session's
    // counters if there is one.
    if (name[0] == '\0' || (flags & (ZCOMMS_LOG_RECEIVED | ZCOMMS_LOG_SENT)) == 0) {
        std::optional<ZCommsStatistics_s> counters;
        {
            std::lock_guard lock(m_mutex);
            if (m_session)
                counters = m_session->counters;
        }
        m_log.Stop(counters ? &*counters : nullptr);
        TellLogFailure();
        return 0;
    }
    std::string state;
    {
        std::lock_guard lock(m_mutex);
        state = StateText();
    }
    // Start's code goes back to the caller unchanged.
    return m_log.Start(name, flags, state);
}

int Connection::LogState(ZCommsLogState_s* out)
{
    if (!out)
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    m_log.State(*out);
    return 0;
}

int Connection::Statistics(ZCommsStatistics_s* out)
{
    if (!out)
        return ERR_COMMS_DATA_OUT_OF_RANGE;
    // Closing a port does not reset m_stats, so these figures cover every session of the handle.
    std::lock_guard lock(m_mutex);
    *out = m_stats;
    return 0;
}

}  // namespace zcomms
