// What the communications bar's port box lists, and which entry it keeps selected after a refill.
// An entry's position is not its port number: the box is found by item data, never by position.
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

// The empty entry first, then "%s: %s" of each port's name and description, sorted by text.
std::vector<PortEntry> PortBoxEntries(const PortList& ports);

// The position to select after a refill: the first entry holding the port that was selected,
// else the first entry.
int PortEntryToSelect(const std::vector<PortEntry>& entries, int selectedPort);

}  // namespace ui
