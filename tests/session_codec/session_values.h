// Small builders of session values for the session tests.
#pragma once

#include "ui/session/codec/session_blob.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui_test {

inline ui::session::WindowPlacement Placement(uint32_t show, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    ui::session::WindowPlacement placement;
    placement.showCmd = show;
    placement.left = left;
    placement.top = top;
    placement.right = right;
    placement.bottom = bottom;
    return placement;
}

// The blob with the little-endian 32-bit value written over the bytes at the offset.
inline std::vector<uint8_t> WithInt32(std::vector<uint8_t> blob, std::size_t at, int32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        blob[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return blob;
}

}  // namespace ui_test
