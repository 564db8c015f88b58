// The rows of the two NMEA 2000 name tables: the application's older list (CN2KNameTable) and the
// name library's newer one (VexLib::LibN2K_impl). Rows live in n2k_name_rows.cpp, generated from
// protocol/data/n2k_names.txt with their counts in n2k_name_counts.h. A code may appear twice in a
// list: the tables insert if absent, so the first text wins.
#pragma once

#include "protocol/n2k_name_counts.h"

#include <cstdint>

struct N2KClassRow_s {
    uint8_t code;  // the 7-bit device class of a NAME
    const char* name;
};

struct N2KFunctionRow_s {
    uint8_t deviceClass;
    uint8_t function;
    const char* name;
};

struct N2KManufacturerRow_s {
    uint16_t code;
    const char* name;
};

struct N2KIndustryGroupRow_s {
    uint8_t code;
    const char* name;
};

struct ManufacturerCode_s {
    uint32_t code;  // the manufacturer code in the low 16 bits; the upper 16 bits are 0
    const char* name;
};

// Classes in ascending code; function rows grouped by class, in the order the builders insert them.
extern const N2KClassRow_s AppDeviceClassRows[kAppDeviceClassCount];
extern const N2KFunctionRow_s AppDeviceFunctionRows[kAppDeviceFunctionRowCount];
extern const N2KManufacturerRow_s AppManufacturerRows[kAppManufacturerCount];
extern const N2KClassRow_s LibDeviceClassRows[kLibDeviceClassCount];
extern const N2KFunctionRow_s LibDeviceFunctionRows[kLibDeviceFunctionRowCount];
extern const N2KIndustryGroupRow_s IndustryGroupRows[kIndustryGroupCount];
extern const ManufacturerCode_s ManufacturerCodeTable[kManufacturerCodeCount];
