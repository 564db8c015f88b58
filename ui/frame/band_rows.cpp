/*
 * Lays the bands out greedily along rows, as text is wrapped into lines.
 */
#include "ui/frame/band_rows.h"

namespace ui {

std::vector<bool> BandRowBreaks(std::span<const int> widths, int room)
{
    std::vector<bool> breaks(widths.size(), false);
    int used = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int width = widths[i];
        if (width <= 0)
            continue;
        // Example: with room 100 and widths 60 and 50, the second band breaks. A band wider than
        // the room on an empty row never breaks before itself.
        if (used > 0 && used + width > room) {
            breaks[i] = true;
            used = 0;
        }
        used += width;
    }
    return breaks;
}

}  // namespace ui
