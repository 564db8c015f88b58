#include "ui/frame/loading_bar.h"

#include "ui/controls/text_progress_ctrl.h"

#include <gtest/gtest.h>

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

}  // namespace
