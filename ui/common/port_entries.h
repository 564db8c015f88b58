// What the communications bar's port box lists, and which entry it keeps selected after a refill.
// An entry's position is not its port number: the box is found by item data, never by position.
// Besides the ports present, the box lists the port the active connection keeps though it is not
// present (unplugged, or refused as not present), so that it shows as what it is.
#pragma once

#include "link/app/port_list.h"

#include <QString>

#include <vector>

namespace ui {

inline const QString kPortNotSelected = QStringLiteral(" - NOT SELECTED - ");

struct PortEntry {
    QString text;
    int port = 0;  // the item data; 0 for the empty entry
    bool operator==(const PortEntry&) const = default;
};

// "%s: %s" of the port's name and description: its entry in the port box and its connection's title.
QString PortText(const PortInfo& info);

// The empty entry first, then each port's text, sorted by text.
std::vector<PortEntry> PortBoxEntries(const PortList& ports);

// The position to select after a refill: the first entry holding the port that was selected,
// else the first entry.
int PortEntryToSelect(const std::vector<PortEntry>& entries, int selectedPort);

// What follows a port a connection keeps while it is not present: "COM7 (not present)" in the port
// box, "COM 7 (not present)" in the status bar.
inline const QString kNotPresent = QStringLiteral(" (not present)");
QString AbsentPortText(int port);

// The entries with the port (a number above 0) as one that is not present: the list's own entry
// for it renamed, or an entry added in its place by text; other numbers change nothing.
std::vector<PortEntry> WithAbsentPort(std::vector<PortEntry> entries, int port);

}  // namespace ui
