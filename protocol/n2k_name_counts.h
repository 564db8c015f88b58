// Generated from protocol/data/ by tools/n2k_tables (README, "NMEA 2000 tables"): edit the data, not this file.
// Row counts of the two NMEA 2000 name tables.
#pragma once

#include <cstdint>

inline constexpr uint32_t kAppDeviceClassCount = 11;
inline constexpr uint32_t kAppDeviceFunctionRowCount = 45;
inline constexpr uint32_t kAppManufacturerCount = 95;
inline constexpr uint32_t kLibDeviceClassCount = 17;
inline constexpr uint32_t kLibDeviceFunctionRowCount = 105;
inline constexpr uint32_t kIndustryGroupCount = 8;
inline constexpr uint32_t kManufacturerCodeCount = 94;
