/*
 * Resolves a port number to a device path, looking first at the ports folder's COMn entries and
 * then at the port map file, and maintains that file. Read parses the file into entries plus the
 * lines that are not entries. Assign adds identities, and Save writes the entries and those kept
 * lines back through a temporary file. PortMapLock holds an exclusive flock on a file beside the
 * map, so a caller holding it from Read to Save works on a map no other holder changes meanwhile.
 */
#include "platform/port_map.h"

#include "platform/documents_folder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Text writes this line first and Parse drops any line equal to it, so it is neither an entry nor
// a kept line and does not pile up over saves.
constexpr std::string_view kMapHeader =
    "# Keelsight serial port numbers: one device a line, its number, a tab and the path that opens it.";

// Some editors begin a UTF-8 file with it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The entry COMn of the ports folder as a device path; empty when there is none.
std::string LinkedDevicePath(const fs::path& folder, int port)
{
    const fs::path entry = folder / ("COM" + std::to_string(port));
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts and
    // its target path is returned.
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec || !fs::exists(status))
        return {};
    if (!fs::is_symlink(status))
        return entry.string();
    const fs::path target = fs::read_symlink(entry, ec);
    if (ec)
        return {};
    // A relative target is joined to the folder without normalising: "../pts/3" gives
    // folder/../pts/3.
    return (target.is_absolute() ? target : folder / target).string();
}

// n for a name "COMn" with n in 1 to 255 written without leading zeros, else 0.
int PortNumberOfName(std::string_view name)
{
    // "COM12" gives 12; "COM012", "COM256", "COM-1" and "COM12x" give 0, the last one by the end
    // check.
    if (name.size() < 4 || name.substr(0, 3) != "COM" || name[3] == '0')
        return 0;
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 3, name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size() || n < kFirstPortNumber || n > kLastPortNumber)
        return 0;
    return n;
}

bool IsUsableIdentity(std::string_view identity)
{
    return !identity.empty() && identity.find_first_of("\t\r\n") == std::string_view::npos;
}

}  // namespace

std::string PortsFolder()
{
    if (const char* folder = std::getenv("KEELSIGHT_PORTS_DIR"); folder != nullptr && *folder != '\0')
        return folder;
    const std::string config = UserConfigFolder();
    return config.empty() ? config : config + "/ports";
}

std::string PortMapFile()
{
    const std::string folder = UserConfigFolder();
    return folder.empty() ? folder : folder + "/serial-ports.map";
}

std::string PortDevicePath(int port)
{
    if (port < kFirstPortNumber || port > kLastPortNumber)
        return {};
    const std::string folder = PortsFolder();
    if (!folder.empty()) {
        std::string linked = LinkedDevicePath(folder, port);
        if (!linked.empty())
            return linked;
    }
    const std::string file = PortMapFile();
    if (file.empty())
        return {};
    // The map file is read anew on each call, so the latest save is what resolves the number.
    return PortNumberMap::Load(file).IdentityOf(port);
}

namespace {

bool IsDevicePath(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // status follows links, so a link whose device is gone gives false here.
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

bool PortDeviceExists(int port)
{
    return IsDevicePath(PortDevicePath(port));
}

std::set<int> ExistingPorts()
{
    // What PortDevicePath gives each number: its link in the ports folder, else the port map's device.
    const std::map<int, std::string> links = PortsFolderLinks();
    const std::string file = PortMapFile();
    const PortNumberMap map = file.empty() ? PortNumberMap() : PortNumberMap::Load(file);
    std::set<int> existing;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const auto link = links.find(n);
        // A found link decides even when its device is missing: the map's entry for n is then not
        // tried, as in PortDevicePath.
        if (IsDevicePath(link != links.end() ? link->second : map.IdentityOf(n)))
            existing.insert(n);
    }
    return existing;
}

std::map<int, std::string> PortsFolderLinks()
{
    std::map<int, std::string> links;
    const std::string folder = PortsFolder();
    if (folder.empty())
        return links;
    std::error_code ec;
    // The error code ends the walk at the first failure, so a missing or unreadable folder gives
    // no links rather than an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const int n = PortNumberOfName(it->path().filename().string());
        if (n == 0)
            continue;
        std::string path = LinkedDevicePath(folder, n);
        if (!path.empty())
            links.emplace(n, std::move(path));
    }
    return links;
}

