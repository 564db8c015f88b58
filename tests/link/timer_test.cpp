/*
 * Checks the Timer class against a virtual user-interface thread whose clock moves only when a
 * test advances, stalls or runs it, so every tick time is exact. Ticker wires one delegate to a
 * timer's Elapsed event, logs the virtual time of each tick and then runs an optional action,
 * which lets a test stop, re-period or destroy the timer from inside its own handler. The fixture
 * installs the virtual thread as the current one for each test's lifetime. Tests compare tick-time
 * lists traced from a start at virtual time 0 with the thread's counts of platform timers created,
 * alive or paused, and with the process-wide TimerRegistry.
 */
#include "link/events/timer.h"

#include "platform/virtual_ui_thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Times = std::vector<uint64_t>;

// A timer owner that records the virtual time of every Elapsed it hears.
struct Ticker {
    explicit Ticker(platform::VirtualUiThread& t) : thread(t)
    {
        onTick = [this] {
            // The time is recorded before the action runs, so a tick whose handler stops,
            // re-periods or destroys the timer is still counted.
            ticks.push_back(thread.Now());
            if (action)
                action();
            // When the action destroyed this Ticker, nothing of it is read after action() returns;
            // the lambda only returns.
            return 0;
        };
        // The event keeps the delegate's address, so onTick must stay in place for as long as it
        // is connected; the destructor disconnects it.
        timer.Elapsed.Connect(&onTick);
    }
    // Members are destroyed in reverse order, onTick before timer, so the delegate is disconnected
    // here while both still exist.
    ~Ticker() { timer.Elapsed.Disconnect(&onTick); }

    platform::VirtualUiThread& thread;
    Timer timer;
    TEvent0<int>::Delegate onTick;
    std::function<void()> action;
    Times ticks;
};

class TimerTest : public ::testing::Test {
protected:
    platform::VirtualUiThread thread;
    // Declared after thread, so the installation is made once the thread exists and undone before
    // the thread is destroyed.
    platform::ScopedUiThread installed{thread};
};

TEST_F(TimerTest, NewTimerIsIdleWithAOneSecondPeriod)
{
    Timer timer;
    EXPECT_EQ(timer.m_period, 1000u);
    EXPECT_FALSE(timer.m_enabled);
    EXPECT_FALSE(timer.m_created);
    // No platform timer exists until the first Start.
    EXPECT_EQ(thread.TimerCount(), 0u);
}

TEST_F(TimerTest, RunningTimerFiresElapsedEveryPeriod)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(200);
    // Ticks come at each multiple of the period from the start at 0, and the one due at exactly
    // 200 is included.
    EXPECT_EQ(t.ticks, (Times{50, 100, 150, 200}));
}

TEST_F(TimerTest, SecondStartOnlySetsTheEnabledFlag)
{
    Ticker t(thread);
    t.timer.Start();
    const platform::TimerId id = t.timer.m_id;
    // A second Start makes no new platform timer and keeps the identifier.
    t.timer.Start();
    EXPECT_EQ(thread.TimersCreated(), 1u);
    EXPECT_EQ(t.timer.m_id, id);
    EXPECT_TRUE(t.timer.m_enabled);
}

TEST_F(TimerTest, StoppedTimerKeepsItsPlatformTimerAndDropsTheTicks)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(60);
    t.timer.Stop();
    thread.Advance(500);
    // Only the tick at 50 was heard; the ticks from 100 on are dropped by the Timer while its
    // platform timer stays alive.
    EXPECT_EQ(t.ticks, (Times{50}));
    EXPECT_TRUE(t.timer.m_created);
    EXPECT_TRUE(thread.HasTimer(t.timer.m_id));
}

TEST_F(TimerTest, RestartKeepsThePhase)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(130);  // ticks at 50 and 100; stopped 30 ms after the last one
    // Clearing the enabled flag directly leaves the platform timer running.
    t.timer.m_enabled = false;
    thread.Advance(100);
    t.timer.Start();  // at 230
    thread.Advance(70);
    // The platform timer kept its phase of multiples of 50, so the Start at 230 hears 250 and 300,
    // not 280 and 330.
    EXPECT_EQ(t.ticks, (Times{50, 100, 250, 300}));
}

TEST_F(TimerTest, SetPeriodOnARunningTimerStartsANewPhaseEvenForTheSamePeriod)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(130);
    t.timer.SetPeriod(50);
    thread.Advance(100);
    // Re-perioding at 130 makes a new platform timer from that moment: 130 + 50 = 180, then 230.
    // The old one is destroyed, so two were created but only one remains.
    EXPECT_EQ(t.ticks, (Times{50, 100, 180, 230}));
    EXPECT_EQ(thread.TimersCreated(), 2u);
    EXPECT_EQ(thread.TimerCount(), 1u);
}

