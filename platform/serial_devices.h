// The serial devices of the computer, found in the device folders the kernel and udev keep, and
// the port scan that gives new ones their numbers in the port map (port_map.h).
//
// Devices are found in this order, each once: the identities under /dev/serial/by-id (vendor,
// model and serial number: the same adapter keeps its number in any USB socket), then the kernel's
// UARTs (ttyS, ttyAMA; a ttyS node with no hardware behind it is left out), USB serial adapters
// (ttyUSB) and modems (ttyACM) that have no by-id identity.
#pragma once

#include "platform/port_map.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where the device folders are; tests point them at a tree of their own.
struct SerialDeviceRoots {
    std::string dev = "/dev";
    std::string sysClassTty = "/sys/class/tty";
    std::string udevData = "/run/udev/data";
};

struct SerialDevice {
    std::string identity;     // the stable path that opens it: by-id link, else the device node
    std::string kernelName;   // "ttyUSB0"
    std::string description;  // Windows-1252; empty when none could be read
};

// Nothing when the kernel's list of terminals cannot be read.
std::optional<std::vector<SerialDevice>> DiscoverSerialDevices(const SerialDeviceRoots& roots);

// The device's description, in Windows-1252: udev's ID_MODEL_FROM_DATABASE, else ID_MODEL
// (underscores read as blanks), else the product text of its USB device, else its driver's name;
// empty when none can be read.
std::string SerialDeviceDescription(const SerialDeviceRoots& roots, const std::string& kernelName);

// A port the scan found present.
struct PresentPort {
    int number = 0;           // 0: the device has no number (all 255 are taken)
    std::string portName;     // "COMn", or the kernel name of a device without a number
    std::string description;  // as SerialDeviceDescription; empty when none
};

// Finds the devices, gives every new one the lowest free number and stores it in the port map
// file, and lists what is present: each device found, by its number (a device whose number a
// ports-folder link has taken shows its kernel name), and each ports-folder link whose device
// exists. Sorted by number, devices without one last. Nothing when the devices cannot be listed.
//
// Stored numbers are never dropped, whether their devices are present or not. When the map file
// cannot be read, or another program holds its lock past kPortMapLockWait, the scan works from
// what it read: new devices get no number and nothing is stored. What went wrong with the map
// (that, unreadable lines, a failed save) comes in `mapNotes`, a line of text each, for the
// port-scan log.
// `lockWait` bounds the wait for another program's lock on the map; a periodic poll, which runs
// again a moment later, passes zero so that it never holds up the user-interface thread.
std::optional<std::vector<PresentPort>> ScanSerialPorts(const SerialDeviceRoots& roots = {},
                                                        std::vector<std::string>* mapNotes = nullptr,
                                                        std::chrono::milliseconds lockWait = kPortMapLockWait);

}  // namespace platform
