/*
 * Runs a pseudo-terminal whose slave end is linked into the ports folder as a numbered port, so
 * code in this process opens it like a serial line while the test works the master end. A reader
 * thread polls the master, feeds what arrives to a FrameDecoder and queues whole frames under
 * m_mutex; NextFrame takes them off that queue. The Send methods encode frames and write them to
 * the master. A byte on the wake pipe stops the reader, and StopReading must run before the
 * descriptors close. WritesRefused finds the library's descriptor of the line in /proc/self/fd and
 * swaps it for a read-only one while it lives.
 */
#include "tests/link/pty_gateway.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_gateway {

PtyGateway::PtyGateway(const PortsFolder& folder, int port)
{
    char name[128];
    // The pipe is the reader's stop signal: the thread polls its read end beside the master.
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0 || pipe(m_wake) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slavePath = name;
    // A non-blocking master makes a write with a full buffer fail with EAGAIN, so SendBytes can
    // keep checking its stop flag instead of hanging.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // The gateway's own end stays open, so the line does not hang up while the library has the
    // port closed; raw, so nothing is echoed before the library sets the line up.
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    folder.Link(port, m_slavePath);
    // The thread starts last, once every descriptor it polls is open.
    m_reader = std::thread([this] { Read(); });
}

PtyGateway::~PtyGateway()
{
    StopReading();
    // Vanish leaves -1 in the terminal descriptors, so only those still open are closed here.
    for (int fd : {m_master, m_slave, m_wake[0], m_wake[1]})
        if (fd >= 0)
            close(fd);
}

void PtyGateway::StopReading()
{
    // After a join the thread is no longer joinable, so the destructor does not signal a second
    // time after Vanish.
    if (!m_reader.joinable())
        return;
    const char stop = 0;
    // Any readable byte ends the reader; its value does not matter.
    [[maybe_unused]] ssize_t n = write(m_wake[1], &stop, 1);
    m_reader.join();
}

void PtyGateway::Vanish()
{
    // The reader must let go of the terminal first: while it waits on it, the line stays up.
    StopReading();
    close(m_slave);
    close(m_master);
    // The -1 marks stop the destructor from closing these numbers again.
    m_slave = m_master = -1;
}

PtyGateway::WritesRefused::WritesRefused(const PtyGateway& gateway)
{
    std::error_code error;
    // If the folder cannot be listed, the loop sees nothing and the constructor throws below.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        const int fd = std::stoi(entry.path().filename().string());
        // Only a descriptor that links to the slave path and is not the gateway's own slave counts
        // as the library's.
        if (fd == gateway.m_slave || std::filesystem::read_symlink(entry.path(), unreadable) != gateway.m_slavePath)
            continue;
        if (m_library >= 0)
            throw std::runtime_error("more than one descriptor of the library on the line");
        m_library = fd;
    }
    if (m_library < 0)
        throw std::runtime_error("the library has not opened the line");
    // The library holds the terminal exclusively: a second opening is let through this once.
    ioctl(gateway.m_slave, TIOCNXCL);
    const int readOnly = open(gateway.m_slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ioctl(gateway.m_slave, TIOCEXCL);
    if (readOnly < 0)
        throw std::runtime_error("the line cannot be opened to read");
    m_kept = fcntl(m_library, F_DUPFD_CLOEXEC, 0);
    // dup3 puts the read-only description under the library's number in one step; the duplicate in
    // m_kept keeps the original open so the destructor can put it back.
    const bool swapped = m_kept >= 0 && dup3(readOnly, m_library, O_CLOEXEC) >= 0;
    close(readOnly);
    if (!swapped)
        throw std::runtime_error("the library's descriptor cannot be swapped");
}

PtyGateway::WritesRefused::~WritesRefused()
{
    dup3(m_kept, m_library, O_CLOEXEC);
    close(m_kept);
}

void PtyGateway::SendBytes(std::span<const uint8_t> bytes)
{
    const std::atomic<bool> never{false};
    // The flag is never set, so this call returns only when every byte is written.
    SendBytes(bytes, never);
}

void PtyGateway::SendBytes(std::span<const uint8_t> bytes, const std::atomic<bool>& stop)
{
    size_t done = 0;
    while (done < bytes.size() && !stop) {
        pollfd p{m_master, POLLOUT, 0};
        // The 10 ms timeout makes the loop check stop again even while the master cannot take more
        // bytes.
        if (poll(&p, 1, 10) <= 0)
            continue;
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("the gateway cannot write");
        if (n > 0)
            done += static_cast<size_t>(n);
    }
}

void PtyGateway::SendFrame(gateway::FrameKind kind, std::span<const uint8_t> payload)
{
    SendBytes(gateway::EncodeFrame(gateway::KindByte(kind), payload));
}

void PtyGateway::SendN2K(const N2KMsg_s& msg)
{
    std::vector<uint8_t> payload;
    if (!gateway::EncodeN2K(msg, payload))
        throw std::runtime_error("message cannot travel");
    SendFrame(gateway::FrameKind::N2KFromBus, payload);
}

void PtyGateway::SendN183(uint32_t timeStamp, const std::string& text)
{
    // The time stamp goes first, low byte first: 0x01020304 becomes 04 03 02 01, followed by the
    // text with no terminator.
    std::vector<uint8_t> payload = {static_cast<uint8_t>(timeStamp), static_cast<uint8_t>(timeStamp >> 8),
                                    static_cast<uint8_t>(timeStamp >> 16), static_cast<uint8_t>(timeStamp >> 24)};
    payload.insert(payload.end(), text.begin(), text.end());
    SendFrame(gateway::FrameKind::N183FromLine, payload);
}

void PtyGateway::SendReply(const gateway::ReplyHeader& header, std::span<const uint8_t> payload)
{
    SendFrame(gateway::FrameKind::Reply, gateway::EncodeReply(header, payload));
}

std::optional<Frame> PtyGateway::NextFrame(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // With the predicate, spurious wakeups are ignored and the wait fails only if the queue is
    // still empty at the timeout.
    if (!m_arrived.wait_for(lock, timeout, [this] { return !m_frames.empty(); }))
        return std::nullopt;
    Frame f = std::move(m_frames.front());
    m_frames.pop_front();
    return f;
}

void PtyGateway::Read()
{
    struct Sink : gateway::FrameSink {
        PtyGateway& g;
        explicit Sink(PtyGateway& owner) : g(owner) {}
        void OnFrame(uint8_t kind, std::span<const uint8_t> payload) override
        {
            std::lock_guard lock(g.m_mutex);
            g.m_frames.push_back({kind, std::vector<uint8_t>(payload.begin(), payload.end())});
            g.m_arrived.notify_all();
        }
    } sink(*this);
    gateway::FrameDecoder decoder;
    const int master = m_master;
    for (;;) {
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        // The wake pipe is checked first, so a stop wins even while data is waiting.
        if (fds[0].revents)
            return;
        // Once hung up, the master would make poll return at once on every pass, so the loop waits
        // on the wake pipe alone.
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // Nothing to read until the test ends: wait for the stop alone.
            pollfd stop{m_wake[0], POLLIN, 0};
            poll(&stop, 1, -1);
            return;
        }
        uint8_t buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            decoder.Feed({buffer, static_cast<size_t>(n)}, sink);
    }
}

}  // namespace testing_gateway
