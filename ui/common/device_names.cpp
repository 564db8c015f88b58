/*
 * Picks the names of a device's class and function from the application's table, unless the name
 * library has to answer for both.
 */
#include "ui/common/device_names.h"

namespace ui {

DeviceClassAndFunction DeviceNames(const CN2KNameTable& table, const VexLib::ILibN2K& library,
                                   const sNodeInformation& node)
{
    const uint8_t deviceClass = node.name.deviceClass;
    const uint8_t function = node.name.deviceFunction;
    // Without valid product information the version is 0, which never passes the threshold.
    const uint16_t version = node.productValid != 0 ? node.product.nmea2000DatabaseVersion : 0;
    DeviceClassAndFunction names{table.GetDeviceClassName(deviceClass),
                                 table.GetDeviceFunctionName(deviceClass, function)};
    // Both names are replaced together, so the pair always comes from one source; version 1301
    // takes the library's names even when the table holds both.
    if (version > kLibraryNamesAboveDatabaseVersion || names.className.empty() || names.functionName.empty())
        names = {library.GetDeviceClassName(deviceClass), library.GetDeviceFunctionName(deviceClass, function)};
    return names;
}

}  // namespace ui
