/*
 * Tests the arithmetic behind a progress bar: clamping and stepping a position, turning a marquee
 * that runs past the upper end, building the percent caption, splitting the inner rectangle into
 * bar and background areas, and placing the caption. Each test is a table of cases checked in a
 * loop. The operator<< overloads let gtest print rectangles, areas and points when a case fails.
 */
#include "ui/controls/progress_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ui {

std::ostream& operator<<(std::ostream& os, const PixelRect& r)
{
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

std::ostream& operator<<(std::ostream& os, const ProgressArea& a)
{
    return os << a.rect << (a.paint == ProgressPaint::Bar ? " bar" : " background");
}

std::ostream& operator<<(std::ostream& os, const TextPoint& p)
{
    return os << "(" << p.x << "," << p.y << ")";
}

namespace {

constexpr ProgressRange kPercent{0, 100};

// Each case gives a 64-bit requested position, the range, whether the bar is a marquee with a
// segment of marqueeWidth percent, and the int32 value expected to be stored.
struct ClampCase {
    const char* name;
    int64_t requested;
    ProgressRange range;
    bool marquee;
    int32_t marqueeWidth;
    int32_t stored;
};

TEST(ProgressPosition, IsClampedToTheRangeOrTheMarqueeOvershoot)
{
    // Without a marquee, positions clamp to [lower, upper]. A marquee raises the maximum to upper
    // plus marqueeWidth percent of the range, truncated: 100 + 20 = 120, 100 + 50 = 150, 1000 +
    // 200 = 1200, and 7 + 1.4 becomes 8. A request above 32 bits is clamped before it is narrowed.
    const ClampCase cases[] = {
        {"inside", 42, kPercent, false, 20, 42},
        {"at upper", 100, kPercent, false, 20, 100},
        {"above upper", 150, kPercent, false, 20, 100},
        {"below lower", -5, kPercent, false, 20, 0},
        {"below a raised lower", 3, {10, 20}, false, 20, 10},
        {"marquee lets the segment run off the end", 150, kPercent, true, 20, 120},
        {"marquee inside its overshoot", 110, kPercent, true, 20, 110},
        {"marquee of a wider segment", 500, kPercent, true, 50, 150},
        {"marquee over a long range", 5000, {0, 1000}, true, 20, 1200},
        {"marquee maximum truncates", 99, {0, 7}, true, 20, 8},
        {"far beyond 32 bits", int64_t{1} << 40, kPercent, false, 20, 100},
    };
    for (const ClampCase& c : cases)
        EXPECT_EQ(ClampPosition(c.requested, c.range, c.marquee, c.marqueeWidth), c.stored) << c.name;
}

struct StepCase {
    const char* name;
    int32_t position;
    int32_t step;
    ProgressRange range;
    int32_t stored;
};

TEST(ProgressPosition, StepPastAnEndComesBackInFromTheOtherEnd)
{
    // A step past an end wraps by its overshoot: 95 + 10 exceeds 100 by 5 and lands on 5, and 5 -
    // 10 lands on 95. In 10..20, 19 + 5 exceeds 20 by 4 and lands on 14. A 295 overshoot ends at
    // 100 after ClampPosition. In the last case the sum exceeds INT32_MAX, yet the overshoot
    // INT32_MAX - 1 is found without overflow.
    const StepCase cases[] = {
        {"plain step", 50, 10, kPercent, 60},
        {"onto upper", 90, 10, kPercent, 100},
        {"past upper wraps by the overshoot", 95, 10, kPercent, 5},
        {"past lower wraps by the overshoot", 5, -10, kPercent, 95},
        {"overshoot larger than the range is clamped", 95, 300, kPercent, 100},
        {"wrap inside a raised range", 19, 5, {10, 20}, 14},
        {"no 32-bit overflow", INT32_MAX - 1, INT32_MAX, {0, INT32_MAX}, INT32_MAX - 1},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(ClampPosition(SteppedPosition(c.position, c.step, c.range), c.range, false, 20), c.stored)
            << c.name;
}

TEST(ProgressPosition, MarqueeTurnsAtItsOvershootAndAtLower)
{
    struct Case {
        int direction;
        int32_t position;
        int next;
    };
    // The direction turns to -1 on reaching 120, the upper end plus the 20 percent overshoot. It
    // turns back to 1 on reaching the lower end 0, and in between it is kept.
    const Case cases[] = {{1, 0, 1}, {1, 119, 1}, {1, 120, -1}, {-1, 120, -1}, {-1, 1, -1}, {-1, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(NextMarqueeDirection(c.direction, c.position, kPercent, 20), c.next)
            << c.direction << " at " << c.position;
}

TEST(ProgressCaptionText, AppendsThePercentRoundedHalfUp)
{
    struct Case {
        QString caption;
        bool showPercent;
        int32_t position;
        ProgressRange range;
        QString text;
    };
    // The percent is the position's share of the range, rounded half up: 7 of 0..8 is 87.5 and
    // shows 88, while 1 of 0..300 is 0.33 and shows 0. The caption is followed directly by the
    // parenthesis, so callers end it with a space. An empty caption gives the percent alone, and
    // showPercent false leaves the caption unchanged.
    const Case cases[] = {
        {"PC Receive Load ", true, 42, kPercent, "PC Receive Load (42%)"},
        {"NMEA 2000 Bus Load ", true, 0, kPercent, "NMEA 2000 Bus Load (0%)"},
        {"NMEA 2000 Bus Load ", true, 100, kPercent, "NMEA 2000 Bus Load (100%)"},
        {"", true, 7, {0, 8}, "(88%)"},
        {"", true, 1, {0, 300}, "(0%)"},
        {"Load", false, 42, kPercent, "Load"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressCaption(c.caption, c.showPercent, ProgressFraction(c.position, c.range)), c.text)
            << c.text.toStdString();
}

struct AreaCase {
    const char* name;
    PixelRect inner;
    double fraction;
    ProgressShape shape;
    std::vector<ProgressArea> areas;
};

constexpr ProgressPaint kBar = ProgressPaint::Bar;
constexpr ProgressPaint kBack = ProgressPaint::Background;

TEST(ProgressAreasLayout, BarAndCaptionColoursSplitWhereTheBarEnds)
{
    const PixelRect wide{1, 1, 101, 21};
    const PixelRect tall{0, 0, 20, 100};
    const ProgressShape normal{};
    // The shape fields, in order, are vertical, marquee, and the marquee segment width in percent.
    const ProgressShape vertical{true, false, 20};
    const ProgressShape marquee{false, true, 20};
    const ProgressShape verticalMarquee{true, true, 20};
    // The bar length is the inner length times the fraction, truncated: 100 x 0.42 = 42 puts the
    // end at 43 from left 1, and 173 x 0.42 = 72.66 gives 72. The background is always a second
    // area, even when empty. For a marquee, the fraction places the segment's leading end and the
    // segment is 20 percent long. At 173 that is 86.5, giving 86, with a width of 34.6 rounded to
    // 35, so the segment starts at 51. A segment cut at either end drops the background on that
    // side. Vertical areas are listed from the bottom up.
    const AreaCase cases[] = {
        {"bar then rest", wide, 0.42, normal, {{{1, 1, 43, 21}, kBar}, {{43, 1, 101, 21}, kBack}}},
        {"empty bar", wide, 0.0, normal, {{{1, 1, 1, 21}, kBar}, {{1, 1, 101, 21}, kBack}}},
        {"full bar", wide, 1.0, normal, {{{1, 1, 101, 21}, kBar}, {{101, 1, 101, 21}, kBack}}},
        {"bar length truncates", {0, 0, 173, 20}, 0.42, normal, {{{0, 0, 72, 20}, kBar}, {{72, 0, 173, 20}, kBack}}},
        {"vertical bar rises from the bottom", tall, 0.25, vertical,
         {{{0, 75, 20, 100}, kBar}, {{0, 0, 20, 75}, kBack}}},
        {"marquee in the middle", {0, 0, 100, 20}, 0.5, marquee,
         {{{0, 0, 30, 20}, kBack}, {{30, 0, 50, 20}, kBar}, {{50, 0, 100, 20}, kBack}}},
        {"marquee entering", {0, 0, 100, 20}, 0.1, marquee, {{{0, 0, 10, 20}, kBar}, {{10, 0, 100, 20}, kBack}}},
        {"marquee just inside the start", {0, 0, 100, 20}, 0.2, marquee,
         {{{0, 0, 20, 20}, kBar}, {{20, 0, 100, 20}, kBack}}},
        {"marquee leaving", {0, 0, 100, 20}, 1.1, marquee, {{{0, 0, 90, 20}, kBack}, {{90, 0, 100, 20}, kBar}}},
        {"marquee segment rounds", {0, 0, 173, 20}, 0.5, marquee,
         {{{0, 0, 51, 20}, kBack}, {{51, 0, 86, 20}, kBar}, {{86, 0, 173, 20}, kBack}}},
        {"vertical marquee in the middle", tall, 0.5, verticalMarquee,
         {{{0, 70, 20, 100}, kBack}, {{0, 50, 20, 70}, kBar}, {{0, 0, 20, 50}, kBack}}},
        {"vertical marquee leaving at the top", tall, 1.1, verticalMarquee,
         {{{0, 10, 20, 100}, kBack}, {{0, 0, 20, 10}, kBar}}},
    };
    for (const AreaCase& c : cases)
        EXPECT_EQ(ProgressAreas(c.inner, c.fraction, c.shape), c.areas) << c.name;
}

TEST(ProgressCaptionPlace, FollowsTheAlignment)
{
    struct Case {
        const char* name;
        PixelRect inner;
        ProgressAlign align;
        bool vertical;
        TextPoint origin;
    };
    const PixelRect wide{1, 1, 101, 21};
    const PixelRect tall{0, 0, 20, 100};
    // The caption measures 40 x 14.
    const Case cases[] = {
        {"left", wide, ProgressAlign::Start, false, {3, 4}},
        {"centre", wide, ProgressAlign::Centre, false, {31, 4}},
        {"right", wide, ProgressAlign::End, false, {58, 4}},
        {"unknown alignment centres", wide, static_cast<ProgressAlign>(7), false, {31, 4}},
        {"centre of an odd width", {0, 0, 101, 20}, ProgressAlign::Centre, false, {30, 3}},
        {"vertical bottom", tall, ProgressAlign::Start, true, {3, 97}},
        {"vertical centre", tall, ProgressAlign::Centre, true, {3, 70}},
        {"vertical top", tall, ProgressAlign::End, true, {3, 42}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionOrigin(c.inner, 40, 14, c.align, c.vertical), c.origin) << c.name;
}

}  // namespace
}  // namespace ui
