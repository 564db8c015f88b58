/*
 * Finds the serial devices under the given roots from sysfs, the device folder and udev's
 * database, describes each one, and gives each a port number through the port map.
 * DiscoverSerialDevices lists the by-id links first, in path order, then the kernel tty nodes that
 * have hardware and no by-id link, in prefix and number order. ScanSerialPorts reads the map under
 * its lock, assigns or looks up a number for each device, saves the map when it changed, adds the
 * ports folder's links and sorts by number. Descriptions come from udev's model properties, then
 * the USB product text, then the driver's name, recoded to Windows-1252.
 */
#include "platform/serial_devices.h"

#include "platform/cp1252.h"
#include "platform/port_map.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Kernel names of serial devices, in the order they are numbered; UARTs first.
constexpr std::array<std::string_view, 4> kKernelPrefixes = {"ttyS", "ttyAMA", "ttyUSB", "ttyACM"};
// The first two prefixes, ttyS and ttyAMA, are the UARTs, whose nodes can exist with no port
// behind them; HasHardware reads their port type.
constexpr size_t kUartPrefixes = 2;
// How far above its tty node a USB device's product text is looked for.
constexpr int kProductSearchDepth = 4;

std::string ReadFirstLine(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (in)
        std::getline(in, line);
    // Trailing carriage returns and spaces are dropped; a file that cannot be opened gives an
    // empty line.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    // The error-code form: a path that cannot be checked counts as absent instead of throwing.
    return fs::exists(path, ec);
}

// The prefix index and number of a kernel serial-device name ("ttyUSB3" -> 2, 3), or nothing.
std::optional<std::pair<size_t, unsigned>> ParseKernelName(std::string_view name)
{
    for (size_t i = 0; i < kKernelPrefixes.size(); ++i) {
        const std::string_view prefix = kKernelPrefixes[i];
        // A bare prefix such as "ttyUSB" has no number and is skipped.
        if (!name.starts_with(prefix) || name.size() == prefix.size())
            continue;
        unsigned number = 0;
        const auto [end, ec] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), number);
        // Everything after the prefix must be digits: "ttyUSB3x" and "ttyS-1" match nothing.
        if (ec == std::errc() && end == name.data() + name.size())
            return std::make_pair(i, number);
    }
    return std::nullopt;
}

// A UART node without hardware behind it has no device, or reports the port type 0 (unknown).
bool HasHardware(const fs::path& sysEntry, bool isUart)
{
    if (!Exists(sysEntry / "device"))
        return false;
    // A non-UART with a device link, or a UART without a type file, counts as hardware.
    if (!isUart || !Exists(sysEntry / "type"))
        return true;
    const std::string type = ReadFirstLine(sysEntry / "type");
    return !type.empty() && type != "0";
}

// Device texts come as UTF-8; what has no Windows-1252 byte becomes '?', control characters go.
std::string Utf8ToWindows1252(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = utf8::Next(text, at);
        if (!c) {
            out += '?';
            continue;
        }
        // Controls below 0x20 and DEL are dropped, so a tab inside a model name disappears.
        if (*c < 0x20 || *c == 0x7F)
            continue;
        // The code page keeps five C1 controls as bytes; a device text has no use for them.
        out += *c >= 0x80 && *c < 0xA0 ? '?' : cp1252::Encode(*c);
    }
    return out;
}

std::map<std::string, std::string> UdevProperties(const SerialDeviceRoots& roots, const fs::path& sysEntry)
{
    std::map<std::string, std::string> properties;
    // The node's major and minor numbers; udev's record for a character device is named "c"
    // followed by them.
    const std::string numbers = ReadFirstLine(sysEntry / "dev");
    if (numbers.empty())
        return properties;
    std::ifstream in(fs::path(roots.udevData) / ("c" + numbers), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("E:"))
            continue;
        const size_t equals = line.find('=');
        // "E:ID_MODEL=Foo" gives the key ID_MODEL and the value Foo; emplace keeps the first of
        // duplicate keys.
        if (equals != std::string::npos)
            properties.emplace(line.substr(2, equals - 2), line.substr(equals + 1));
    }
    return properties;
}

