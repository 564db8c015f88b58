/*
 * Checks ui::BandRowBreaks. It takes each band's width and the room in a row, and returns one flag
 * per band saying whether that band starts a new row. A hidden band is given width zero.
 */
#include "ui/frame/band_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The toolbar, the communications bar and the two meters, as wide as at the desktop's font.
TEST(BandRows, ABandThatDoesNotFitWhatItsRowHasLeftStartsTheNextRow)
{
    struct Case {
        const char* name;
        std::vector<int> widths;
        int room;
        std::vector<bool> breaks;
    };
    // The widths add up to 96 + 351 + 195 + 181 = 823, so a room of 823 holds all four and 822
    // pushes the last band down. At 300, the 351 band still gets one row of its own even though it
    // is wider than the room. The first band never breaks, even with no room at all.
    const Case cases[] = {
        {"all on one row", {96, 351, 195, 181}, 853, {false, false, false, false}},
        {"exactly the room", {96, 351, 195, 181}, 823, {false, false, false, false}},
        {"a point short: the last meter goes down", {96, 351, 195, 181}, 822, {false, false, false, true}},
        {"the meters on a row of their own", {96, 351, 195, 181}, 600, {false, false, true, false}},
        {"a row for each band but the meters", {96, 351, 195, 181}, 400, {false, true, true, false}},
        {"a row for each band", {96, 351, 195, 181}, 300, {false, true, true, true}},
        {"the hidden bus meter takes no room", {96, 351, 0, 181}, 628, {false, false, false, false}},
        {"the row after a hidden band starts at the band shown", {96, 351, 0, 181}, 500, {false, false, false, true}},
        {"a hidden first band", {0, 351, 195, 181}, 546, {false, false, false, true}},
        {"no room", {96, 351}, 0, {false, true}},
        {"no band", {}, 853, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::BandRowBreaks(c.widths, c.room), c.breaks) << c.name;
}

}  // namespace
