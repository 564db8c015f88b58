/*
 * Defines the network list's columns and which headers sort, builds cell texts from CAN names and
 * node records, and orders addresses by a sort key. Headers and sort keys are matched by text in
 * SelectSortKey and SortHeader, so kSortHeaders need not follow the column order (it puts "Serial
 * Num" before "D. Instance"). SortAddresses sorts stably through CompareNodes, which negates
 * CompareAscending for descending order.
 */
#include "ui/views/network/network_rows.h"

#include "ui/common/device_names.h"

#include <boost/format.hpp>

#include <algorithm>
#include <tuple>

namespace ui::network {

namespace {

// The array's order fixes each column's index.
constexpr std::array<NetworkColumnDef, kNetworkColumnCount> kColumns = {{
    {"SRC", 50},
    {"Manufacturer", 150},
    {"Device Function", 200},
    {"Serial Num", 100},
    {"D. Instance", 100},
    {"Firmware", 100},
}};

struct SortHeaderDef {
    SortKey key;
    const char* header;
};
constexpr std::array<SortHeaderDef, 6> kSortHeaders = {{
    {SortKey::Source, kSourceHeader},
    {SortKey::Manufacturer, "Manufacturer"},
    {SortKey::DeviceFunction, "Device Function"},
    {SortKey::DeviceInstance, "D. Instance"},
    {SortKey::SerialNumber, kSerialNumberHeader},
    {SortKey::Firmware, "Firmware"},
}};

const sNodeInformation& RecordOf(uint8_t address, const NodeTable& nodes)
{
    // An address with no record compares as a default-built record; the object is static so the
    // returned reference stays valid.
    static const sNodeInformation kEmpty{};
    const auto found = nodes.find(address);
    return found != nodes.end() ? found->second : kEmpty;
}

template <class T>
int Sign(const T& a, const T& b)
{
    // Only operator< is used, so any key type with < works.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareAscending(SortKey key, uint8_t a, uint8_t b, const NodeTable& nodes, const CN2KNameTable& table)
{
    const sNodeInformation& x = RecordOf(a, nodes);
    const sNodeInformation& y = RecordOf(b, nodes);
    switch (key) {
    case SortKey::Source: return Sign(a, b);
    case SortKey::Manufacturer:
        return Sign(ManufacturerText(table, x.name), ManufacturerText(table, y.name));
    case SortKey::DeviceFunction:
        // The device function is ordered by class and then function number, not by the displayed
        // text.
        return Sign(std::tuple(x.name.deviceClass, x.name.deviceFunction),
                    std::tuple(y.name.deviceClass, y.name.deviceFunction));
    case SortKey::DeviceInstance:
        // Only deviceInstanceLower is compared.
        return Sign(x.name.deviceInstanceLower, y.name.deviceInstanceLower);
    case SortKey::SerialNumber: return Sign(x.product.modelSerialCode, y.product.modelSerialCode);
    case SortKey::Firmware: return Sign(x.product.softwareVersionCode, y.product.softwareVersionCode);
    }
    return 0;
}

}  // namespace

const NetworkColumnDef& NetworkColumnOf(int column)
{
    // Out-of-range columns are clamped: -1 gives "SRC" and 99 gives "Firmware".
    return kColumns[static_cast<std::size_t>(std::clamp(column, 0, kNetworkColumnCount - 1))];
}

std::string SourceText(uint8_t address) { return std::to_string(address); }

std::string ManufacturerText(const CN2KNameTable& table, const sCANName& name)
{
    // Only the low 11 bits of the manufacturer code are looked up.
    return table.GetManufacturerName(name.manufacturerCode & 0x7FF);
}

std::string DeviceFunctionText(const CN2KNameTable& table, const VexLib::ILibN2K& library, const sNodeInformation& node)
{
    return (boost::format("%s (%u)") % DeviceNames(table, library, node).functionName %
            static_cast<unsigned>(node.name.deviceFunction))
        .str();
}

std::string DeviceInstanceText(const sCANName& name) { return std::to_string(DeviceInstance(name)); }

std::optional<SortKey> SelectSortKey(std::string_view header)
{
    for (const SortHeaderDef& def : kSortHeaders)
        if (header == def.header)
            return def.key;
    return std::nullopt;
}

const char* SortHeader(SortKey key)
{
    for (const SortHeaderDef& def : kSortHeaders)
        if (def.key == key)
            return def.header;
    // An unknown key falls back to the "SRC" header.
    return kSourceHeader;
}

int CompareNodes(SortKey key, bool ascending, uint8_t a, uint8_t b, const NodeTable& nodes, const CN2KNameTable& table)
{
    const int order = CompareAscending(key, a, b, nodes, table);
    return ascending ? order : -order;
}

void SortAddresses(std::vector<uint8_t>& addresses, SortKey key, bool ascending, const NodeTable& nodes,
                   const CN2KNameTable& table)
{
    // Stable sorting keeps equal rows in their incoming order.
    std::stable_sort(addresses.begin(), addresses.end(), [&](uint8_t a, uint8_t b) {
        return CompareNodes(key, ascending, a, b, nodes, table) < 0;
    });
}

}  // namespace ui::network
