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

// "%s: %s" of the port's name and description: its entry in the port box and its connection's title.
QString PortText(const PortInfo& info);

// The empty entry first, then each port's text, sorted by text.
std::vector<PortEntry> PortBoxEntries(const PortList& ports);

// The position to select after a refill: the first entry holding the port that was selected,
// else the first entry.
int PortEntryToSelect(const std::vector<PortEntry>& entries, int selectedPort);

}  // namespace ui
