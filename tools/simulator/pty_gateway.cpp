/*
 * Puts the simulator behind a pseudo-terminal. The constructor opens the near end, sets it raw at
 * the simulated port rate and links the far end's path into the ports folder, replacing an
 * existing link only when IsStaleLink finds it abandoned. After Start, a tick every kTick drains
 * readable bytes into the simulator, rechecks the line's rate and open state through UpdateLine,
 * advances the simulator's clock and flushes its output. Output is queued and written one buffer
 * at a time. Control and Inspect post onto the io_context, so the simulator is only touched from
 * the thread running it.
 */
#include "tools/simulator/pty_gateway.h"

#include "platform/port_map.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace fs = std::filesystem;

namespace {

// Output the program has not read is held up to this much; beyond it, new output is dropped, as a
// gateway whose serial buffer is full drops it.
constexpr size_t kMaxQueuedBytes = 1 << 20;

// One termios speed constant and the bit rate it names; BaudOfSpeed and SpeedOfBaud search kSpeeds
// in either direction.
struct SpeedRow {
    speed_t speed;
    uint32_t baud;
};

constexpr SpeedRow kSpeeds[] = {{B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
                                {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
                                {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::runtime_error SystemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// The number of a pseudo-terminal's far end, /dev/pts/N; -1 for any other path.
int PtsIndex(const fs::path& device)
{
    const std::string name = device.filename().string();
    // Allowing at most nine digits keeps the number within what std::stoi returns as an int; names
    // such as "ptmx" or "3a" give -1.
    if (device.parent_path() != "/dev/pts" || name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(name);
}

// The terminal whose near end this descriptor holds, from its fdinfo; -1 when it holds none.
int HeldPtsIndex(const fs::path& fdinfo)
{
    std::ifstream in(fdinfo);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("tty-index:")) {
            // The search starts after the ten characters of "tty-index:" and skips the spaces or
            // tabs after it; a label with nothing after it gives -1.
            const size_t digits = line.find_first_not_of(" \t", 10);
            return digits == std::string::npos ? -1 : PtsIndex(fs::path("/dev/pts") / line.substr(digits));
        }
    return -1;
}

// Whether any process we can see holds the character device open: the device itself, or, for a
// pseudo-terminal, its near end (without which the far end would not exist for long).
bool DeviceHeld(const fs::path& device, dev_t rdev)
{
    const int pts = PtsIndex(device);
    std::error_code ec;
    // Error codes make an unreadable /proc, or an unreadable fd folder, yield no entries instead
    // of throwing; only entries named by digits are processes.
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdError;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            const fs::path target = fs::read_symlink(fd.path(), linkError);
            if (linkError || !target.string().starts_with("/dev/"))
                continue;
            struct stat held {};
            // stat follows the fd link to the open file, so a device opened under another name
            // still matches by its device number.
            if (::stat(fd.path().c_str(), &held) == 0 && S_ISCHR(held.st_mode) && held.st_rdev == rdev)
                return true;
            // A process holding only the multiplexer has no descriptor on the far end itself; the
            // fdinfo of that descriptor names which terminal it created.
            if (pts >= 0 && target.filename() == "ptmx" &&
                HeldPtsIndex(process.path() / "fdinfo" / fd.path().filename()) == pts)
                return true;
        }
    }
    return false;
}

}  // namespace

bool IsStaleLink(const std::string& linkPath, const std::string& ownDevice)
{
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(linkPath, ec)))
        return false;
    const fs::path target = fs::canonical(linkPath, ec);
    // canonical fails when the target no longer exists, which is the case of a link pointing
    // nowhere.
    if (ec)
        return true;
    // A killed simulator's terminal is freed, and the next one opened is usually given its path.
    if (target == fs::path(ownDevice))
        return true;
    struct stat device {};
    if (::stat(target.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))
        return false;
    return !DeviceHeld(target, device.st_rdev);
}

uint32_t BaudOfSpeed(unsigned speed)
{
    for (const SpeedRow& row : kSpeeds)
        if (row.speed == speed)
            return row.baud;
    // A speed not in the table gives 0, and UpdateLine passes that on as the line's rate.
    return 0;
}

