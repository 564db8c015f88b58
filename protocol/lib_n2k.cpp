/*
 * Answers the name and PGN lookups from maps filled once in the constructor of the single
 * LibN2K_impl, with a fixed "Unknown ..." text for each name miss. GetInstance creates that
 * instance lazily behind a constant-initialised pointer and sets up a function-local holder whose
 * destructor deletes it at exit. GetLibN2K turns a failed creation into std::bad_alloc.
 * DescribeDevice builds a node line from the manufacturer, function and class lookups, and
 * DescribeNode feeds it a node's masked NAME fields.
 */
#include "protocol/lib_n2k.h"

#include "protocol/safe_format.h"

#include <new>

namespace VexLib {

namespace {

// Constant-initialised, so it is null before any dynamic initialisation runs, whichever static object
// asks first.
constinit LibN2K_impl* g_instance = nullptr;

}  // namespace

// Built on the first creation of the instance, so it is destroyed after every static object whose
// construction finished later (the application object among them).
class LibN2KHolder {
public:
    LibN2KHolder() = default;
    LibN2KHolder(const LibN2KHolder&) = delete;
    LibN2KHolder& operator=(const LibN2KHolder&) = delete;
    ~LibN2KHolder()
    {
        delete g_instance;
        g_instance = nullptr;
    }
};

uint16_t NodeManufacturerCode(const N2KNode_s& node)
{
    // Masks the stored field to its 11 bits, the step the library's own lookups leave to their
    // callers.
    return node.name.manufacturerCode & 0x7FFu;
}

uint8_t NodeDeviceClass(const N2KNode_s& node)
{
    return node.name.deviceClass & 0x7Fu;
}

uint8_t NodeDeviceFunction(const N2KNode_s& node)
{
    return node.name.deviceFunction;
}

// The holder is constructed on the first call, before the instance, so the instance it deletes at
// exit already exists. When new fails the pointer stays null and the next call tries again, with
// the holder already in place.
LibN2K_impl* LibN2K_impl::GetInstance()
{
    if (g_instance == nullptr) {
        static LibN2KHolder holder;
        try {
            g_instance = new LibN2K_impl;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return g_instance;
}

ILibN2K* GetLibN2K()
{
    ILibN2K* instance = LibN2K_impl::GetInstance();
    if (instance == nullptr)
        throw std::bad_alloc();
    return instance;
}

LibN2K_impl::LibN2K_impl()
{
    // Rows are indexed by PGN through assignment, so when two rows share a PGN the later row wins,
    // and GetPGNCount counts distinct PGNs, not rows.
    for (uint32_t i = 0; i < PGNDefTableHeader.rowCount; ++i)
        m_pgnIndex[PGNDefTableHeader.rows[i].pgn] = &PGNDefTableHeader.rows[i];
    BuildIndustryGroups();
    BuildManufacturers();
    BuildDeviceClasses();
}

void LibN2K_impl::BuildIndustryGroups()
{
    // try_emplace keeps the first row for a repeated code, unlike the PGN index.
    for (const N2KIndustryGroupRow_s& row : IndustryGroupRows)
        m_industryGroups.try_emplace(row.code, row.name);
}

void LibN2K_impl::BuildManufacturers()
{
    // Codes are cut to 16 bits to fit the key; rows that then collide keep the first.
    for (const ManufacturerCode_s& row : ManufacturerCodeTable)
        m_manufacturers.try_emplace(static_cast<uint16_t>(row.code & 0xFFFFu), row.name);
}

void LibN2K_impl::BuildDeviceClasses()
{
    FillClassMap(m_deviceClasses, LibDeviceClassRows, LibDeviceFunctionRows);
}

std::string LibN2K_impl::GetLibraryName() const
{
    return "Zelvane NMEA 2000 Library";
}

uint32_t LibN2K_impl::GetPGNCount() const
{
    return static_cast<uint32_t>(m_pgnIndex.size());
}

std::string LibN2K_impl::GetIndustryGroupName(uint8_t group) const
{
    const auto it = m_industryGroups.find(group);
    return it == m_industryGroups.end() ? "Unknown Industry Group" : it->second;
}

std::string LibN2K_impl::GetManufacturerName(uint16_t code) const
{
    const auto it = m_manufacturers.find(code);
    return it == m_manufacturers.end() ? "Unknown Manufacturer" : it->second;
}

std::string LibN2K_impl::GetDeviceClassName(uint8_t deviceClass) const
{
    const auto it = m_deviceClasses.find(deviceClass);
    return it == m_deviceClasses.end() ? "Unknown Device Class" : it->second.name;
}

std::string LibN2K_impl::GetDeviceFunctionName(uint8_t deviceClass, uint8_t function) const
{
    const std::string* name = FindFunctionName(m_deviceClasses, deviceClass, function);
    return name ? *name : "Unknown Device Class & Function combination";
}

std::string LibN2K_impl::DescribeNode(const N2KNode_s& node) const
{
    return DescribeDevice(node.sourceAddress, NodeManufacturerCode(node), NodeDeviceClass(node),
                          NodeDeviceFunction(node), node.text);
}

std::string LibN2K_impl::DescribeDevice(uint8_t sourceAddress, uint16_t manufacturerCode, uint8_t deviceClass,
                                        uint8_t deviceFunction, const std::string& text) const
{
    SafeFormat address;
    // Example: address 7 starts the line with "007: ".
    std::string line = address.Format("%03u: ", static_cast<unsigned>(sourceAddress));
    line += GetManufacturerName(manufacturerCode);
    line += ' ';
    line += GetDeviceFunctionName(deviceClass, deviceFunction);
    line += " (SID ";
    line += text;
    line += "), ";
    line += GetDeviceClassName(deviceClass);
    return line;
}

const PGNDef_s* LibN2K_impl::FindPGN(uint32_t pgn) const
{
    const auto it = m_pgnIndex.find(pgn);
    return it == m_pgnIndex.end() ? nullptr : it->second;
}

const PGNDef_s* LibN2K_impl::GetPGNByIndex(uint32_t index) const
{
    return index < GetPGNCount() ? &PGNDefTableHeader.rows[index] : &PGNDefTableHeader.rows[0];
}

}  // namespace VexLib
