// Where the main frame's bands break onto a new row: they go along the top in their order, and a
// band that would not fit in what its row has left starts the next row, so that no band is squeezed
// behind its "»" while the window is wide enough for it alone.
#pragma once

#include <span>
#include <vector>

namespace ui {

// For each band given by its width (0 for a hidden band, which neither takes room nor starts a row):
// whether it starts a new row in a window `room` wide. The first band shown never does.
std::vector<bool> BandRowBreaks(std::span<const int> widths, int room);

}  // namespace ui
