/*
 * Builds the application's list of serial ports. Enumerate fills the map from the numbered ports,
 * calling each "COM<n>", and keeps the set of numbers the device scan found present. It then gives
 * each present device's description to the numbered port of the same name, and writes what it saw
 * to a fresh scan log.
 */
#include "link/app/port_list.h"

#include "platform/documents_folder.h"
#include "platform/port_map.h"
#include "platform/utc_clock.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

std::string PortName(int port)
{
    char name[16];
    // 16 bytes hold "COM" and any int, e.g. "COM-2147483648" is 14 characters plus the terminator.
    std::snprintf(name, sizeof name, "COM%d", port);
    return name;
}

std::string ScanLogPath(const std::string& directory)
{
    return directory + "/comx_" + platform::UtcStamp(platform::UtcNow()) + ".txt";
}

}  // namespace

PortList::PortList(std::string& logDirectory, platform::SerialDeviceRoots roots)
    : baudRates{4800, 9600, 19200, 38400, 57600, 115200, 230400}, m_logDirectory(logDirectory),
      m_roots(std::move(roots))
{
    Enumerate();
}

bool PortList::Enumerate()
{
    ports.clear();
    // The scan hands out the numbers of new devices, so it runs before the numbers are probed.
    std::vector<std::string> mapNotes;
    const auto present = platform::ScanSerialPorts(m_roots, &mapNotes);
    // Reset first, so a failed listing leaves no set rather than the previous scan's.
    presentPorts.reset();
    if (present) {
        presentPorts.emplace();
        for (const platform::PresentPort& device : *present)
            if (device.number != 0)
                presentPorts->insert(device.number);
    }
    for (int n : platform::ExistingPorts())
        ports.emplace(static_cast<uint8_t>(n), PortInfo{PortName(n), {}});

    std::ofstream log;
    if (platform::DefaultToDocumentsFolder(m_logDirectory))
        log.open(ScanLogPath(m_logDirectory), std::ios::binary | std::ios::trunc);

    // This returns only after the log is truncated and the numbered ports are mapped, so a failed
    // listing still leaves both.
    if (!present)
        return false;
    for (const platform::PresentPort& device : *present) {
        log << device.portName;
        PortInfo* matched = nullptr;
        // The loop does not stop at the first match. Each numbered port with this name logs "
        // (match)", and the last one takes the description.
        for (auto& [n, info] : ports) {
            if (info.name == device.portName) {
                matched = &info;
                log << " (match)";
            }
        }
        log << "\r\n";
        if (matched)
            matched->description = device.description;
    }
    for (const std::string& note : mapNotes)
        log << note << "\r\n";
    return true;
}

bool PortList::HasPort(int port) const
{
    // The range is checked before the cast, so 256 cannot wrap to port 0.
    return port >= 0 && port <= 255 && ports.contains(static_cast<uint8_t>(port));
}

bool PortList::HasBaud(int baud) const
{
    return std::find(baudRates.begin(), baudRates.end(), baud) != baudRates.end();
}
