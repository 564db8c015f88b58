// What the program knows of one device on the NMEA 2000 network: its NAME, its product
// information (PGN 126996), its configuration information (PGN 126998), and the bus model's entry
// that holds all three. A value-initialised record is all zero, which is a valid NAME.
#pragma once

#include "protocol/n2k_group_function.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The network-management PGNs the program reads from the bus and sends to it.
inline constexpr uint32_t kPGNISORequest = kN2KISORequestPGN;
inline constexpr uint32_t kPGNAddressClaim = 60928;
inline constexpr uint32_t kPGNGroupFunction = kN2KGroupFunctionPGN;
inline constexpr uint32_t kPGNProductInformation = 126996;
inline constexpr uint32_t kPGNConfigurationInformation = 126998;

struct sCANName {
    uint32_t uniqueNumber : 21 = 0;
    uint16_t manufacturerCode : 11 = 0;
    uint8_t deviceInstanceLower : 3 = 0;  // ISO ECU instance
    uint8_t deviceInstanceUpper : 5 = 0;  // ISO function instance
    uint8_t deviceFunction = 0;
    uint8_t deviceClass : 7 = 0;
    uint8_t systemInstance : 4 = 0;  // ISO device class instance
    uint8_t industryGroup : 3 = 0;
};

// The device instance as one byte: the upper 5 bits above the lower 3.
inline uint8_t DeviceInstance(const sCANName& name)
{
    return static_cast<uint8_t>(name.deviceInstanceLower | (name.deviceInstanceUpper << 3));
}

struct sProductInformation {
    uint16_t nmea2000DatabaseVersion = 0;  // field 0 of PGN 126996
    uint8_t certificationLevel = 0;        // field 6
    uint8_t loadEquivalency = 0;           // field 7, in units of 50 mA
    std::string modelId;                   // field 2
    std::string modelVersion;              // field 4
    std::string modelSerialCode;           // field 5
    std::string softwareVersionCode;       // field 3
    uint16_t productCode = 0;              // field 1
};

inline constexpr std::size_t kConfigurationTextSlot = 72;
inline constexpr std::size_t kConfigurationTextMax = kConfigurationTextSlot - 1;

// Index of a configuration text: field number (1 to 3) less one.
enum ConfigurationText_e : int {
    kInstallationDescription1 = 0,
    kInstallationDescription2 = 1,
    kManufacturerInformation = 2,
};

struct sConfigurationInformation {
    uint8_t present[3] = {0, 0, 0};
    char text[3][kConfigurationTextSlot] = {};  // zero-terminated
};

// Stores a text in its slot, cut to kConfigurationTextMax characters, and zero-fills the rest
// of the slot. The present flag is left alone. An index outside 0 to 2 changes nothing.
void SetConfigurationText(sConfigurationInformation& info, int index, std::string_view text);
// The text of a slot, up to its terminator and never beyond the slot; empty for a bad index.
std::string_view ConfigurationText(const sConfigurationInformation& info, int index);

// Fills the NAME from the data of an address claim (PGN 60928), field by field through the claim's
// definition. Every value of a NAME field is legal, all ones included. False, with the NAME
// partly filled, when the claim's industry group lies beyond `length` or the definition is missing.
bool DecodeCANName(const uint8_t* data, std::size_t length, sCANName& name);

struct sNodeInformation {
    uint8_t nameValid = 0;
    uint8_t productValid = 0;
    uint8_t configurationValid = 0;
    sCANName name;
    sProductInformation product;
    sConfigurationInformation configuration;
};

// What the bus model knows, by source address.
using NodeTable = std::map<uint8_t, sNodeInformation>;
