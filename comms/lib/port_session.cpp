/*
 * Opens a serial terminal for exclusive raw use and runs one session's reads and writes on its own
 * I/O thread through a Boost.Asio context. Open checks, locks and configures the descriptor and
 * hands back a session; Start launches the thread, which waits until the Connection has installed
 * the session, then keeps one read pending and passes bytes to the Connection. Write may be called
 * from any thread: it appends under m_txMutex, and WriteNext keeps at most one async_write in
 * flight. Log flushes are armed at most one at a time through an atomic flag and a timer. Ended
 * sessions are parked in a global list until JoinEndedSessions can destroy them.
 */
#include "comms/lib/port_session.h"

#include "comms/lib/connection.h"
#include "zcomms_errors.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zcomms {

namespace {

// Only bytes not yet handed to async_write count: with 60000 pending, an 8000-byte Write makes
// 68000 > 65536 and is refused.
constexpr size_t kMaxPendingWrite = 64 * 1024;

std::mutex g_endedMutex;
std::vector<std::unique_ptr<PortSession>> g_ended;

// Missing or non-device paths give "not exist", permission errors "access denied", anything else
// "cannot open".
int OpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case EIO:
        return ERR_COMMS_PORT_NOT_EXIST;
    case EACCES:
    case EPERM:
        return ERR_COMMS_PORT_ACCESS_DENIED;
    default:
        return ERR_COMMS_PORT_CANNOT_OPEN;
    }
}

}  // namespace

// Only these rates pass; 14400, for one, gives false.
bool IsSupportedBaud(int baud)
{
    static const int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    return std::find(std::begin(rates), std::end(rates), baud) != std::end(rates);
}

PortSession::PortSession(std::string path, int baud)
    : m_path(std::move(path)), m_baud(baud), m_opened(std::chrono::steady_clock::now()), m_port(m_io), m_logFlush(m_io)
{
}

// On any failure out is left as it was and an error code is returned; the descriptor is
// non-blocking because Asio drives it.
int PortSession::Open(const std::string& path, int baud, std::unique_ptr<PortSession>& out)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenError(errno);
    // Used only while the raw descriptor has no owner; once the session holds it, its destructor
    // closes it.
    auto fail = [fd](int code) {
        ::close(fd);
        return code;
    };
    // The lock keeps out a second opener in any process that locks too, this library included; the
    // exclusive mode makes the terminal refuse every later open by anyone but the superuser.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(ERR_COMMS_PORT_CANNOT_OPEN);
    termios tio{};
    // Regular files and other non-terminals fail here.
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0)
        return fail(ERR_COMMS_PORT_NOT_EXIST);
    // The master side of a pseudo-terminal (the multiplexer makes a new one at each open) is no
    // line: nothing is at its far end.
    unsigned int ptyNumber = 0;
    // The query succeeds only on a pseudo-terminal master.
    if (::ioctl(fd, TIOCGPTN, &ptyNumber) == 0)
        return fail(ERR_COMMS_PORT_NOT_EXIST);
    // From here on every failure clears the exclusive mode before closing.
    if (::ioctl(fd, TIOCEXCL) != 0)
        return fail(ERR_COMMS_PORT_CANNOT_OPEN);
    ::cfmakeraw(&tio);
    // CLOCAL ignores modem lines, CREAD enables the receiver; VMIN 1 with VTIME 0 lets a read
    // return as soon as one byte arrives.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::ioctl(fd, TIOCNXCL);
        return fail(ERR_COMMS_SET_DCB);
    }

    std::unique_ptr<PortSession> session(new PortSession(path, baud));
    boost::system::error_code ec;
    session->m_port.assign(fd, ec);
    if (ec) {
        ::ioctl(fd, TIOCNXCL);
        return fail(ERR_COMMS_SET_DCB);
    }
    using base = boost::asio::serial_port_base;
    // Options are applied in order and the first error stops the rest, leaving 8N1 without flow
    // control on success.
    session->m_port.set_option(base::baud_rate(static_cast<unsigned>(baud)), ec);
    if (!ec)
        session->m_port.set_option(base::character_size(8), ec);
    if (!ec)
        session->m_port.set_option(base::parity(base::parity::none), ec);
    if (!ec)
        session->m_port.set_option(base::stop_bits(base::stop_bits::one), ec);
    if (!ec)
        session->m_port.set_option(base::flow_control(base::flow_control::none), ec);
    if (ec)
        return ERR_COMMS_SET_DCB;  // the session's destructor releases the descriptor
    out = std::move(session);
    return 0;
}

// The I/O thread keeps running while a read is pending, so Stop or an ended read must come first
// or the join blocks; the port is closed only after the thread can no longer touch it.
PortSession::~PortSession()
{
    Join();
    ReleasePort();
}

void PortSession::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void PortSession::ReleasePort()
{
    if (m_port.is_open()) {
        ::ioctl(m_port.native_handle(), TIOCNXCL);
        boost::system::error_code ignored;
        m_port.close(ignored);
    }
}

