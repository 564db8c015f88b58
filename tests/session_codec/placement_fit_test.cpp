// Restored rectangles and column widths brought to what this machine can show.
#include "ui/session/codec/placement_fit.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace {

using ui::session::Area;
using ui::session::FitColumnWidth;
using ui::session::FitOntoScreens;

// A 1920 x 1200 primary screen under a 30-pixel panel, a 1280 x 1024 one to its right.
const std::vector<Area> kTwoScreens = {{0, 30, 1920, 1170}, {1920, 0, 1280, 1024}};

// The rectangle goes onto the screen it overlaps most, or onto the first screen if it overlaps
// none. It is then shrunk and shifted to fit. "Gone" becomes 1920 - 800 = 1120 and 30 + 1170 - 600
// = 600. "Mostly first" becomes 1920 - 600 = 1320. "Past bottom" becomes 1024 - 400 = 624. A zero
// width becomes 1.
TEST(FitOntoScreens, BringsAnyRectangleWhollyOntoTheScreenItOverlapsMostOrTheFirst)
{
    const struct {
        const char* name;
        Area wanted;
        Area seen;
    } cases[] = {
        {"already on the first screen", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"already on the second screen", {2000, 10, 800, 600}, {2000, 10, 800, 600}},
        {"under the panel", {100, 0, 800, 600}, {100, 30, 800, 600}},
        {"larger than its screen", {0, 0, 20000, 15000}, {0, 30, 1920, 1170}},
        {"larger than the second screen, starting on it", {2000, 0, 20000, 15000}, {1920, 0, 1280, 1024}},
        {"on a monitor that is gone", {100000, 100000, 800, 600}, {1120, 600, 800, 600}},
        {"far to the left and above", {-50000, -50000, 400, 300}, {0, 30, 400, 300}},
        {"across both, mostly on the second", {1800, 100, 600, 400}, {1920, 100, 600, 400}},
        {"across both, mostly on the first", {1500, 100, 600, 400}, {1320, 100, 600, 400}},
        {"past the second screen's bottom", {2500, 900, 600, 400}, {2500, 624, 600, 400}},
        {"the widest a placement can hold", {INT32_MIN, INT32_MIN, UINT32_MAX, UINT32_MAX}, {0, 30, 1920, 1170}},
        {"no width", {100, 100, 0, 600}, {100, 100, 1, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitOntoScreens(c.wanted, kTwoScreens), std::optional<Area>(c.seen)) << c.name;
}

TEST(FitOntoScreens, NoScreenWithAnAreaLeavesNothingToFitOnto)
{
    // No screens, or a screen with zero width, gives no placement at all.
    EXPECT_EQ(FitOntoScreens({0, 0, 800, 600}, {}), std::nullopt);
    const std::vector<Area> empty = {{0, 0, 0, 1080}};
    EXPECT_EQ(FitOntoScreens({0, 0, 800, 600}, empty), std::nullopt);
}

// A negative stored width hides the column (nullopt). Widths from 0 up to the minimum 20 become
// 20, and anything above the maximum 1920 becomes 1920.
TEST(FitColumnWidth, NoStoredWidthHidesOrSwallowsAColumn)
{
    const struct {
        int32_t stored;
        std::optional<int> seen;
    } cases[] = {
        {INT32_MIN, std::nullopt}, {-1, std::nullopt}, {0, 20},       {1, 20},
        {20, 20},                  {150, 150},         {1920, 1920}, {1921, 1920},
        {INT32_MAX, 1920},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitColumnWidth(c.stored, 20, 1920), c.seen) << c.stored;
}

}  // namespace
