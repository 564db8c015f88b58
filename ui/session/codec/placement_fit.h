// Restored values made to fit the machine the program runs on now: a stored rectangle may come from
// a monitor that is gone, or from a damaged blob, and a column width may be one no list can show.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ui::session {

// A rectangle by its top-left corner and its size; wide enough for any stored placement.
struct Area {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool operator==(const Area&) const = default;
};

// The rectangle brought onto the screen it overlaps most, or onto the first screen (the primary one)
// when it overlaps none: no larger than that screen's available area, and moved as little as needed
// to lie wholly on it. Nothing when there is no screen with an area.
std::optional<Area> FitOntoScreens(const Area& wanted, std::span<const Area> screens);

// A stored column width for a list on a screen `widest` pixels wide: nothing for a negative one (the
// column keeps its own width), otherwise at least `narrowest`, so no column is hidden, and at most
// `widest`, so none swallows the list.
std::optional<int> FitColumnWidth(int32_t stored, int narrowest, int widest);

}  // namespace ui::session
