// The network view's device list without widgets: its six columns, each cell's text from the
// bus model's records and events, and the row orders of the header clicks.
//
// Every order is a strict weak ordering: rows whose keys are equal compare equal (two devices of
// the same class and function, two device instances with the same low three bits) and the sort is
// stable, so they keep their order.
#pragma once

#include "link/model/n2k_device_records.h"
#include "protocol/lib_n2k.h"
#include "protocol/n2k_name_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::network {

enum NetworkColumn : int {
    kSourceColumn = 0,
    kManufacturerColumn = 1,
    kDeviceFunctionColumn = 2,
    kSerialNumberColumn = 3,
    kDeviceInstanceColumn = 4,
    kFirmwareColumn = 5,
};
inline constexpr int kNetworkColumnCount = 6;

struct NetworkColumnDef {
    const char* header;
    int width;  // pixels
};
const NetworkColumnDef& NetworkColumnOf(int column);

// "%u" of the address.
std::string SourceText(uint8_t address);
// The application table's name of the NAME's manufacturer; empty when the table lacks the code,
// whatever the name library knows.
std::string ManufacturerText(const CN2KNameTable& table, const sCANName& name);
// "%s (%u)": the device function's name (ui/common/device_names.h) and its code.
std::string DeviceFunctionText(const CN2KNameTable& table, const VexLib::ILibN2K& library, const sNodeInformation& node);
// "%u" of the whole device instance byte.
std::string DeviceInstanceText(const sCANName& name);

// The sort keys, one per column, with the header text that chooses each.
enum class SortKey { Source, Manufacturer, DeviceFunction, DeviceInstance, SerialNumber, Firmware };
inline constexpr const char* kSourceHeader = "SRC";
inline constexpr const char* kSerialNumberHeader = "Serial Num";
// The key whose header is exactly the text; none for any other text.
std::optional<SortKey> SelectSortKey(std::string_view header);
const char* SortHeader(SortKey key);

// One direction flag per key for the view's life, all ascending at first; a header click flips
// its key's flag before sorting, so the first click sorts descending.
class SortDirections {
public:
    bool Ascending(SortKey key) const { return m_ascending[Index(key)]; }
    void Toggle(SortKey key) { m_ascending[Index(key)] = !m_ascending[Index(key)]; }

private:
    static std::size_t Index(SortKey key) { return static_cast<std::size_t>(key); }
    std::array<bool, 6> m_ascending = {true, true, true, true, true, true};
};

// Negative, zero or positive as a's key is below, equal to or above b's, in the key's direction.
// Keys come from the records of `nodes`; an address without one compares as an all-empty record.
// Texts compare byte by byte as unsigned bytes; the device instance on its low three bits.
int CompareNodes(SortKey key, bool ascending, uint8_t a, uint8_t b, const NodeTable& nodes, const CN2KNameTable& table);
// Puts the addresses in the key's order, equal keys keeping their order.
void SortAddresses(std::vector<uint8_t>& addresses, SortKey key, bool ascending, const NodeTable& nodes,
                   const CN2KNameTable& table);

}  // namespace ui::network
