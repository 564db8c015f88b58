/*
 * Checks the test environment itself (the offscreen platform and a font with real glyph widths)
 * and two caption helpers. The helpers are the program's window caption and the text of a window
 * list entry.
 */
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

// Numbers 1 to 9 get a leading & so they become keyboard accelerators, and later numbers do not;
// every & in a title is doubled so it shows literally, so "&&" becomes "&&&&".
TEST(ProgramWindow, AWindowListEntryIsItsNumberAndTitleWithTheFirstNineNumbersAsKeys)
{
    struct Case {
        int number;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {1, "COM7: Simulated gateway", "&1 COM7: Simulated gateway"},
        {9, "NMEA Connection", "&9 NMEA Connection"},
        {10, "NMEA Connection", "10 NMEA Connection"},
        {32, "NMEA Connection", "32 NMEA Connection"},
        {2, "Fish & Chips && more.nmea", "&2 Fish && Chips &&&& more.nmea"},
        {3, "", "&3 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::WindowListText(c.number, c.title), c.text) << c.number;
}
