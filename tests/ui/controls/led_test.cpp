#include "ui/controls/led.h"

#include "ui/controls/led_geometry.h"
#include "platform/virtual_ui_thread.h"
#include "tests/ui/support/paint_counter.h"
#include "tests/ui/support/scaled_render.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <vector>

namespace ui {
namespace {

class LedTest : public ::testing::Test {
protected:
    LedTest()
    {
        led.m_row = LedRowOffset(LedColour::Green, false);
    }

    bool Bright() const { return led.m_column == static_cast<int32_t>(LedColumn::Bright); }

    // A white 20 x 20 ground with the lamp over all of it, so the lamp's cell is centred at (2, 2).
    struct WhiteGround {
        explicit WhiteGround(CLed& lamp) : led(lamp)
        {
            QPalette palette;
            palette.setColor(QPalette::Window, Qt::white);
            widget.setPalette(palette);
            widget.setAutoFillBackground(true);
            widget.resize(20, 20);
            led.setParent(&widget);
            led.setGeometry(0, 0, 20, 20);
        }
        ~WhiteGround() { led.setParent(nullptr); }

        QWidget widget;
        CLed& led;
    };

    platform::VirtualUiThread thread;
    platform::ScopedUiThread scope{thread};
    CLed led;
};

// What a screen reader reads of the lamp: a label that says what the lamp shows, lit or dark, as it
// is when it reads it; the owner's words for each state.
TEST_F(LedTest, AssistiveTechnologyReadsWhatTheLampShows)
{
    led.SetStateTexts("Bus-load report received", "No bus-load report");
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&led);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::StaticText);
    EXPECT_EQ(read->text(QAccessible::Name), "No bus-load report");
    led.Blink();
    EXPECT_EQ(read->text(QAccessible::Name), "Bus-load report received");
    thread.Advance(CLed::kFlashMs);
    EXPECT_EQ(read->text(QAccessible::Name), "No bus-load report");
}

TEST_F(LedTest, RestsDark)
{
    EXPECT_EQ(led.m_column, static_cast<int32_t>(LedColumn::Dark));
    EXPECT_EQ(led.m_timerRunning, 0);
}

// Each case: the moments of the blinks, and the moment the lamp goes dark after the last one.
TEST_F(LedTest, StaysBrightUntilThreeHundredMillisecondsAfterTheLastBlink)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> blinks;
        uint64_t darkAt;
    };
    const Case cases[] = {
        {"one blink", {0}, 300},
        {"a second blink restarts the flash", {0, 200}, 500},
        {"a blink just before the end", {0, 299}, 599},
        {"a blink after the flash ended", {0, 300}, 600},
        {"blinks at every report", {0, 100, 200, 300, 400}, 700},
    };
    for (const Case& c : cases) {
        const uint64_t start = thread.Now();
        for (uint64_t at : c.blinks) {
            thread.RunUntil(start + at);
            led.Blink();
            EXPECT_TRUE(Bright()) << c.name;
            EXPECT_EQ(led.m_timerRunning, 1) << c.name;
        }
        thread.RunUntil(start + c.darkAt - 1);
        EXPECT_TRUE(Bright()) << c.name << ": dark too soon";
        thread.RunUntil(start + c.darkAt);
        EXPECT_EQ(led.m_column, static_cast<int32_t>(LedColumn::Dark)) << c.name;
        EXPECT_EQ(led.m_timerRunning, 0) << c.name;
        thread.Advance(1000);
        EXPECT_EQ(led.m_column, static_cast<int32_t>(LedColumn::Dark)) << c.name << ": lit again";
    }
}

TEST_F(LedTest, PaintsTheCellWithItsMagentaLeftTransparent)
{
    WhiteGround ground(led);
    led.Blink();

    const QImage image = ground.widget.grab().toImage();
    const QColor centre = image.pixelColor(10, 10);  // the lamp's middle, centred at (2, 2)
    EXPECT_GT(centre.green(), 150);
    EXPECT_LT(centre.blue(), centre.green());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));  // the cell's magenta corner
}

// On a screen of a device pixel ratio of 2 or 3 the lamp is drawn with the screen's pixels:
// its round edge and its glow have detail inside the squares that stand for one pixel of the
// ratio 1, and it covers the same place as there.
TEST_F(LedTest, IsDrawnWithThePixelsOfItsScreensDevicePixelRatio)
{
    WhiteGround ground(led);
    led.Blink();
    const auto lampPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        return count;
    };
    const int atOne = lampPixels(ui_test::RenderAt(ground.widget, 1));

    for (const int ratio : {2, 3}) {
        SCOPED_TRACE(ratio);
        const QImage image = ui_test::RenderAt(ground.widget, ratio);
        ASSERT_EQ(image.size(), QSize(20 * ratio, 20 * ratio));
        // The lamp's cell, at (2, 2) and 16 wide.
        const QRect lamp(2 * ratio, 2 * ratio, 16 * ratio, 16 * ratio);
        EXPECT_GE(ui_test::SquaresWithDetail(image, ratio, lamp), 20) << "the lamp of the ratio 1, blown up";
        EXPECT_GT(image.pixelColor(10 * ratio, 10 * ratio).green(), 150);
        EXPECT_EQ(image.pixelColor(lamp.topLeft()), QColor(Qt::white)) << "the cell's magenta corner";
        EXPECT_NEAR(lampPixels(image), atOne * ratio * ratio, atOne * ratio * ratio / 5) << "the same lamp";
    }
}

// The bus-load reports come about once a second; the lamp is painted by the event loop when its
// image changes, never inside Blink, and a blink during a flash paints nothing.
TEST_F(LedTest, PaintsOnlyWhenItsImageChangesAndNeverInsideABlink)
{
    led.resize(16, 16);
    led.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&led));
    QCoreApplication::processEvents();
    ui_test::PaintCounter counter(led);

    led.Blink();
    EXPECT_EQ(counter.paints, 0) << "nothing is painted inside Blink";
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    thread.Advance(100);
    led.Blink();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1) << "still bright: nothing to paint";
    thread.Advance(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2) << "dark again";
    thread.Advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
}

}  // namespace
}  // namespace ui
