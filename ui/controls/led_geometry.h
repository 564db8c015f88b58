// Which cell of the lamp strip the LED shows, and where in its client area.
//
// The strip is three columns of 16 pixels (bright, dark and grey lamp) by eight rows of 16 pixels:
// red, green, yellow and blue as a smaller lamp, then the same four as a larger one. Its magenta
// pixels are transparent.
#pragma once

#include <cstdint>

namespace ui {

inline constexpr int kLedSize = 16;
inline constexpr int kLedStripColumns = 3;
inline constexpr int kLedStripRows = 8;

enum class LedColumn : int32_t { Bright = 0, Dark = 1, Off = 2 };
enum class LedColour : int32_t { Red = 0, Green = 1, Yellow = 2, Blue = 3 };

// The row offset in pixels of a colour, for the smaller or the larger lamp.
int32_t LedRowOffset(LedColour colour, bool larger);

struct LedPoint {
    int x = 0;
    int y = 0;
    bool operator==(const LedPoint&) const = default;
};

// The top-left corner of the cell in the strip: the column picks the lamp, the row offset plus
// the extra offset the colour.
LedPoint LedSourceCell(int32_t row, int32_t column, int32_t rowExtra);

// Where the 16 x 16 lamp goes: centred in a client area of at least 16 x 16, else at its corner.
LedPoint LedDrawOrigin(int clientWidth, int clientHeight);

}  // namespace ui
