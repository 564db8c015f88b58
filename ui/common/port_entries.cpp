/*
 * Builds the port box's entries from the ports present, marks a port that is kept but not present,
 * and finds which entry to select. Entries are sorted by text, ignoring case, and the empty entry
 * stays first. Selection looks up the port number, because positions shift with every refill.
 */
#include "ui/common/port_entries.h"

#include "ui/common/text.h"

#include <algorithm>

namespace ui {

QString PortText(const PortInfo& info)
{
    return FromCp1252(info.name) + QStringLiteral(": ") + FromCp1252(info.description);
}

namespace {

void SortByText(std::vector<PortEntry>::iterator first, std::vector<PortEntry>::iterator last)
{
    // A stable sort keeps texts that differ only in case in their earlier order.
    std::stable_sort(first, last, [](const PortEntry& a, const PortEntry& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
}

}  // namespace

std::vector<PortEntry> PortBoxEntries(const PortList& ports)
{
    std::vector<PortEntry> entries;
    for (const auto& [number, info] : ports.ports)
        entries.push_back({PortText(info), number});
    SortByText(entries.begin(), entries.end());
    // The empty entry is inserted after sorting, so " - NOT SELECTED - " never moves among the
    // ports.
    entries.insert(entries.begin(), {kPortNotSelected, 0});
    return entries;
}

QString AbsentPortText(int port)
{
    return QStringLiteral("COM%1").arg(port) + kNotPresent;
}

std::vector<PortEntry> WithAbsentPort(std::vector<PortEntry> entries, int port)
{
    // 0 is the empty entry's number and a negative number is no port, so neither marks anything.
    if (port <= 0)
        return entries;
    const auto found =
        std::find_if(entries.begin(), entries.end(), [port](const PortEntry& e) { return e.port == port; });
    if (found != entries.end())
        found->text = AbsentPortText(port);
    else
        entries.push_back({AbsentPortText(port), port});
    // The empty entry stays first.
    const bool hasEmpty = !entries.empty() && entries.front().port == 0;
    SortByText(entries.begin() + (hasEmpty ? 1 : 0), entries.end());
    return entries;
}

int PortEntryToSelect(const std::vector<PortEntry>& entries, int selectedPort)
{
    if (selectedPort <= 0)
        return 0;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [selectedPort](const PortEntry& e) { return e.port == selectedPort; });
    // When the port is gone this falls back to position 0, which is the empty entry in a list from
    // PortBoxEntries.
    return found == entries.end() ? 0 : static_cast<int>(found - entries.begin());
}

}  // namespace ui
