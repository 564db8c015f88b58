// Serial port numbers (1 to 255, shown as "COMn") and the devices behind them.
//
// Two sources give a number a device. A link named COMn in the ports folder gives number n to the
// device it points to, whatever its path: that is how a pseudo-terminal, or any device, becomes a
// numbered port, and such a link wins over the stored numbers. The stored numbers (the port map
// file in the user's configuration folder) give every serial device the program has seen a number
// that stays the same across runs; the port scan (serial_devices.h) hands out new ones.
//
// The program's port list and the communications library both resolve numbers through
// PortDevicePath, so they always agree. Resolving only reads; only the scan writes the file.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 255;

// The environment variable KEELSIGHT_PORTS_DIR when it is set and not empty (tests use it), else
// UserConfigFolder() + "/ports" (documents_folder.h); empty when there is no configuration folder.
std::string PortsFolder();

// UserConfigFolder() + "/serial-ports.map"; empty when there is no configuration folder.
std::string PortMapFile();

// The device path of port n: the target of the link COMn in the ports folder (a relative target is
// taken from the ports folder, an entry that is not a link is its own device), else the device the
// port map file gives n. Empty when n is outside 1 to 255 or neither source knows it. The device
// itself may be missing.
std::string PortDevicePath(int port);

// True when PortDevicePath(port) names something that exists and is not a folder. Opens nothing.
bool PortDeviceExists(int port);

// The numbers from 1 to 255 for which PortDeviceExists is true, with the ports folder and the port
// map file each read once for all of them.
std::set<int> ExistingPorts();

// The COMn entries of the ports folder with n in 1 to 255, by number: their device paths as
// PortDevicePath gives them.
std::map<int, std::string> PortsFolderLinks();

// A line of a port map that cannot be read: its number, counted from 1, and why.
struct UnreadMapLine {
    int line = 0;
    std::string_view why;
};

struct PortMapReading;

// The stored numbers: each device, by its identity (the stable path that opens it), keeps the
// number it was given for good; numbers are never handed to another device.
class PortNumberMap {
public:
    // Reads a map's text, with LF or CRLF line ends; a UTF-8 byte-order mark before the first line
    // is not part of it. A line that cannot be read is skipped, and told in `unread` when it is
    // given; every other entry is kept. When two lines give one number, or one device two numbers,
    // the first line holds. `kept`, when it is given, gets every line that is not an entry (comments,
    // blank lines and the skipped ones) exactly as it stood, line end included, in file order; the
    // header line that Text() writes is not kept, since Text() writes it again.
    static PortNumberMap Parse(std::string_view text, std::vector<UnreadMapLine>* unread = nullptr,
                               std::vector<std::string>* kept = nullptr);
    // Parse on the file's bytes; a missing or unreadable file gives an empty map.
    static PortNumberMap Load(const std::string& file);
    // As Load, telling a missing file apart from one that is there and cannot be read.
    static PortMapReading Read(const std::string& file);

    // The map as the file holds it, a header line first; Parse gives the same map back.
    std::string Text() const;
    // Writes the whole map to a temporary file beside the target and renames it over the target,
    // so a reader sees the old map or the new one, never a part. The `kept` lines, the ones the last
    // read did not take as entries, follow the entries byte for byte: a save never drops what
    // someone wrote, and a line that could not be read stays one that cannot. False when it cannot.
    bool Save(const std::string& file, std::span<const std::string> kept = {}) const;

    // 0 when the identity has no number.
    int NumberOf(std::string_view identity) const;
    // Empty when the number is not given.
    std::string IdentityOf(int number) const;
    // The identity's number; a new identity takes the lowest number that is neither given nor
    // reserved. 0, with nothing stored, when every number is taken.
    int Assign(const std::string& identity, const std::map<int, std::string>& reserved);

    const std::map<int, std::string>& Entries() const { return m_byNumber; }
    bool operator==(const PortNumberMap&) const = default;

private:
    std::map<int, std::string> m_byNumber;
};

struct PortMapReading {
    PortNumberMap map;
    std::vector<UnreadMapLine> unreadLines;
    // Every line that is not an entry, as Parse keeps it, for the next save.
    std::vector<std::string> keptLines;
    // The errno of a file that is there but cannot be read (its map is then empty); 0 otherwise.
    int error = 0;
};

// How long a scan waits for another program to let go of the port map before it works from what
// it read, without storing anything.
inline constexpr std::chrono::milliseconds kPortMapLockWait{2000};
inline constexpr std::chrono::milliseconds kPortMapLockRetry{50};

// An exclusive lock on the port map for the object's lifetime, so that two programs do not hand out
// one number at once. It is taken on a file beside the map, since saving replaces the map's file.
class PortMapLock {
public:
    enum class State {
        Held,
        Busy,          // another holder kept it for the whole wait
        Unavailable,   // the lock file cannot be opened or locked here at all
    };

    // Tries at once, then again every kPortMapLockRetry until `wait` has passed.
    explicit PortMapLock(const std::string& mapFile, std::chrono::milliseconds wait = kPortMapLockWait);
    ~PortMapLock();
    PortMapLock(const PortMapLock&) = delete;
    PortMapLock& operator=(const PortMapLock&) = delete;

    State GetState() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

// Tests replace the pause between two tries of PortMapLock (the thread sleeps) with their own, so
// that no test waits for the lock in earnest; an empty function gives the sleep back.
void SetPortMapLockPauseForTesting(std::function<void(std::chrono::milliseconds)> pause);

}  // namespace platform
