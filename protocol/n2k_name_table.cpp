/*
 * Builds the application's name maps once, in the constructor, from the App rows; each look-up
 * returns a copy of the stored text, or an empty string when the code is absent.
 */
#include "protocol/n2k_name_table.h"

CN2KNameTable::CN2KNameTable()
{
    Fill();
}

void CN2KNameTable::Fill()
{
    FillClassMap(m_deviceClasses, AppDeviceClassRows, AppDeviceFunctionRows);
    // try_emplace keeps the first row's text when a manufacturer code repeats, the same rule
    // FillClassMap follows for classes.
    for (const N2KManufacturerRow_s& row : AppManufacturerRows)
        m_manufacturers.try_emplace(row.code, row.name);
}

std::string CN2KNameTable::GetDeviceClassName(uint8_t deviceClass) const
{
    const auto it = m_deviceClasses.find(deviceClass);
    return it == m_deviceClasses.end() ? std::string() : it->second.name;
}

std::string CN2KNameTable::GetDeviceFunctionName(uint8_t deviceClass, uint8_t function) const
{
    const std::string* name = FindFunctionName(m_deviceClasses, deviceClass, function);
    return name ? *name : std::string();
}

std::string CN2KNameTable::GetManufacturerName(uint16_t code) const
{
    const auto it = m_manufacturers.find(code);
    return it == m_manufacturers.end() ? std::string() : it->second;
}
