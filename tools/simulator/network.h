// The simulated NMEA 2000 bus behind the gateway: the devices' periodic traffic, their address
// claims, and their answers to what the program sends through the gateway: ISO requests (PGN
// 59904) and group-function Commands and Write Fields (PGN 126208). Answers leave a few
// milliseconds after the request, as they do on a real bus.
#pragma once

#include "tools/simulator/devices.h"
#include "tools/simulator/vessel.h"
#include "zcomms_messages.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

// Group-function parameter error codes sent back in an Acknowledge.
enum AckError : uint8_t {
    kAckOk = 0,
    kAckInvalidField = 1,
    kAckOutOfRange = 3,
    kAckAccessDenied = 4,
};

class Network {
public:
    Network(std::vector<SimDevice> devices, const Vessel& vessel);

    // The gateway's own address, which no simulated device may take; a device on it moves.
    void SetGatewayAddress(uint8_t address);

    // What the devices put on the bus up to and including now, oldest first.
    void Advance(uint64_t now, std::vector<N2KMsg_s>& out);

    // A message the program sent through the gateway (source already the gateway's address).
    void Deliver(const N2KMsg_s& msg, uint64_t now);

    // Every device claims its address, as at power-up.
    void ClaimAll(uint64_t now);

    // The last device claims the first device's address; the NAMEs decide which of the two keeps
    // it, and the other claims a free one. Returns what happens, in words.
    std::string StartConflict(uint64_t now);

    bool AddressTaken(uint8_t address) const;
    const std::vector<SimDevice>& Devices() const { return m_devices; }

private:
    void Schedule(uint64_t due, const N2KMsg_s& msg);
    N2KMsg_s Make(const SimDevice& device, uint32_t pgn, const std::vector<uint8_t>& data, uint8_t destination,
                  uint64_t time) const;
    N2KMsg_s Claim(const SimDevice& device, uint64_t time) const;
    uint64_t AnswerTime(size_t device, uint64_t now) const;
    uint8_t FreeAddressFrom(uint8_t first, size_t except) const;

    void AnswerRequest(size_t device, const N2KMsg_s& request, uint64_t now);
    void AnswerCommand(size_t device, const N2KMsg_s& command, uint64_t now);
    void AnswerWriteFields(size_t device, const N2KMsg_s& command, uint64_t now);
    void SendAcknowledge(size_t device, uint8_t requester, uint32_t pgn, uint8_t pgnError,
                         const std::vector<uint8_t>& errors, uint64_t due);
    void SettleConflict(size_t intruder, size_t victim, uint64_t now);

    std::vector<SimDevice> m_devices;
    const Vessel& m_vessel;
    int m_gatewayAddress = -1;
    std::multimap<uint64_t, N2KMsg_s> m_pending;
};

}  // namespace sim
