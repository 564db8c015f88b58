#include "ui/common/caption.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

TEST(ProgramWindow, RunsOnTheOffscreenPlatform)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

// Widget tests compare text widths; without a real font every glyph would measure the same.
TEST(ProgramWindow, TextHasRealWidths)
{
    const QFontMetrics metrics(QApplication::font());
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("WWWW")),
              metrics.horizontalAdvance(QStringLiteral("iiii")));
}

TEST(ProgramWindow, CaptionIsTheProgramName)
{
    EXPECT_EQ(ui::ProgramCaption(), QStringLiteral("Keelsight"));
}
