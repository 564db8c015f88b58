/*
 * Tests the geometry of the LED image strip. LedSourceCell maps a row offset and a column to the
 * top-left of a 16-pixel cell in the strip. LedDrawOrigin centres a cell in the widget's drawing
 * area. MakeLedStrip renders the whole strip, three cells wide and eight high (48 by 128
 * device-independent pixels), at a given device pixel ratio.
 */
#include "ui/controls/led_geometry.h"
#include "ui/controls/led_strip.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ui {

// This lets gtest print LedPoint values in failure messages.
std::ostream& operator<<(std::ostream& os, const LedPoint& p)
{
    return os << "(" << p.x << "," << p.y << ")";
}

namespace {

TEST(LedCell, ColumnPicksTheLampAndRowsTheColour)
{
    struct Case {
        const char* name;
        int32_t row;
        int32_t column;
        int32_t rowExtra;
        LedPoint cell;
    };
    // The column gives x in steps of 16, and the row offset plus rowExtra gives y. In the last
    // case that is 16 + 64 = 80.
    const Case cases[] = {
        {"green at rest", LedRowOffset(LedColour::Green, false), 1, 0, {16, 16}},
        {"green flashing", LedRowOffset(LedColour::Green, false), 0, 0, {0, 16}},
        {"red off", LedRowOffset(LedColour::Red, false), 2, 0, {32, 0}},
        {"larger blue", LedRowOffset(LedColour::Blue, true), 0, 0, {0, 112}},
        {"extra offset adds to the row", 16, 1, 64, {16, 80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LedSourceCell(c.row, c.column, c.rowExtra), c.cell) << c.name;
}

TEST(LedCell, IsCentredOnlyInAnAreaOfAtLeastSixteenBySixteen)
{
    struct Case {
        int width;
        int height;
        LedPoint origin;
    };
    // The origin is half of what exceeds 16 on each side, truncated: 20 gives 2, 21 gives 2, 17
    // gives 0, and 30 by 24 gives 7 and 4. If either side is under 16, both coordinates are 0.
    const Case cases[] = {
        {10, 10, {0, 0}}, {16, 16, {0, 0}}, {17, 17, {0, 0}}, {20, 20, {2, 2}}, {21, 21, {2, 2}},
        {30, 24, {7, 4}}, {15, 30, {0, 0}}, {30, 15, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LedDrawOrigin(c.width, c.height), c.origin) << c.width << " x " << c.height;
}

// At every device pixel ratio the strip has the same cells, in pixels of that ratio.
TEST(LedStrip, HoldsEveryLampOnATransparentGroundAtEveryDevicePixelRatio)
{
    struct Case {
        qreal ratio;
        int cellPixels;
    };
    // At each ratio, cellPixels is 16 times the ratio.
    for (const Case& c : {Case{1, 16}, Case{1.25, 20}, Case{1.5, 24}, Case{2, 32}, Case{3, 48}}) {
        SCOPED_TRACE(c.ratio);
        const QImage strip = MakeLedStrip(c.ratio);
        ASSERT_EQ(strip.size(), QSize(3 * c.cellPixels, 8 * c.cellPixels));
        EXPECT_EQ(strip.devicePixelRatio(), c.ratio);
        EXPECT_EQ(strip.deviceIndependentSize(), QSizeF(48, 128));
        for (int row = 0; row < kLedStripRows; ++row) {
            for (int column = 0; column < kLedStripColumns; ++column) {
                // Each cell's corner must be transparent and its centre not, so every cell holds a
                // drawn lamp.
                const QPoint corner(column * c.cellPixels, row * c.cellPixels);
                EXPECT_EQ(strip.pixelColor(corner), kLedTransparent) << row << "," << column;
                EXPECT_NE(strip.pixelColor(corner + QPoint(c.cellPixels / 2, c.cellPixels / 2)), kLedTransparent)
                    << row << "," << column;
            }
        }
        // The bright lamp outshines the dark one of the same colour.
        const QPoint green(c.cellPixels / 2, LedRowOffset(LedColour::Green, false) * c.cellPixels / kLedSize +
                                                 c.cellPixels / 2);
        EXPECT_GT(strip.pixelColor(green).green(), strip.pixelColor(green + QPoint(c.cellPixels, 0)).green());
    }
}

}  // namespace
}  // namespace ui
