#include "ui/controls/text_progress_ctrl.h"

#include "platform/virtual_ui_thread.h"
#include "tests/ui/support/paint_counter.h"
#include "tests/ui/support/scaled_render.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

namespace ui {
namespace {

const QColor kOrange{255, 128, 0};

class TextProgressTest : public ::testing::Test {
protected:
    TextProgressTest() { CTextProgressCtrl::s_marqueeDirection = 1; }

    platform::VirtualUiThread thread;
    platform::ScopedUiThread scope{thread};
    CTextProgressCtrl meter;
};

TEST_F(TextProgressTest, StartsWithThePercentOverAFullRange)
{
    EXPECT_EQ(meter.GetRange(), (ProgressRange{0, 100}));
    EXPECT_EQ(meter.GetPos(), 0);
    meter.SetCaption("PC Receive Load ");
    EXPECT_EQ(meter.DisplayText(), QString("PC Receive Load (0%)"));
}

// What a screen reader reads of the meter: a progress bar named by the text it shows, whose value is
// its position within its range, both as they are when it reads them.
TEST_F(TextProgressTest, AssistiveTechnologyReadsTheShownTextAsTheNameAndThePositionAsTheValue)
{
    meter.SetCaption("NMEA 2000 Bus Load ");
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = read->valueInterface();
    ASSERT_NE(value, nullptr);

    struct Case {
        const char* name;
        std::function<void()> act;
        QString text;
        int position;
        int lower;
        int upper;
    };
    const Case cases[] = {
        {"at 42", [&] { meter.SetPos(42); }, "NMEA 2000 Bus Load (42%)", 42, 0, 100},
        {"at 100", [&] { meter.SetPos(100); }, "NMEA 2000 Bus Load (100%)", 100, 0, 100},
        {"another caption", [&] { meter.SetCaption("PC Receive Load "); }, "PC Receive Load (100%)", 100, 0, 100},
        {"another range", [&] { meter.SetRange(0, 200); }, "PC Receive Load (50%)", 100, 0, 200},
        {"without the percentage", [&] { meter.SetShowPercent(false); }, "PC Receive Load ", 100, 0, 200},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(read->text(QAccessible::Name), c.text) << c.name;
        EXPECT_EQ(value->currentValue().toInt(), c.position) << c.name;
        EXPECT_EQ(value->minimumValue().toInt(), c.lower) << c.name;
        EXPECT_EQ(value->maximumValue().toInt(), c.upper) << c.name;
    }
    value->setCurrentValue(3);
    EXPECT_EQ(meter.GetPos(), 100) << "a screen reader reads the meter, it does not set it";
}

TEST_F(TextProgressTest, PositionRequestsReturnThePreviousPosition)
{
    EXPECT_EQ(meter.SetRange(0, 200), (ProgressRange{0, 100}));
    EXPECT_EQ(meter.SetRange(0, 100), (ProgressRange{0, 200}));
    EXPECT_EQ(meter.SetPos(95), 0);
    EXPECT_EQ(meter.StepIt(), 95);
    EXPECT_EQ(meter.GetPos(), 5);
    EXPECT_EQ(meter.OffsetPos(-10), 5);
    EXPECT_EQ(meter.GetPos(), 0);
    EXPECT_EQ(meter.SetStep(1), 10);
    meter.StepIt();
    EXPECT_EQ(meter.GetPos(), 1);
    EXPECT_EQ(meter.SetPos(150), 1);
    EXPECT_EQ(meter.GetPos(), 100);
}

TEST_F(TextProgressTest, UnsetColoursFollowThePaletteAndSettersReturnWhatWasStored)
{
    EXPECT_EQ(meter.GetBarColor(), meter.palette().color(QPalette::Highlight));
    EXPECT_EQ(meter.GetBkColor(), meter.palette().color(QPalette::Button));
    EXPECT_EQ(meter.GetTextColor(), meter.palette().color(QPalette::WindowText));
    EXPECT_EQ(meter.GetTextOnBarColor(), meter.palette().color(QPalette::Window));

    EXPECT_FALSE(meter.SetBarColor(kOrange).isValid());
    EXPECT_EQ(meter.GetBarColor(), kOrange);
    EXPECT_EQ(meter.SetBarColor(QColor()), kOrange);
    EXPECT_EQ(meter.GetBarColor(), meter.palette().color(QPalette::Highlight));
}

TEST_F(TextProgressTest, MarqueeBouncesBetweenLowerAndItsOvershootWithoutThePercent)
{
    meter.SetRange(0, 10);  // the overshoot is 12 with the 20 percent segment
    EXPECT_TRUE(meter.SetMarquee(true, 30));
    EXPECT_EQ(meter.DisplayText(), QString());
    EXPECT_EQ(meter.SetPos(50), 0);
    EXPECT_EQ(meter.GetPos(), 12);
    meter.SetPos(0);

    std::vector<int32_t> seen;
    for (int tick = 0; tick < 26; ++tick) {
        thread.Advance(30);
        seen.push_back(meter.GetPos());
    }
    const std::vector<int32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    EXPECT_EQ(seen, expected);

    meter.SetMarquee(false, 0);
    EXPECT_FALSE(meter.IsMarquee());
    thread.Advance(300);
    EXPECT_EQ(meter.GetPos(), 2);
    EXPECT_EQ(meter.SetPos(50), 2);
    EXPECT_EQ(meter.GetPos(), 10);
}

TEST_F(TextProgressTest, PaintsTheOrangeBarUpToThePositionAndTheBackgroundAfterIt)
{
    meter.setFont(QFont("DejaVu Sans", 8));
    meter.resize(300, 20);
    meter.SetBarColor(kOrange);
    meter.SetBkColor(Qt::white);
    meter.SetCaption("PC Receive Load ");
    meter.SetPos(42);

    const QImage image = meter.grab().toImage();
    // The caption is centred, so the bar's first pixels and the rest's last ones carry no text.
    EXPECT_EQ(image.pixelColor(3, 10), kOrange);
    EXPECT_EQ(image.pixelColor(295, 10), QColor(Qt::white));
}

TEST_F(TextProgressTest, DrawsNothingWhenTheRangeIsEmpty)
{
    meter.resize(100, 20);
    meter.SetBarColor(kOrange);
    meter.SetRange(50, 50);
    meter.SetPos(50);
    const QImage image = meter.grab().toImage();
    EXPECT_NE(image.pixelColor(3, 10), kOrange);
}

// The main window's tick sets the receive load ten times a second whether or not it moved: a value
// the meter already shows costs no paint, and a new one is painted by the event loop, never inside
// the setter.
TEST_F(TextProgressTest, PaintsAChangedValueAtTheNextPaintAndAnUnchangedOneNotAtAll)
{
    meter.resize(173, 20);
    meter.SetCaption("PC Receive Load ");
    meter.SetPos(42);
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    QCoreApplication::processEvents();
    ui_test::PaintCounter counter(meter);

    for (int i = 0; i < 10; ++i) {
        meter.SetPos(42);
        meter.SetCaption("PC Receive Load ");
        meter.SetBarColor(kOrange);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 1) << "only the bar colour's first setting changed anything";

    counter.paints = 0;
    meter.SetPos(43);
    meter.SetPos(44);
    EXPECT_EQ(counter.paints, 0) << "nothing is painted inside a setter";
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(meter.DisplayText(), "PC Receive Load (44%)");
}

// The meter sits in the main window's toolbar band: a new load repaints the meter alone, so every
// pixel it leaves unpainted would show garbage. The paint covers the whole control at every
// position, marquee or not; with an empty range nothing is painted and the band behind shows.
TEST_F(TextProgressTest, ANewPositionRepaintsTheMeterAloneAndItsPaintCoversItWhole)
{
    QWidget band;
    band.resize(200, 30);
    auto* inBand = new CTextProgressCtrl(&band);
    inBand->setGeometry(10, 5, 173, 20);
    inBand->SetCaption("PC Receive Load ");
    band.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&band));
    QCoreApplication::processEvents();
    ui_test::PaintCounter bandPaints(band);
    ui_test::PaintCounter meterPaints(*inBand);
    inBand->SetPos(43);
    QCoreApplication::processEvents();
    EXPECT_EQ(meterPaints.paints, 1);
    EXPECT_EQ(bandPaints.paints, 0) << "the band behind the meter is not painted again";

    // On a screen of any device pixel ratio, each of its pixels.
    const QColor unpainted(255, 0, 255);
    const auto leftUnpainted = [&](CTextProgressCtrl& control, qreal ratio) {
        const QImage image = ui_test::RenderAt(control, ratio, unpainted, QWidget::RenderFlags());
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == unpainted ? 1 : 0;
        return count;
    };
    meter.resize(173, 20);
    meter.SetCaption("PC Receive Load ");
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        for (const bool marquee : {false, true}) {
            meter.SetMarquee(marquee, 50);
            for (const int position : {0, 1, 42, 99, 100}) {
                meter.SetPos(position);
                EXPECT_EQ(leftUnpainted(meter, ratio), 0)
                    << "position " << position << (marquee ? " in a marquee" : "") << " at the ratio " << ratio;
            }
        }
    }
    meter.SetMarquee(false, 50);
    meter.SetRange(50, 50);
    EXPECT_EQ(leftUnpainted(meter, 1), meter.width() * meter.height()) << "an empty range paints nothing";
}

}  // namespace
}  // namespace ui
