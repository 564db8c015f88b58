// The gateway the simulator plays: its identity, operating mode, baud rates, P-code, PGN enable
// lists and texts, and its answer to every command of the gateway protocol. It answers only on its
// own stream (0 for the NMEA 2000 family, 1 for the NMEA 0183 family), so a program that asks on
// both streams gets one answer. A command it cannot carry out is refused with its own reply id and
// an error code; a command it does not know gets a negative acknowledgement.
#pragma once

#include "tools/simulator/devices.h"
#include "comms/core/gateway_messages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

enum class Family { Nmea2000, Nmea0183 };

struct GatewaySettings {
    Family family = Family::Nmea2000;
    uint32_t modelId = 14;
    uint32_t deviceId = 0x00C0FFEE;
    uint8_t address = 1;
    uint8_t mode = 1;
    uint32_t portBaud = 115200;
    uint32_t hardwareBaud = 115200;
    uint8_t pcode = 0;  // 0 or 1
    DeviceName name{.uniqueNumber = 0x1C0FF, .manufacturer = 273, .function = 130, .deviceClass = 25};
    ProductInfo product{2100, 2750, "KZT-1 NMEA 2000 PC Gateway", "1.8.4", "Rev 3", "KZT1-0042117", 1, 2};
    ConfigInfo config{"Chart table", "Keelsight gateway simulator", "Zelvane Marine, simulated gateway"};
};

// The rate of a gateway baud code (2 to 8 stand for 4800 to 230400), 0 for another code.
uint32_t BaudOfCode(uint8_t code);
// The code of a rate, 0 when the gateway cannot run at it.
uint8_t CodeOfBaud(uint32_t baud);

// Receive-list pools and the transmit list's size, as the list parameters report them.
inline constexpr uint16_t kRxOrdinaryMax = 48;
inline constexpr uint16_t kRxProtocolMax = 7;
inline constexpr uint16_t kTxMax = 40;
// The mask of an entry that stands for exactly its PGN, and the one the program sends for "the
// gateway's default".
inline constexpr uint32_t kExactPgnMask = 0x03FFFF00;
inline constexpr uint32_t kDefaultWord = 0xFFFFFFFE;

// The seven protocol PGNs that have a pool of their own in the receive list.
bool IsProtocolPgn(uint32_t pgn);

class GatewayModel {
public:
    explicit GatewayModel(GatewaySettings settings);

    struct Answer {
        std::vector<uint8_t> reply;  // payload of a reply frame; empty when the gateway stays silent
        uint32_t newPortBaud = 0;    // after the reply is out, the PC port runs at this rate
        bool claimAgain = false;     // the NAME or address changed: the gateway claims again
    };
    Answer Handle(const gateway::CommandFrame& command);

    std::vector<uint8_t> StartupStatus() const;
    std::vector<uint8_t> SystemStatus(uint8_t busLoad) const;

    // In mode 1 only the PGNs of the active receive list come through; in the other modes all do.
    bool Receives(uint32_t pgn) const;

    // Tells the gateway which addresses the simulated devices hold.
    void SetAddressCheck(std::function<bool(uint8_t)> taken) { m_addressTaken = std::move(taken); }

    uint8_t Stream() const { return m_settings.family == Family::Nmea2000 ? 0 : 1; }
    const GatewaySettings& Settings() const { return m_settings; }

    using RxList = std::map<uint32_t, uint32_t>;                       // PGN -> mask
    using TxList = std::map<uint32_t, std::pair<uint32_t, uint32_t>>;  // PGN -> words
    const RxList& EditedRxList() const { return m_rx; }
    const RxList& ActiveRxList() const { return m_activeRx; }
    static RxList DefaultRxList();
    static TxList DefaultTxList();

private:
    gateway::ReplyHeader Header(uint16_t id, int32_t error = 0) const;
    Answer Reply(uint16_t id, std::vector<uint8_t> payload = {}) const;
    Answer Refuse(uint16_t id, int32_t error) const;
    Answer SetRxPgn(uint32_t pgn, uint8_t enable, uint32_t mask);
    Answer SetTxPgn(uint32_t pgn, uint8_t enable, uint32_t word1, uint32_t word2);
    Answer SetBaud(uint16_t id, std::span<const uint8_t> args, uint32_t& rate);
    Answer SetPCode(std::span<const uint8_t> args);
    Answer SetCanConfig(std::span<const uint8_t> args);
    Answer SetCanInfo(std::span<const uint8_t> args);
    std::vector<uint8_t> PCodes() const;
    std::string& Text(uint8_t field);

    GatewaySettings m_settings;
    RxList m_rx;
    RxList m_activeRx;
    TxList m_tx;
    uint8_t m_activePCode;
    std::function<bool(uint8_t)> m_addressTaken;
};

}  // namespace sim