std::string UsbProductText(const fs::path& sysEntry)
{
    std::error_code ec;
    // Resolving the device link gives its real place in sysfs, so parent_path climbs the device
    // tree; the device itself and up to three parents are tried.
    fs::path node = fs::canonical(sysEntry / "device", ec);
    if (ec)
        return {};
    for (int level = 0; level < kProductSearchDepth && node.has_relative_path(); ++level) {
        if (Exists(node / "product"))
            return ReadFirstLine(node / "product");
        node = node.parent_path();
    }
    return {};
}

struct KernelDevice {
    size_t prefix;
    unsigned number;
    std::string name;
};

bool operator<(const KernelDevice& a, const KernelDevice& b)
{
    // Prefix order, then the number: ttyS1 comes before ttyUSB0, and ttyUSB2 before ttyUSB10.
    return std::tie(a.prefix, a.number) < std::tie(b.prefix, b.number);
}

// The lock wait in whole seconds, for the note about a busy map.
constexpr long long kLockWaitSeconds = std::chrono::duration_cast<std::chrono::seconds>(kPortMapLockWait).count();

// Past this many, the unread lines of the port map are counted in the scan log, not listed.
constexpr size_t kUnreadLinesListed = 10;

std::string MapNote(std::string_view text)
{
    return "serial-ports.map" + std::string(text);
}

void NoteReading(const PortMapReading& reading, std::vector<std::string>& notes)
{
    if (reading.error != 0)
        notes.push_back(MapNote(" cannot be read (" + std::generic_category().message(reading.error) +
                                "): no device gets its number and nothing is stored"));
    for (size_t i = 0; i < reading.unreadLines.size() && i < kUnreadLinesListed; ++i)
        notes.push_back(MapNote(" line " + std::to_string(reading.unreadLines[i].line) + " skipped: " +
                                std::string(reading.unreadLines[i].why)));
    // With 13 unread lines, ten are listed and one note says 3 more lines skipped.
    if (reading.unreadLines.size() > kUnreadLinesListed)
        notes.push_back(
            MapNote(": " + std::to_string(reading.unreadLines.size() - kUnreadLinesListed) + " more lines skipped"));
}

}  // namespace

std::optional<std::vector<SerialDevice>> DiscoverSerialDevices(const SerialDeviceRoots& roots)
{
    std::error_code ec;
    fs::directory_iterator ttys(roots.sysClassTty, ec);
    // A missing tty class folder gives nothing at all, which callers can tell apart from an empty
    // list.
    if (ec)
        return std::nullopt;
    std::vector<KernelDevice> kernel;
    for (fs::directory_iterator end; !ec && ttys != end; ttys.increment(ec)) {
        std::string name = ttys->path().filename().string();
        const auto parsed = ParseKernelName(name);
        // A node is kept only when its name parses, it has hardware and its node exists under the
        // device folder.
        if (!parsed || !HasHardware(ttys->path(), parsed->first < kUartPrefixes) ||
            !Exists(fs::path(roots.dev) / name))
            continue;
        kernel.push_back({parsed->first, parsed->second, std::move(name)});
    }
    // An error part way through the folder drops the partial list.
    if (ec)
        return std::nullopt;
    std::sort(kernel.begin(), kernel.end());

    std::vector<SerialDevice> devices;
    std::set<std::string> byIdTargets;
    std::vector<fs::path> byId;
    const fs::path byIdFolder = fs::path(roots.dev) / "serial" / "by-id";
    for (fs::directory_iterator it(byIdFolder, ec), end; !ec && it != end; it.increment(ec))
        byId.push_back(it->path());
    // Sorted by path, so the order does not depend on the order in which the folder lists its
    // entries.
    std::sort(byId.begin(), byId.end());
    for (const fs::path& link : byId) {
        std::error_code linkEc;
        // Resolves the link to the kernel node; a broken link is left out.
        const fs::path target = fs::canonical(link, linkEc);
        if (linkEc)
            continue;
        std::string kernelName = target.filename().string();
        byIdTargets.insert(kernelName);
        devices.push_back({link.string(), kernelName, SerialDeviceDescription(roots, kernelName)});
    }
    for (const KernelDevice& device : kernel) {
        // A device already reached through a by-id link is not listed a second time under its
        // kernel name.
        if (byIdTargets.contains(device.name))
            continue;
        devices.push_back({(fs::path(roots.dev) / device.name).string(), device.name,
                           SerialDeviceDescription(roots, device.name)});
    }
    return devices;
}