uint64_t PortSession::MillisecondsOpen() const
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_opened).count());
}

// m_owner is a raw pointer, kept valid by the shared_ptr the thread holds; releasing it before the
// thread returns means the handle's last reference may be let go on this thread.
int PortSession::Start(std::shared_ptr<Connection> owner)
{
    m_owner = owner.get();
    try {
        m_thread = std::thread([this, owner = std::move(owner)]() mutable {
            try {
                if (owner->AwaitInstalled(*this)) {
                    StartRead();
                    m_io.run();
                }
            } catch (...) {
                owner->OnLineLost(*this, "the I/O thread failed");
            }
            owner.reset();
        });
    } catch (...) {
        // Thread creation failing with an exception is reported as this code and leaves no thread
        // to join.
        return ERR_COMMS_THREAD_START;
    }
    return 0;
}

void PortSession::Stop()
{
    m_io.stop();
}

void PortSession::StartRead()
{
    // Each completion starts the next read, so exactly one is pending until an error or OnBytes
    // returning false ends the chain.
    m_port.async_read_some(boost::asio::buffer(m_readBuffer), [this](const boost::system::error_code& ec, size_t n) {
        if (ec) {
            // Nothing reads after this: the thread ends once the connection has written out the log.
            m_readEnded = true;
            // An aborted read comes from the session's own stop or close and is not a lost line;
            // cancelling the timer keeps it from arming further flushes.
            if (ec != boost::asio::error::operation_aborted) {
                m_owner->OnLineLost(*this, ec.message());
                m_logFlush.cancel();
            }
            return;
        }
        if (m_owner->OnBytes(*this, {m_readBuffer.data(), n}))
            StartRead();
    });
}

// The exchange lets only the first caller post; others return until the flag is cleared when the
// timer fires or the read has ended.
void PortSession::ScheduleLogFlush()
{
    if (m_readEnded || m_logFlushDue.exchange(true))
        return;
    boost::asio::post(m_io, [this] { ArmLogFlush(); });
}

void PortSession::ArmLogFlush()
{
    if (m_readEnded) {
        m_logFlushDue = false;
        return;
    }
    // A line written out waits about half the log's sync interval before its flush.
    m_logFlush.expires_after(TrafficLog::kSyncInterval / 2);
    m_logFlush.async_wait([this](const boost::system::error_code& ec) {
        // Cleared before the flush: a line written during it asks for the next one.
        m_logFlushDue = false;
        if (!ec)
            m_owner->OnLogFlushDue(*this);
    });
}

// Returns 0 once the bytes are queued, not once they are written; m_writing ensures only one
// WriteNext chain is posted.
int PortSession::Write(std::span<const uint8_t> bytes)
{
    std::lock_guard lock(m_txMutex);
    if (m_txPending.size() + bytes.size() > kMaxPendingWrite)
        return ERR_COMMS_BUFFER_OVERFLOW;
    m_txPending.insert(m_txPending.end(), bytes.begin(), bytes.end());
    if (!m_writing) {
        m_writing = true;
        boost::asio::post(m_io, [this] { WriteNext(); });
    }
    return 0;
}

void PortSession::WriteNext()
{
    {
        std::lock_guard lock(m_txMutex);
        // When lost is set, queued bytes are dropped instead of sent.
        if (m_txPending.empty() || lost) {
            m_txPending.clear();
            m_writing = false;
            return;
        }
        // The swap leaves the in-flight buffer untouched during async_write while later Writes
        // fill m_txPending.
        m_txInFlight.swap(m_txPending);
        m_txPending.clear();
    }
    boost::asio::async_write(m_port, boost::asio::buffer(m_txInFlight),
                             [this](const boost::system::error_code& ec, size_t) {
                                 if (ec) {
                                     // The read goes on, and with it the log's flushes.
                                     if (ec != boost::asio::error::operation_aborted)
                                         m_owner->OnWriteFailed(*this, ec.message());
                                     // m_writing goes false so the next Write starts a fresh
                                     // chain.
                                     std::lock_guard lock(m_txMutex);
                                     m_txPending.clear();
                                     m_writing = false;
                                     return;
                                 }
                                 WriteNext();
                             });
}

void AdoptEndedSession(std::unique_ptr<PortSession> session)
{
    std::lock_guard lock(g_endedMutex);
    g_ended.push_back(std::move(session));
}

// Destroying a session joins its thread, so this runs outside the lock; a session for which
// OnIoThread is true is put back for a later call.
void JoinEndedSessions()
{
    std::vector<std::unique_ptr<PortSession>> ended;
    {
        std::lock_guard lock(g_endedMutex);
        ended.swap(g_ended);
    }
    std::vector<std::unique_ptr<PortSession>> keep;
    for (auto& s : ended) {
        if (s->OnIoThread())
            keep.push_back(std::move(s));
        else
            s.reset();  // joins
    }
    if (!keep.empty()) {
        std::lock_guard lock(g_endedMutex);
        for (auto& s : keep)
            g_ended.push_back(std::move(s));
    }
}

}  // namespace zcomms
