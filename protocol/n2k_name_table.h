// CN2KNameTable: the application's own, older table of NMEA 2000 device-class, device-function and
// manufacturer names. The device views consult it before the name library; a code it does not hold
// yields the empty text, never a placeholder, and that is what the views test for.
#pragma once

#include "protocol/n2k_name_map.h"

#include <cstdint>
#include <map>
#include <string>

class CN2KNameTable {
public:
    CN2KNameTable();
    CN2KNameTable(const CN2KNameTable&) = delete;
    CN2KNameTable& operator=(const CN2KNameTable&) = delete;

    std::string GetDeviceClassName(uint8_t deviceClass) const;
    // Empty also for a function stored with an empty name (class 60, function 140).
    std::string GetDeviceFunctionName(uint8_t deviceClass, uint8_t function) const;
    // Callers mask a NAME's manufacturer field to its 11 bits (0x7FF) before asking.
    std::string GetManufacturerName(uint16_t code) const;

private:
    void Fill();

    N2KClassMap m_deviceClasses;
    std::map<uint16_t, std::string> m_manufacturers;
};
