/*
 * Tests how sIntervalStatistics keeps a window of intervals between message time stamps and its
 * mean. Each Update takes the unsigned difference from lastTime and compares it with the mean. An
 * interval that does not deviate is kept, and the capacity grows by one up to kMaxIntervalWindow
 * (40). An outlier narrows the capacity by three, down to kMinIntervalWindow (2), and is dropped.
 * The mean is taken before narrowing and is not recomputed after it.
 */
#include "link/model/stock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct State {
    std::size_t held;
    std::size_t capacity;
    double mean;
    bool operator==(const State&) const = default;
};

// Lets gtest print a State in full when an EXPECT_EQ on two States fails.
std::ostream& operator<<(std::ostream& os, const State& s)
{
    return os << "{held " << s.held << ", capacity " << s.capacity << ", mean " << s.mean << "}";
}

// Gathers the three observable values so one comparison checks them all, in the order held,
// capacity, mean.
State StateOf(const sIntervalStatistics& s) { return {s.intervals.size(), s.WindowCapacity(), s.meanInterval}; }

// Feeds `count` messages `step` ms apart, after the one at `start`.
void Feed(sIntervalStatistics& s, uint32_t& now, int count, uint32_t step)
{
    for (int i = 0; i < count; ++i) {
        now += step;
        s.Update(now);
    }
}

// Copies the held intervals into a vector so their values and order can be compared directly.
std::vector<uint32_t> Window(const sIntervalStatistics& s) { return {s.intervals.begin(), s.intervals.end()}; }

TEST(IntervalStatisticsTest, FirstMessageStartsAnEmptyWindowOfTwo)
{
    sIntervalStatistics s(5000);
    EXPECT_EQ(StateOf(s), (State{0, 2, 0}));
    EXPECT_EQ(s.lastTime, 5000u);
}

TEST(IntervalStatisticsTest, SteadyStreamWidensTheWindowByOneUpToForty)
{
    sIntervalStatistics s(0);
    uint32_t now = 0;
    Feed(s, now, 1, 100);
    // Capacity stays at two while the interval is still held.
    EXPECT_EQ(StateOf(s), (State{1, 2, 0})) << "the first interval deviates from a mean of 0";
    Feed(s, now, 1, 100);
    // 100 against a mean of 100 does not deviate, so the capacity grows from 2 to 3.
    EXPECT_EQ(StateOf(s), (State{2, 3, 100}));
    Feed(s, now, 37, 100);  // the 40th message
    EXPECT_EQ(StateOf(s), (State{39, 40, 100}));
    Feed(s, now, 200, 100);
    EXPECT_EQ(StateOf(s), (State{40, 40, 100}));
}

TEST(IntervalStatisticsTest, OneOutlierNarrowsByThreeAndIsItselfDropped)
{
    sIntervalStatistics s(0);
    uint32_t now = 0;
    Feed(s, now, 45, 100);
    Feed(s, now, 1, 1000);
    // 39 x 100 + 1000 = 4900, over 40, rounded down; the mean is not recomputed after narrowing.
    EXPECT_EQ(StateOf(s), (State{37, 37, 122}));
    EXPECT_EQ(Window(s), std::vector<uint32_t>(37, 100));
    Feed(s, now, 1, 100);
    // One steady interval grows the narrowed capacity by one, 37 to 38, and the mean returns to
    // 100.
    EXPECT_EQ(StateOf(s), (State{37, 38, 100}));
}

TEST(IntervalStatisticsTest, LastingRateChangeShrinksToTwoThenSettlesOnTheNewRate)
{
    sIntervalStatistics s(0);
    uint32_t now = 0;
    Feed(s, now, 45, 100);
    // Each 1000 ms interval narrows the capacity by three and is dropped while 100s remain, so the
    // mean creeps up. From capacity 4 the capacity clamps to 2 and the mean is (3 x 100 + 1000) /
    // 4 = 325. At 550, (100 + 1000) / 2, the capacity is already two and the 1000 stays, so the
    // next mean is (1000 + 1000) / 2 = 1000 and growth resumes by one.
    const std::vector<State> expected = {
        {37, 37, 122}, {34, 34, 124}, {31, 31, 126}, {28, 28, 129}, {25, 25, 132},
        {22, 22, 136}, {19, 19, 140}, {16, 16, 147}, {13, 13, 156}, {10, 10, 169},
        {7, 7, 190},   {4, 4, 228},   {2, 2, 325},   {2, 2, 550},   {2, 3, 1000},
        {3, 4, 1000},  {4, 5, 1000},
    };
    std::vector<State> got;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Feed(s, now, 1, 1000);
        got.push_back(StateOf(s));
    }
    EXPECT_EQ(got, expected);
}

TEST(IntervalStatisticsTest, EqualTimeStampsGiveAZeroIntervalThatDoesNotDeviate)
{
    sIntervalStatistics s(700);
    s.Update(700);
    EXPECT_EQ(Window(s), (std::vector<uint32_t>{0}));
    // A zero interval against a mean of 0 does not deviate, so capacity grows to 3, unlike a first
    // interval of 100.
    EXPECT_EQ(StateOf(s), (State{1, 3, 0}));
}

TEST(IntervalStatisticsTest, BackwardTimeStampGivesAnIntervalNearTwoToThe32)
{
    sIntervalStatistics s(1000);
    s.Update(1100);
    s.Update(1200);
    // 500 - 1200 taken modulo 2^32 is 4294967296 - 700 = 4294966596, an outlier that is dropped
    // with the capacity held at two.
    s.Update(500);
    EXPECT_EQ(s.meanInterval, 1431655598.0);  // (100 + 100 + 4294966596) / 3
    EXPECT_EQ(s.WindowCapacity(), 2u);
    EXPECT_EQ(Window(s), (std::vector<uint32_t>{100, 100}));
    EXPECT_EQ(s.lastTime, 500u);
}

TEST(IntervalStatisticsTest, TimeStampsWrappingPastZeroKeepTheirTrueInterval)
{
    sIntervalStatistics s(0xFFFFFF9Cu);  // 100 ms before the wrap
    uint32_t now = 0xFFFFFF9Cu;
    // Unsigned subtraction across the wrap still gives 100 for each step, so all three intervals
    // count as steady.
    Feed(s, now, 3, 100);
    EXPECT_EQ(StateOf(s), (State{3, 4, 100}));
}

TEST(IntervalStatisticsTest, WindowStaysWithinTwoAndFortyOnAnyStream)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> step(0, 3000);
    sIntervalStatistics s(0);
    uint32_t now = 0;
    for (int i = 0; i < 20000; ++i) {
        // Forty steady 250 ms steps, then ten random steps of 0 to 3000 ms in every fifty, so the
        // window keeps widening and narrowing. The fixed seed makes the stream repeat from run to
        // run.
        now += (i % 50 < 40) ? 250 : step(random);
        s.Update(now);
        ASSERT_GE(s.WindowCapacity(), kMinIntervalWindow);
        ASSERT_LE(s.WindowCapacity(), kMaxIntervalWindow);
        ASSERT_LE(s.intervals.size(), s.WindowCapacity());
    }
}

}  // namespace
