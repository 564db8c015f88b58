// The seven network-management PGNs that the gateway's receive list keeps in a pool of their own;
// the receive list draws them in orange.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<uint32_t, 7> OrangePGNList = {59392, 59904, 60928, 61184, 126208, 126464, 126720};

bool IsOrangePGN(uint32_t pgn);
