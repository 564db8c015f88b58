#include "ui/views/focus_frame.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

// The ratio as the accessibility guidelines reckon it, on pairs whose ratios are known.
TEST(FocusFrame, ContrastRatioIsTheGuidelinesRatioOfRelativeLuminances)
{
    const struct {
        const char* name;
        QColor first;
        QColor second;
        double ratio;
    } cases[] = {
        {"black on white", Qt::black, Qt::white, 21.0},
        {"white on black, the same", Qt::white, Qt::black, 21.0},
        {"a colour on itself", QColor(0x30, 0x8C, 0xC6), QColor(0x30, 0x8C, 0xC6), 1.0},
        {"mid grey on white", QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {"the style's frame on the highlight", QColor(0x2B, 0x7D, 0xB1), QColor(0x30, 0x8C, 0xC6), 1.21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ui::ContrastRatio(c.first, c.second), c.ratio, 0.01);
    }
}

// Whatever the background (the highlight, the list's white, the property view's peach, the orange
// rows, a dark or a mid colour), the frame stands out from it by 4.5:1 and more.
TEST(FocusFrame, TheFrameStandsOutFromEveryBackgroundByWellOverThreeToOne)
{
    const QColor backgrounds[] = {
        QColor(0x30, 0x8C, 0xC6), Qt::white, QColor(0xFF, 0xDA, 0xB9), QColor(0xFF, 0xA5, 0x00),
        QColor(0x00, 0x00, 0x80), QColor(0x77, 0x77, 0x77), QColor(0x80, 0x80, 0x80), Qt::black,
        QColor(0xF0, 0xF0, 0xF0), QColor(0x00, 0x64, 0x00),
    };
    for (const QColor& background : backgrounds) {
        SCOPED_TRACE(background.name().toStdString());
        EXPECT_GE(ui::ContrastRatio(ui::FocusFrameColour(background), background), 4.5);
    }
}

}  // namespace
