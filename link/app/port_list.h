// The serial ports of the computer and the baud rates the user may choose, application-wide. The
// application builds one at start (which scans at once), the main frame scans again whenever a
// serial port arrives or goes. Each scan writes a small port-scan log into the log directory.
#pragma once

#include "platform/serial_devices.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct PortInfo {
    std::string name;         // "COM%d"
    std::string description;  // the device's description; empty when none
};

class PortList {
public:
    // Scans at once. The log directory is the application's: a scan that finds it empty sets it to
    // the user's documents folder. Tests give the device folders of their own.
    explicit PortList(std::string& logDirectory, platform::SerialDeviceRoots roots = {});

    // Rebuilds the map and writes the port-scan log "comx_<UTC time>.txt" (Windows-1252, CRLF): one
    // line per present device, its port name, then " (match)" when a numbered port has that name;
    // then a line for each thing that went wrong with the port map file.
    // False when the present devices could not be listed; the numbered ports found stay in the map.
    bool Enumerate();

    // Numbers outside 1 to 255 are never found.
    bool HasPort(int port) const;
    bool HasBaud(int baud) const;

    std::map<uint8_t, PortInfo> ports;
    std::vector<int32_t> baudRates;
    // The numbers of the ports the last scan found present; none when it could not list the devices.
    std::optional<std::set<int>> presentPorts;

private:
    std::string& m_logDirectory;
    platform::SerialDeviceRoots m_roots;
};