std::string SerialDeviceDescription(const SerialDeviceRoots& roots, const std::string& kernelName)
{
    // Only a plain name directly under the tty class folder is looked up.
    if (kernelName.empty() || kernelName.find('/') != std::string::npos)
        return {};
    const fs::path sysEntry = fs::path(roots.sysClassTty) / kernelName;
    if (!Exists(sysEntry))
        return {};
    const auto properties = UdevProperties(roots, sysEntry);
    if (const auto it = properties.find("ID_MODEL_FROM_DATABASE"); it != properties.end() && !it->second.empty())
        return Utf8ToWindows1252(it->second);
    if (const auto it = properties.find("ID_MODEL"); it != properties.end() && !it->second.empty()) {
        std::string model = it->second;
        // "USB_Serial" becomes "USB Serial".
        std::replace(model.begin(), model.end(), '_', ' ');
        return Utf8ToWindows1252(model);
    }
    if (std::string product = UsbProductText(sysEntry); !product.empty())
        return Utf8ToWindows1252(product);
    std::error_code ec;
    const fs::path driver = fs::read_symlink(sysEntry / "device" / "driver", ec);
    return ec ? std::string() : Utf8ToWindows1252(driver.filename().string());
}

std::optional<std::vector<PresentPort>> ScanSerialPorts(const SerialDeviceRoots& roots,
                                                        std::vector<std::string>* mapNotes,
                                                        std::chrono::milliseconds lockWait)
{
    auto devices = DiscoverSerialDevices(roots);
    if (!devices)
        return std::nullopt;
    const std::map<int, std::string> links = PortsFolderLinks();

    std::vector<PresentPort> present;
    std::vector<std::string> notes;
    const std::string mapFile = PortMapFile();
    {
        // The lock is held for the read, the numbering and the save, and released at the end of
        // this block.
        const PortMapLock lock(mapFile, lockWait);
        // Without a map file the reading is empty; assign stays false, so devices get no numbers.
        PortMapReading reading = mapFile.empty() ? PortMapReading{} : PortNumberMap::Read(mapFile);
        NoteReading(reading, notes);
        const bool busy = lock.GetState() == PortMapLock::State::Busy;
        if (busy)
            notes.push_back(MapNote(" is locked by another program: after " + std::to_string(kLockWaitSeconds) +
                                    " s, new devices get no number and nothing is stored"));
        // New numbers are handed out only where they can be stored: saving over a map that cannot be
        // read would lose it, and another program holding the lock may be handing numbers out itself.
        const bool assign = !mapFile.empty() && reading.error == 0 && !busy;
        PortNumberMap& map = reading.map;
        const PortNumberMap before = map;
        for (const SerialDevice& device : *devices) {
            // Without assignment only numbers already in the map are used, so known devices keep
            // theirs.
            const int n = assign ? map.Assign(device.identity, links) : map.NumberOf(device.identity);
            // A number also taken by a ports-folder link is not the device's to show: it is listed
            // by kernel name with number 0.
            const bool reachable = n != 0 && !links.contains(n);
            present.push_back({reachable ? n : 0, reachable ? "COM" + std::to_string(n) : device.kernelName,
                               device.description});
        }
        // Saved only when a number was added, keeping the lines that could not be read.
        if (!(map == before) && !map.Save(mapFile, reading.keptLines))
            notes.push_back(MapNote(" cannot be written: the new numbers are not stored"));
    }
    // The notes are handed over only when the caller asked for them.
    if (mapNotes != nullptr)
        *mapNotes = std::move(notes);

    for (const auto& [n, path] : links) {
        std::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        // A link whose target cannot be resolved, or is a folder, is left out.
        if (ec || fs::is_directory(target, ec))
            continue;
        present.push_back({n, "COM" + std::to_string(n), SerialDeviceDescription(roots, target.filename().string())});
    }
    std::stable_sort(present.begin(), present.end(), [](const PresentPort& a, const PresentPort& b) {
        // Number 0 sorts as 256, so unnumbered ports follow numbered ones below 256, and the
        // stable sort keeps the discovery order among equals: 3, 0, 1 becomes 1, 3, 0.
        return (a.number == 0 ? 256 : a.number) < (b.number == 0 ? 256 : b.number);
    });
    return present;
}

}  // namespace platform
