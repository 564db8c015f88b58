// The NMEA 0183 side of a gateway of the NMEA 0183 family: the sentences of a GNSS receiver, a
// heading sensor, a depth sounder, a wind instrument and an engine, and the maker's proprietary
// "$PQMV" status and "!PQMVB" encapsulation sentences, each at its usual rate, with correct checksums.
#pragma once

#include "tools/simulator/vessel.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

// "$GPRMC,..." -> "$GPRMC,...*hh": the XOR of the characters between the start character and '*'.
std::string WithChecksum(std::string_view body);

// Six-bit armouring, most significant bit first; fillBits tells how many bits pad the last character.
std::string ArmourSixBit(std::span<const uint8_t> bytes, unsigned& fillBits);

class N183Talker {
public:
    explicit N183Talker(const Vessel& vessel);

    // The sentences due up to and including now, oldest first, with their times.
    void Advance(uint64_t now, std::vector<std::pair<uint64_t, std::string>>& out);

private:
    using Builder = std::function<std::vector<std::string>(uint64_t ms)>;
    struct Stream {
        uint32_t intervalMs;
        Builder build;
        uint64_t nextDue;
    };

    std::vector<std::string> Rmc(uint64_t ms) const;
    std::vector<std::string> Gga(uint64_t ms) const;
    std::vector<std::string> Gsa(uint64_t ms) const;
    std::vector<std::string> Gsv(uint64_t ms) const;
    std::vector<std::string> Vtg(uint64_t ms) const;
    std::vector<std::string> Zda(uint64_t ms) const;
    std::vector<std::string> Hdg(uint64_t ms) const;
    std::vector<std::string> Depth(uint64_t ms) const;
    std::vector<std::string> Mwv(uint64_t ms) const;
    std::vector<std::string> Vhw(uint64_t ms) const;
    std::vector<std::string> Mtw(uint64_t ms) const;
    std::vector<std::string> Rpm(uint64_t ms) const;
    std::vector<std::string> MakerStatus(uint64_t ms) const;
    std::vector<std::string> MakerBinary(uint64_t ms) const;

    const Vessel& m_vessel;
    std::vector<Stream> m_streams;
    uint64_t m_sent = 0;
};

}  // namespace sim