unsigned SpeedOfBaud(uint32_t baud)
{
    for (const SpeedRow& row : kSpeeds)
        if (row.baud == baud)
            return row.speed;
    // An unlisted rate gives B0, which has no row, so BaudOfSpeed turns it back into 0.
    return B0;
}

PtyGateway::PtyGateway(boost::asio::io_context& io, const RunOptions& options, Log log)
    : m_io(io), m_simulator(options.simulator), m_log(std::move(log)), m_master(io), m_timer(io),
      m_start(std::chrono::steady_clock::now())
{
    // O_NOCTTY keeps the terminal from becoming the simulator's controlling terminal; until
    // m_master.assign, each failure path must close fd itself before throwing.
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw SystemError("cannot open a pseudo-terminal");
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        ::close(fd);
        throw SystemError("cannot unlock the pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        throw SystemError("cannot name the pseudo-terminal");
    }
    m_devicePath = name;
    // Raw at the gateway's rate until the program sets the line itself: no echo of our own frames.
    termios settings{};
    // If the settings cannot be read, the terminal is left as opened and no error is raised.
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, SpeedOfBaud(m_simulator.PortBaud()));
        ::cfsetospeed(&settings, SpeedOfBaud(m_simulator.PortBaud()));
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    // Until its far end has been opened once, a terminal does not report that nobody has it open.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Closed at once, because only the having-been-opened matters: afterwards a read on the near
    // end fails with EIO while nobody holds the far end, which OnReadable treats as the line
    // closing.
    if (slave >= 0)
        ::close(slave);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Non-blocking was set just above so that OnReadable's read loop ends with EAGAIN instead of
    // waiting; from here the descriptor belongs to m_master.
    m_master.assign(fd);

    const std::string folder = options.portsFolder.empty() ? platform::PortsFolder() : options.portsFolder;
    if (folder.empty())
        throw std::runtime_error("no ports folder: set HOME, XDG_CONFIG_HOME or KEELSIGHT_PORTS_DIR");
    std::error_code ec;
    fs::create_directories(folder, ec);
    m_linkPath = (fs::path(folder) / ("COM" + std::to_string(options.port))).string();
    // symlink_status looks at the link itself, so a dangling link counts as present and is also
    // checked by IsStaleLink.
    if (fs::exists(fs::symlink_status(m_linkPath, ec))) {
        if (!IsStaleLink(m_linkPath, m_devicePath))
            throw std::runtime_error(m_linkPath + " is already there; choose another --port");
        fs::remove(m_linkPath, ec);
    }
    fs::create_symlink(m_devicePath, m_linkPath, ec);
    if (ec)
        throw std::runtime_error("cannot link " + m_linkPath + ": " + ec.message());
}

PtyGateway::~PtyGateway()
{
    RemoveLink();
}

void PtyGateway::RemoveLink()
{
    if (m_linkPath.empty())
        return;
    std::error_code ec;
    // The link is removed only while it still points at this gateway's terminal, so one made since
    // by another gateway stays. Clearing the path means Stop followed by the destructor removes it
    // just once.
    if (fs::is_symlink(m_linkPath, ec) && fs::read_symlink(m_linkPath, ec) == m_devicePath)
        fs::remove(m_linkPath, ec);
    m_linkPath.clear();
}

uint64_t PtyGateway::Now() const
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

void PtyGateway::Start()
{
    m_stopped = false;
    Tick();
}

void PtyGateway::Stop()
{
    // Handlers completing after the cancels below see m_stopped or an error code and start no new
    // work.
    m_stopped = true;
    m_timer.cancel();
    boost::system::error_code ec;
    m_master.cancel(ec);
    RemoveLink();
}

void PtyGateway::Control(std::string command, std::function<void(const std::string&)> done)
{
    // The lambda captures this, so the gateway must outlive the handler's run. Flush follows
    // because a command such as garbage can queue output.
    boost::asio::post(m_io, [this, command = std::move(command), done = std::move(done)] {
        const std::string answer = m_simulator.Control(command, Now());
        Flush();
        if (done)
            done(answer);
    });
}

void PtyGateway::Inspect(std::function<void(const Simulator&)> fn)
{
    boost::asio::post(m_io, [this, fn = std::move(fn)] { fn(m_simulator); });
}

