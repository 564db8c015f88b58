// Serial port numbers (1 to 255, shown as "COMn") and the devices behind them. A link named COMn in
// the ports folder gives number n to the device it points to, whatever its path: that is how a
// pseudo-terminal, or any device, becomes a numbered port. The program's port list and the
// communications library both resolve numbers through here, so they always agree.
#pragma once

#include <string>

namespace platform {

inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 255;

// $XDG_CONFIG_HOME/Zelvane, else $HOME/.config/Zelvane; empty when neither variable is set.
std::string UserConfigFolder();

// The environment variable KEELSIGHT_PORTS_DIR when it is set and not empty (tests use it), else
// UserConfigFolder() + "/ports".
std::string PortsFolder();

// The device path of port n: the target of the link COMn in the ports folder (a relative target is
// taken from the ports folder), or the entry itself when it is not a link. Empty when n is outside
// 1 to 255 or the ports folder has no such entry. The device itself may be missing.
std::string PortDevicePath(int port);

}  // namespace platform
