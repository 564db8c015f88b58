#include "ui/frame/loading_bar.h"

#include "ui/controls/text_progress_ctrl.h"
#include "tests/ui/support/scaled_render.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

namespace {

TEST(LoadingBar, ShowsTheLoadInsideItsRangeAndIgnoresTheRest)
{
    CLoadingBar bar;
    bar.InitMeter("PC Receive Load ");
    EXPECT_EQ(bar.m_meter->GetRange(), (ui::ProgressRange{0, 100}));
    EXPECT_EQ(bar.m_meter->GetBarColor(), QColor(255, 128, 0));
    EXPECT_EQ(bar.m_meter->DisplayText(), QString("PC Receive Load (0%)"));

    struct Case {
        int load;
        int shown;
    };
    const Case cases[] = {{42, 42}, {101, 42}, {100, 100}, {-1, 100}, {0, 0}, {7, 7}};
    for (const Case& c : cases) {
        bar.SetLoad(c.load);
        EXPECT_EQ(bar.m_meter->GetPos(), c.shown) << c.load;
    }
    bar.SetLoad(42);
    EXPECT_EQ(bar.m_meter->DisplayText(), QString("PC Receive Load (42%)"));
}

// The pixels of the caption's letters inside the meter's frame: those not of the bar's colour.
int LetterPixels(CTextProgressCtrl& meter)
{
    const QImage image = ui_test::RenderAt(meter, 1);
    int count = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            count += image.pixelColor(x, y) != ui::kLoadBarColour ? 1 : 0;
    return count;
}

// Each meter is wide and high enough for the longest text it can show, its caption at 100 %, in the
// desktop's font and in larger ones, also one given after the caption: every letter of the text is
// in the meter, as many pixels of them as a meter far wider shows.
TEST(LoadingBar, EachMeterShowsItsLongestTextWholeInAnyFont)
{
    struct Case {
        const char* caption;
        QFont font;
        bool fontAfterCaption;
    };
    const QFont desktop = QApplication::font();
    const Case cases[] = {
        {"NMEA 2000 Bus Load ", desktop, false},
        {"PC Receive Load ", desktop, false},
        {"NMEA 2000 Bus Load ", QFont("DejaVu Sans", 8), false},
        {"NMEA 2000 Bus Load ", QFont("DejaVu Sans", 9), false},
        {"PC Receive Load ", QFont("DejaVu Sans", 9), false},
        {"NMEA 2000 Bus Load ", QFont("DejaVu Sans", 12), false},
        {"PC Receive Load ", QFont("DejaVu Sans", 14), false},
        {"NMEA 2000 Bus Load ", QFont("DejaVu Sans", 18), false},
        {"PC Receive Load ", QFont("DejaVu Sans", 18), false},
        {"NMEA 2000 Bus Load ", QFont("DejaVu Sans", 12), true},
        {"PC Receive Load ", QFont("DejaVu Sans", 18), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caption << "in " << c.font.toString().toStdString()
                                        << (c.fontAfterCaption ? " given after the caption" : ""));
        CLoadingBar bar;
        if (!c.fontAfterCaption)
            bar.setFont(c.font);
        bar.InitMeter(c.caption);
        if (c.fontAfterCaption)
            bar.setFont(c.font);
        bar.SetLoad(100);
        CTextProgressCtrl& meter = *bar.m_meter;
        ASSERT_EQ(meter.DisplayText(), QString(c.caption) + "(100%)");

        CTextProgressCtrl wide;
        wide.setFont(c.font);
        wide.SetBarColor(meter.GetBarColor());
        wide.SetTextOnBarColor(meter.GetTextOnBarColor());
        wide.SetCaption(c.caption);
        wide.SetPos(100);
        wide.resize(1000, meter.height());
        const int whole = LetterPixels(wide);
        ASSERT_GT(whole, 0);
        EXPECT_EQ(LetterPixels(meter), whole) << "a meter " << meter.width() << " x " << meter.height();
    }
}

}  // namespace