TEST_F(TimerTest, SetPeriodBeforeTheFirstStartIsUsedByThatStart)
{
    Ticker t(thread);
    t.timer.SetPeriod(2000);
    // A period set before any Start only stores the value; no platform timer is made.
    EXPECT_EQ(thread.TimerCount(), 0u);
    t.timer.Start();
    EXPECT_EQ(thread.TimerPeriod(t.timer.m_id), 2000u);
    thread.Advance(2000);
    EXPECT_EQ(t.ticks, (Times{2000}));
}

// A stopped timer's ticks would be dropped: after the first, the platform timer pauses, so a timer
// left stopped (the controller's idle tick, a lamp's flash) no longer wakes the thread. Started again,
// it ticks on its old phase, as if its ticks had been dropped all along.
TEST_F(TimerTest, AStoppedTimerWakesTheThreadOnceMoreThenNotUntilStartedOnItsPhase)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(80);  // a tick at 50
    t.timer.Stop();
    // Wake-ups are counted from here on; the tick heard at 50 is already included.
    const uint64_t wakes = thread.TicksDelivered();
    thread.Advance(1000);  // to 1080
    EXPECT_EQ(thread.TicksDelivered(), wakes + 1) << "the tick at 100, dropped, pauses the timer";
    EXPECT_TRUE(thread.IsPaused(t.timer.m_id));
    EXPECT_EQ(t.ticks, (Times{50}));

    thread.Advance(30);  // to 1110
    t.timer.Start();
    EXPECT_FALSE(thread.IsPaused(t.timer.m_id));
    thread.Advance(100);
    // Started at 1110, the next point of the old phase is 1150 (23 × 50), then 1200.
    EXPECT_EQ(t.ticks, (Times{50, 1150, 1200})) << "the phase of 50, 100, 150 ...";
}

TEST_F(TimerTest, SetPeriodOnAStoppedTimerReplacesItButLeavesItStopped)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(10);
    t.timer.Stop();
    t.timer.SetPeriod(100);
    // The replacement timer runs from 10 with period 100, so its points are 110, 210, 310 and 410;
    // those before the Start are dropped.
    thread.Advance(300);  // up to 310
    EXPECT_TRUE(t.ticks.empty());
    EXPECT_EQ(thread.TimerPeriod(t.timer.m_id), 100u);
    t.timer.Start();
    thread.Advance(100);
    // Started at 310, the next point of the phase that began at 10 is 410.
    EXPECT_EQ(t.ticks, (Times{410}));
}

TEST_F(TimerTest, TickOfADestroyedTimerIsIgnored)
{
    platform::TimerId id = 0;
    {
        Ticker t(thread);
        t.timer.Start();
        id = t.timer.m_id;
    }
    EXPECT_FALSE(thread.HasTimer(id));
    EXPECT_EQ(TimerRegistry::Instance().Find(id), nullptr);
    // Dispatching an identifier no timer holds, or 0, finds nothing in the registry; the test
    // passes by returning normally.
    Timer::Dispatch(id);
    Timer::Dispatch(0);
}

TEST_F(TimerTest, FailedCreationAtStartLeavesTheTimerIdleAndTheNextStartRetries)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    // Only the next platform timer creation fails.
    thread.FailTimerCreations(1);
    t.timer.Start();
    EXPECT_FALSE(t.timer.m_created);
    EXPECT_FALSE(t.timer.m_enabled);
    thread.Advance(100);
    EXPECT_TRUE(t.ticks.empty());

    t.timer.Start();
    thread.Advance(50);
    // The retry at 100 creates a timer from that moment, so its first tick is at 150.
    EXPECT_EQ(t.ticks, (Times{150}));
}

TEST_F(TimerTest, FailedRecreationLeavesNoIdentifierThatCouldKillAnotherTimer)
{
    auto failing = std::make_unique<Ticker>(thread);
    failing->timer.SetPeriod(50);
    failing->timer.Start();
    const platform::TimerId oldId = failing->timer.m_id;

    thread.FailTimerCreations(1);
    // Re-perioding destroys the old platform timer before making the new one; with that creation
    // failing, the timer has neither, and the old identifier is gone from the registry.
    failing->timer.SetPeriod(70);
    EXPECT_FALSE(failing->timer.m_created);
    EXPECT_FALSE(failing->timer.m_enabled);
    EXPECT_EQ(TimerRegistry::Instance().Find(oldId), nullptr);

    Ticker other(thread);
    other.timer.SetPeriod(100);
    other.timer.Start();
    // The virtual thread reuses the freed identifier for the next creation, which is how a stale
    // identifier could name another timer.
    ASSERT_EQ(other.timer.m_id, oldId);  // the platform hands the identifier on

    failing.reset();
    // Destroying the failed Ticker must leave alone the platform timer that now belongs to other.
    EXPECT_TRUE(thread.HasTimer(oldId));
    thread.Advance(100);
    EXPECT_EQ(other.ticks, (Times{100}));
}

