// Generated from protocol/data/ by tools/n2k_tables (README, "NMEA 2000 tables"): edit the data, not this file.
// Row counts of the NMEA 2000 tables, and the data-dictionary rows the code names.
#pragma once

#include <cstdint>

inline constexpr uint32_t kPGNDefCount = 122;
inline constexpr uint32_t kN2KFieldDefCount = 1147;
inline constexpr uint32_t kDataDictCount = 310;
inline constexpr uint32_t kBasicKindCount = 18;
inline constexpr uint32_t kDDEnumValueCount = 333;
inline constexpr uint32_t kRepoMappingCount = 295;

inline constexpr uint16_t kDDRowReserved = 1;
inline constexpr uint16_t kDDRowBinaryBitField = 141;
