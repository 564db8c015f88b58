// The name library: the system's reference for NMEA 2000 industry-group, manufacturer, device-class
// and device-function names, with a fixed "Unknown ..." text for every code it does not hold, and an
// index of the PGN definition rows. One process-wide instance, created on first use (safe during the
// construction of other static objects) and destroyed at exit after every static object built later.
#pragma once

#include "protocol/n2k_name_map.h"
#include "protocol/n2k_tables.h"

#include <cstdint>
#include <map>
#include <string>

namespace VexLib {

// The parts of an NMEA 2000 NAME that a device line shows.
struct N2KNodeName_s {
    uint16_t manufacturerCode;  // the 11-bit code in the low bits
    uint8_t deviceClass;        // the 7-bit class in the low bits
    uint8_t deviceFunction;
};

struct N2KNode_s {
    uint8_t sourceAddress;
    N2KNodeName_s name;
    std::string text;
};

uint16_t NodeManufacturerCode(const N2KNode_s& node);
uint8_t NodeDeviceClass(const N2KNode_s& node);
uint8_t NodeDeviceFunction(const N2KNode_s& node);

// Callers mask a NAME's manufacturer field to its 11 bits (0x7FF) before asking; the library does not.
class ILibN2K {
public:
    virtual std::string GetLibraryName() const = 0;
    virtual uint32_t GetPGNCount() const = 0;
    virtual std::string GetIndustryGroupName(uint8_t group) const = 0;
    virtual std::string GetManufacturerName(uint16_t code) const = 0;
    virtual std::string GetDeviceClassName(uint8_t deviceClass) const = 0;
    virtual std::string GetDeviceFunctionName(uint8_t deviceClass, uint8_t function) const = 0;
    virtual std::string DescribeNode(const N2KNode_s& node) const = 0;
    // "%03u: <manufacturer> <function> (SID <text>), <class>"
    virtual std::string DescribeDevice(uint8_t sourceAddress, uint16_t manufacturerCode, uint8_t deviceClass,
                                       uint8_t deviceFunction, const std::string& text) const = 0;
    // Exact PGNs only (no range rows); null when the index does not hold the PGN.
    virtual const PGNDef_s* FindPGN(uint32_t pgn) const = 0;
    // The first row for an index out of range; never null.
    virtual const PGNDef_s* GetPGNByIndex(uint32_t index) const = 0;

protected:
    // The instance belongs to the library: nobody deletes it through the interface.
    ~ILibN2K() = default;
};

class LibN2K_impl final : public ILibN2K {
public:
    // Creates the instance on the first call; null when it cannot be created (a later call tries again).
    static LibN2K_impl* GetInstance();

    LibN2K_impl(const LibN2K_impl&) = delete;
    LibN2K_impl& operator=(const LibN2K_impl&) = delete;

    std::string GetLibraryName() const override;
    uint32_t GetPGNCount() const override;
    std::string GetIndustryGroupName(uint8_t group) const override;
    std::string GetManufacturerName(uint16_t code) const override;
    std::string GetDeviceClassName(uint8_t deviceClass) const override;
    std::string GetDeviceFunctionName(uint8_t deviceClass, uint8_t function) const override;
    std::string DescribeNode(const N2KNode_s& node) const override;
    std::string DescribeDevice(uint8_t sourceAddress, uint16_t manufacturerCode, uint8_t deviceClass,
                               uint8_t deviceFunction, const std::string& text) const override;
    const PGNDef_s* FindPGN(uint32_t pgn) const override;
    const PGNDef_s* GetPGNByIndex(uint32_t index) const override;

private:
    friend class LibN2KHolder;

    LibN2K_impl();
    ~LibN2K_impl() = default;

    void BuildIndustryGroups();
    void BuildManufacturers();
    void BuildDeviceClasses();

    N2KClassMap m_deviceClasses;
    std::map<uint32_t, const PGNDef_s*> m_pgnIndex;
    std::map<uint16_t, std::string> m_manufacturers;
    std::map<uint8_t, std::string> m_industryGroups;
};

// The process-wide instance as its interface. Never null: when the instance cannot be created it
// throws std::bad_alloc, since the program cannot run without it.
ILibN2K* GetLibN2K();

}  // namespace VexLib