TEST_F(TimerTest, TimerThatFailedToRecreateStartsAgainWithItsNewPeriod)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.FailTimerCreations(1);
    t.timer.SetPeriod(70);
    thread.Advance(200);
    EXPECT_TRUE(t.ticks.empty());
    t.timer.Start();
    thread.Advance(70);
    // The failed SetPeriod at 0 still stored 70, so the Start at 200 ticks first at 270.
    EXPECT_EQ(t.ticks, (Times{270}));
}

TEST_F(TimerTest, TicksPiledUpWhileTheThreadWasBusyArriveAsOne)
{
    Ticker t(thread);
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Stall(480);
    thread.Advance(100);
    // Stall jumps to 480 with the thread busy; the ticks due from 50 to 450 are delivered as one
    // at 480, and later ticks keep the old phase at 500 and 550.
    EXPECT_EQ(t.ticks, (Times{480, 500, 550}));
}

TEST_F(TimerTest, TimersDueTogetherFireInCreationOrder)
{
    std::vector<int> order;
    Ticker first(thread);
    Ticker second(thread);
    first.action = [&] { order.push_back(1); };
    second.action = [&] { order.push_back(2); };
    second.timer.SetPeriod(100);
    second.timer.Start();
    first.timer.SetPeriod(50);
    // second's platform timer is created first, so at 100, where both are due, second fires before
    // first: 1 at 50, then 2 and 1.
    first.timer.Start();
    thread.Advance(100);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
}

TEST_F(TimerTest, HandlerMayStopItsOwnTimer)
{
    Ticker t(thread);
    t.action = [&] { t.timer.Stop(); };
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(300);
    // The handler stops the timer at its first tick, so no later tick is heard.
    EXPECT_EQ(t.ticks, (Times{50}));
}

TEST_F(TimerTest, HandlerMayRePeriodItsOwnTimer)
{
    Ticker t(thread);
    t.action = [&] {
        if (t.ticks.size() == 1)
            t.timer.SetPeriod(200);
    };
    t.timer.SetPeriod(50);
    t.timer.Start();
    thread.Advance(500);
    // Re-periodized during the tick at 50, the new timer runs from 50: ticks at 250, then 450.
    EXPECT_EQ(t.ticks, (Times{50, 250, 450}));
}

TEST_F(TimerTest, TickHandlerMayDestroyItsOwnTimer)
{
    auto t = std::make_unique<Ticker>(thread);
    Ticker other(thread);
    // The action destroys the Ticker whose handler is running; other, due at the same times, must
    // still hear both its ticks.
    t->action = [&] { t.reset(); };
    t->timer.SetPeriod(50);
    t->timer.Start();
    other.timer.SetPeriod(50);
    other.timer.Start();
    thread.Advance(100);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(other.ticks, (Times{50, 100}));
    EXPECT_EQ(thread.TimerCount(), 1u);
}

TEST_F(TimerTest, DestroyedTimerLeavesTheRegistry)
{
    // The registry is a process-wide singleton, so sizes are compared with what it already held.
    const std::size_t before = TimerRegistry::Instance().Size();
    {
        Timer a;
        Timer b;
        a.Start();
        b.Start();
        EXPECT_EQ(TimerRegistry::Instance().Size(), before + 2);
        EXPECT_EQ(TimerRegistry::Instance().Find(a.m_id), &a);
    }
    EXPECT_EQ(TimerRegistry::Instance().Size(), before);
    EXPECT_EQ(thread.TimerCount(), 0u);
}

TEST(TimerWithoutThreadTest, StartWithoutAUserInterfaceThreadLeavesTheTimerIdle)
{
    // A plain test without the fixture, so no virtual thread is installed; the assertion makes
    // sure no earlier test left one behind.
    ASSERT_EQ(platform::CurrentUiThread(), nullptr);
    Timer timer;
    timer.Start();
    EXPECT_FALSE(timer.m_created);
    EXPECT_FALSE(timer.m_enabled);
}

}  // namespace
