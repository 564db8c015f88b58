// The devices of the simulated NMEA 2000 network: their NAMEs, product and configuration
// information, and the messages each one sends, at what interval.
#pragma once

#include "comms/core/gateway_messages.h"
#include "protocol/n2k_compose.h"
#include "tools/simulator/vessel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct DeviceName {
    uint32_t uniqueNumber = 0;  // 21 bits
    uint16_t manufacturer = 0;  // 11 bits
    uint8_t deviceInstance = 0;
    uint8_t function = 0;
    uint8_t deviceClass = 0;    // 7 bits
    uint8_t systemInstance = 0; // 4 bits
    uint8_t industryGroup = 4;  // marine
};

// The data of a message the simulator composes from its own definitions: a refusal is a mistake
// in them, so it throws std::logic_error with the composer's reason.
std::vector<uint8_t> Built(const N2KComposer& message);

// The eight bytes of an address claim (PGN 60928).
std::array<uint8_t, 8> EncodeName(const DeviceName& name);
// The NAME as the number that decides an address contest: the lower one wins.
uint64_t NamePriority(const DeviceName& name);

// The same information as the gateway reports its own.
using ProductInfo = gateway::reply::ProductInfo;

struct ConfigInfo {
    std::string installation1;
    std::string installation2;
    std::string manufacturer;
};

// PGN 126996: 134 bytes.
std::vector<uint8_t> ProductInfoData(const ProductInfo& info);
// PGN 126998: three texts, each a length byte (its two header bytes included), the encoding byte 1
// (ASCII) and its characters.
std::vector<uint8_t> ConfigInfoData(const ConfigInfo& info);

using MessageBuilder = std::function<N2KComposer(const Vessel& vessel, uint64_t ms, uint8_t sid)>;

// One periodic message of a device.
struct TrafficStream {
    uint32_t pgn;
    uint32_t intervalMs;
    MessageBuilder build;
    uint64_t nextDue = 0;
    // Fields a Write Fields command has rewritten (the data instance): raw values by the field's
    // index in the PGN's definition.
    std::map<unsigned, uint8_t> rewritten = {};

    std::vector<uint8_t> Data(const Vessel& vessel, uint64_t ms, uint8_t sid) const;
};

struct SimDevice {
    std::string label;
    DeviceName name;
    uint8_t preferredAddress = 0;
    uint8_t address = 0;
    ProductInfo product;
    ConfigInfo config;
    std::vector<TrafficStream> streams;
    uint8_t sid = 0;
};

// Compass, GNSS receiver, depth sounder, engine gateway, wind sensor and display.
std::vector<SimDevice> DefaultDevices();

}  // namespace sim