PortNumberMap PortNumberMap::Parse(std::string_view text, std::vector<UnreadMapLine>* unread,
                                   std::vector<std::string>* kept)
{
    PortNumberMap map;
    std::set<std::string, std::less<>> identities;
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    int lineNumber = 0;
    std::string_view line;
    std::string_view asItStood;
    // Both lambdas capture by reference and report the line the loop is on.
    const auto keep = [&] {
        if (kept != nullptr)
            kept->emplace_back(asItStood);
    };
    const auto skip = [&](std::string_view why) {
        if (unread != nullptr)
            unread->push_back({lineNumber, why});
        keep();
    };
    for (size_t at = 0; at < text.size();) {
        // A last line without an LF ends at text.size(). substr clamps the count, so asItStood is
        // then that line without a line end, and at moves past the text, which ends the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        asItStood = text.substr(at, end + 1 - at);
        line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line == kMapHeader)
            continue;
        if (line.empty() || line[0] == '#') {
            keep();
            continue;
        }
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            skip("no tab after the number");
            continue;
        }
        int n = 0;
        // Only the text before the tab is parsed: "+5" and " 5" fail, "5a" stops early, and "-3"
        // reads but fails the range. An overflowing "99999999999" is reported as out of range, not
        // as non-digits.
        const auto [numberEnd, ec] = std::from_chars(line.data(), line.data() + tab, n);
        const bool tooLong = ec == std::errc::result_out_of_range;
        if ((ec != std::errc() && !tooLong) || numberEnd != line.data() + tab) {
            skip("the number is not written in digits alone");
            continue;
        }
        if (tooLong || n < kFirstPortNumber || n > kLastPortNumber) {
            skip("the number is not 1 to 255");
            continue;
        }
        const std::string_view identity = line.substr(tab + 1);
        if (!IsUsableIdentity(identity)) {
            skip("the device path is empty or holds a tab or a carriage return");
            continue;
        }
        // The number is checked before the identity, so a line repeating both is reported as a
        // repeated number.
        if (map.m_byNumber.contains(n)) {
            skip("the number is given on an earlier line");
            continue;
        }
        if (!identities.emplace(identity).second) {
            skip("the device has a number on an earlier line");
            continue;
        }
        map.m_byNumber.emplace(n, identity);
    }
    return map;
}

PortNumberMap PortNumberMap::Load(const std::string& file)
{
    return Read(file).map;
}

PortMapReading PortNumberMap::Read(const std::string& file)
{
    PortMapReading reading;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file leaves error at 0 and the map empty, meaning no numbers have been given
        // yet.
        if (errno != ENOENT)
            reading.error = errno;
        return reading;
    }
    std::string bytes;
    std::array<char, 4096> buffer;
    for (;;) {
        // EINTR retries the read; any other failure keeps its errno, and the bytes read so far are
        // not parsed.
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0)
            bytes.append(buffer.data(), static_cast<size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            reading.error = errno;
            break;
        }
    }
    ::close(fd);
    if (reading.error == 0)
        reading.map = Parse(bytes, &reading.unreadLines, &reading.keptLines);
    return reading;
}

std::string PortNumberMap::Text() const
{
    std::ostringstream text;
    text << kMapHeader << '\n';
    for (const auto& [n, identity] : m_byNumber)
        text << n << '\t' << identity << '\n';
    return text.str();
}

bool PortNumberMap::Save(const std::string& file, std::span<const std::string> kept) const
{
    std::string bytes = Text();
    // Kept lines carry their own line ends, so they go after the entries unchanged.
    for (const std::string& line : kept)
        bytes += line;

    std::error_code ec;
    const fs::path target(file);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // The pid in the name keeps two programs from writing the same temporary file.
    const std::string temporary = file + ".new" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool complete = written == bytes.size() && ::fsync(fd) == 0;
    // close runs first in every case. rename only happens when close, every write and fsync all
    // succeeded; on failure, the target is left as it was.
    if (::close(fd) != 0 || !complete || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int PortNumberMap::NumberOf(std::string_view identity) const
{
    for (const auto& [n, stored] : m_byNumber)
        if (stored == identity)
            return n;
    return 0;
}

std::string PortNumberMap::IdentityOf(int number) const
{
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? std::string() : it->second;
}

int PortNumberMap::Assign(const std::string& identity, const std::map<int, std::string>& reserved)
{
    if (!IsUsableIdentity(identity))
        return 0;
    if (const int known = NumberOf(identity))
        return known;
    // Takes the lowest free number: with 1 and 3 given and 2 reserved, a new identity gets 4. A
    // known identity keeps its number even if that number is reserved.
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (!m_byNumber.contains(n) && !reserved.contains(n)) {
            m_byNumber.emplace(n, identity);
            return n;
        }
    }
    return 0;
}

namespace {

std::function<void(std::chrono::milliseconds)>& LockPause()
{
    static std::function<void(std::chrono::milliseconds)> pause;
    return pause;
}

}  // namespace

void SetPortMapLockPauseForTesting(std::function<void(std::chrono::milliseconds)> pause)
{
    LockPause() = std::move(pause);
}

PortMapLock::PortMapLock(const std::string& mapFile, std::chrono::milliseconds wait)
{
    if (mapFile.empty())
        return;
    const std::string file = mapFile + ".lock";
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    // Time is counted in retry steps, not by a clock: with a 2000 ms wait and a 50 ms retry there
    // are tries at 0, 50 and so on up to 2000, 41 in all, before Busy. A wait of 0 gives one try.
    for (std::chrono::milliseconds waited{0};; waited += kPortMapLockRetry) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Held;
            return;
        }
        // EINTR is retried like a held lock; any other error leaves the state Unavailable, with
        // the descriptor open until destruction.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (waited >= wait) {
            m_state = State::Busy;
            return;
        }
        if (const auto& pause = LockPause())
            pause(kPortMapLockRetry);
        else
            std::this_thread::sleep_for(kPortMapLockRetry);
    }
}

PortMapLock::~PortMapLock()
{
    // Closing the descriptor releases the lock taken through it.
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace platform
