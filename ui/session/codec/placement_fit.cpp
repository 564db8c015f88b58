/*
 * Fits restored geometry to the present machine. FitOntoScreens scores each screen that has an
 * area by how much of the wanted rectangle it shares, and picks the best one. It then clamps the
 * size to that screen and shifts the corner as little as needed. FitColumnWidth clamps a stored
 * width into a range.
 */
#include "ui/session/codec/placement_fit.h"

#include <algorithm>

namespace ui::session {

namespace {

// Length shared by two one-dimensional spans, 0 when they are apart or only touch; [10,30) and
// [25,45) give min(30,45) - max(10,25) = 5.
int64_t Overlap(int64_t start, int64_t length, int64_t otherStart, int64_t otherLength)
{
    const int64_t from = std::max(start, otherStart);
    const int64_t to = std::min(start + length, otherStart + otherLength);
    return std::max<int64_t>(0, to - from);
}

// The start that keeps a span of `length` (at most `room`) within [roomStart, roomStart + room).
int64_t Within(int64_t start, int64_t length, int64_t roomStart, int64_t room)
{
    // Needs length no larger than room, which the size clamp before each call ensures; start 900,
    // length 300, room [0,1024) gives clamp(900, 0, 724) = 724.
    return std::clamp(start, roomStart, roomStart + room - length);
}

}  // namespace

std::optional<Area> FitOntoScreens(const Area& wanted, std::span<const Area> screens)
{
    const Area* best = nullptr;
    int64_t bestShared = -1;
    for (const Area& screen : screens) {
        if (screen.width <= 0 || screen.height <= 0)
            continue;
        // Both factors stay below 2^33, so the product cannot overflow.
        const int64_t shared = Overlap(wanted.left, std::max<int64_t>(wanted.width, 0), screen.left, screen.width) *
                               Overlap(wanted.top, std::max<int64_t>(wanted.height, 0), screen.top, screen.height);
        // The strict > keeps the first of equal scores, so when nothing overlaps every score is 0
        // and the first screen with an area wins.
        if (best == nullptr || shared > bestShared) {
            best = &screen;
            bestShared = shared;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    Area fitted;
    // At least 1, so a stored size of zero or below still gives a rectangle with an area.
    fitted.width = std::clamp<int64_t>(wanted.width, 1, best->width);
    fitted.height = std::clamp<int64_t>(wanted.height, 1, best->height);
    fitted.left = Within(wanted.left, fitted.width, best->left, best->width);
    fitted.top = Within(wanted.top, fitted.height, best->top, best->height);
    return fitted;
}

std::optional<int> FitColumnWidth(int32_t stored, int narrowest, int widest)
{
    if (stored < 0)
        return std::nullopt;
    // The max keeps clamp's upper bound from falling below its lower bound when the screen is
    // narrower than the narrowest column.
    return static_cast<int>(std::clamp<int64_t>(stored, narrowest, std::max(narrowest, widest)));
}

}  // namespace ui::session
