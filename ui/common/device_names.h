// The names the device views give a device's class and function. The application's own table is
// asked first; both names come from the name library instead when the device's NMEA 2000 database
// version (from its product information, 0 without it) is above 1300, or when the application's
// table lacks either name.
#pragma once

#include "link/model/n2k_device_records.h"
#include "protocol/lib_n2k.h"
#include "protocol/n2k_name_table.h"

#include <string>

namespace ui {

inline constexpr uint16_t kLibraryNamesAboveDatabaseVersion = 1300;

struct DeviceClassAndFunction {
    std::string className;
    std::string functionName;
};

DeviceClassAndFunction DeviceNames(const CN2KNameTable& table, const VexLib::ILibN2K& library,
                                   const sNodeInformation& node);

}  // namespace ui