void PtyGateway::UpdateLine(bool open)
{
    termios settings{};
    // The near end shares its settings with the far end the program configures; a failed read or
    // an unlisted speed gives 0.
    const uint32_t baud = ::tcgetattr(m_master.native_handle(), &settings) == 0 ? BaudOfSpeed(::cfgetospeed(&settings)) : 0;
    m_lineOpen = open;
    m_simulator.SetLine(open, baud, Now());
    const bool usable = m_simulator.LineUsable();
    // Logs only when usability changes, so calls every tick add no lines while nothing changes.
    if (usable != m_lineWasUsable && m_log) {
        if (usable)
            m_log("line up at " + std::to_string(baud) + " bit/s");
        else if (open)
            m_log("line at " + std::to_string(baud) + " bit/s; the gateway runs at " +
                  std::to_string(m_simulator.PortBaud()) + " bit/s and waits");
        else
            m_log("line closed");
    }
    m_lineWasUsable = usable;
}

void PtyGateway::ArmRead()
{
    // Only one wait at a time: m_reading stays set until its handler runs, and Tick reads directly
    // only while it is clear.
    if (m_reading || m_stopped)
        return;
    m_reading = true;
    m_master.async_wait(boost::asio::posix::stream_descriptor::wait_read, [this](const boost::system::error_code& ec) {
        m_reading = false;
        if (!ec && !m_stopped)
            OnReadable();
    });
}

void PtyGateway::OnReadable()
{
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master.native_handle(), buffer, sizeof buffer);
        if (n > 0) {
            // The rate the bytes came at is the one the program has set by now.
            UpdateLine(true);
            // A gateway command in this batch can change the port rate; the second UpdateLine then
            // compares the terminal's rate against the new one.
            const uint32_t before = m_simulator.PortBaud();
            m_simulator.Receive(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), Now());
            Flush();
            if (m_simulator.PortBaud() != before) {
                if (m_log)
                    m_log("port rate changed to " + std::to_string(m_simulator.PortBaud()) + " bit/s");
                UpdateLine(true);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Drained without EIO means someone holds the far end, so a line thought closed is
        // reopened and a wait is armed for the next bytes.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!m_lineOpen)
                UpdateLine(true);
            ArmRead();
            return;
        }
        // EIO: nobody has the far end open. The tick looks again.
        if (m_lineOpen)
            UpdateLine(false);
        // No wait is armed after EIO; Tick keeps calling OnReadable while m_reading is clear,
        // which is how a reopened line is noticed.
        return;
    }
}

void PtyGateway::Tick()
{
    if (m_stopped)
        return;
    if (!m_reading)
        OnReadable();
    // The rate is checked every tick, since the program can change it without sending anything.
    UpdateLine(m_lineOpen);
    m_simulator.Advance(Now());
    Flush();
    m_timer.expires_after(kTick);
    m_timer.async_wait([this](const boost::system::error_code& ec) {
        if (!ec)
            Tick();
    });
}

void PtyGateway::Flush()
{
    std::vector<uint8_t> bytes = m_simulator.TakeOutput();
    if (bytes.empty())
        return;
    // A closed line or a full queue drops the whole batch, which has already been taken from the
    // simulator; the cap is 1 MiB.
    if (!m_lineOpen || m_queuedBytes + bytes.size() > kMaxQueuedBytes)
        return;
    m_queuedBytes += bytes.size();
    m_writes.push_back(std::move(bytes));
    WriteNext();
}

void PtyGateway::WriteNext()
{
    if (m_writing || m_writes.empty() || m_stopped)
        return;
    m_writing = true;
    // The buffer points into m_writes.front(), which stays in the deque until the handler runs;
    // pushes to the back of a deque leave it in place.
    boost::asio::async_write(m_master, boost::asio::buffer(m_writes.front()),
                             [this](const boost::system::error_code& ec, size_t) {
                                 m_writing = false;
                                 m_queuedBytes -= m_writes.front().size();
                                 m_writes.pop_front();
                                 if (ec) {
                                     // The far end went away: what is queued is lost, as on a cable.
                                     m_writes.clear();
                                     m_queuedBytes = 0;
                                     return;
                                 }
                                 WriteNext();
                             });
}

}  // namespace sim
