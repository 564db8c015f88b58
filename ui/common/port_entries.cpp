#include "ui/common/port_entries.h"

#include "ui/common/text.h"

#include <algorithm>

namespace ui {

QString PortText(const PortInfo& info)
{
    return FromCp1252(info.name) + QStringLiteral(": ") + FromCp1252(info.description);
}

std::vector<PortEntry> PortBoxEntries(const PortList& ports)
{
    std::vector<PortEntry> entries;
    for (const auto& [number, info] : ports.ports)
        entries.push_back({PortText(info), number});
    std::stable_sort(entries.begin(), entries.end(), [](const PortEntry& a, const PortEntry& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    entries.insert(entries.begin(), {kPortNotSelected, 0});
    return entries;
}

int PortEntryToSelect(const std::vector<PortEntry>& entries, int selectedPort)
{
    if (selectedPort <= 0)
        return 0;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [selectedPort](const PortEntry& e) { return e.port == selectedPort; });
    return found == entries.end() ? 0 : static_cast<int>(found - entries.begin());
}

}  // namespace ui
