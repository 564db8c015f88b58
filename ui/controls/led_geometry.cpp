/*
 * Turns colour, size and column into pixel offsets in the strip, and centres the lamp in the
 * client area, falling back to the corner when either side is under 16.
 */
#include "ui/controls/led_geometry.h"

namespace ui {

int32_t LedRowOffset(LedColour colour, bool larger)
{
    return (static_cast<int32_t>(colour) + (larger ? 4 : 0)) * kLedSize;
}

LedPoint LedSourceCell(int32_t row, int32_t column, int32_t rowExtra)
{
    return {column * kLedSize, row + rowExtra};
}

LedPoint LedDrawOrigin(int clientWidth, int clientHeight)
{
    if (clientWidth <= kLedSize - 1 || clientHeight <= kLedSize - 1)
        return {0, 0};
    return {(clientWidth - kLedSize) / 2, (clientHeight - kLedSize) / 2};
}

}  // namespace ui
