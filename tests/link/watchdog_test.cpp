/*
 * Checks WatchDog, which watches a CDevice's decode events and raises TimedOut when they fall
 * silent, against the virtual user-interface thread. The fixture connects one delegate to TimedOut
 * that records the virtual time and whether, at that moment, the watchdog had already stopped and
 * the device's N2KRx event was back to a single connection; an optional action then runs, which
 * may destroy the watchdog. RunWithTraffic steps the clock and fires the device's five decode
 * events in turn. The watchdog is started at virtual time 0, and silence from there is heard at
 * 4000.
 */
#include "link/model/watchdog.h"

#include "platform/virtual_ui_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Times = std::vector<uint64_t>;

class WatchDogTest : public ::testing::Test {
protected:
    WatchDogTest()
    {
        onTimedOut = [this] {
            timedOut.push_back(thread.Now());
            // True only when the watchdog had cleared its enabled flag and N2KRx was back to one
            // connection, the device's own, before its subscribers ran.
            stoppedWhenHeard.push_back(!watchdog->m_enabled &&
                                       device.m_decodeEvents.N2KRx.ConnectionCount() == 1);
            if (action)
                action();
            return 0;
        };
        watchdog->TimedOut.Connect(&onTimedOut);
    }
    ~WatchDogTest() override
    {
        // A test may have destroyed the watchdog from its TimedOut, so it is stopped and
        // disconnected only when it still exists.
        if (watchdog) {
            watchdog->Stop();
            watchdog->TimedOut.Disconnect(&onTimedOut);
        }
    }

    // Advances to `until`, with traffic every `every` ms from `first` on, each kind of traffic in turn.
    void RunWithTraffic(uint64_t first, uint64_t every, uint64_t until)
    {
        int kind = 0;
        // Traffic at first, first + every, and so on up to until; (1000, 1000, 30000) gives 30
        // events, cycling through the five kinds.
        for (uint64_t t = first; t <= until; t += every) {
            // Running up to t first lets every tick due before the traffic fire before it.
            thread.RunUntil(t);
            Traffic(kind++);
        }
        // Covers the stretch after the last traffic when until is not on the grid.
        thread.RunUntil(until);
    }

    void Traffic(int kind)
    {
        DecodeEvents& e = device.m_decodeEvents;
        switch (kind % 5) {
        case 0: { N2KMsg_s m{}; e.N2KRx.Fire(m); break; }
        case 1: { N183Msg_s m{}; e.N183Rx.Fire(m); break; }
        case 2: { sDecodeOperatingMode r{}; e.OperationMode.Fire(r); break; }
        case 3: { sDecodeStartupStatus r{}; e.StartupStatus.Fire(r); break; }
        default: { sDecodeSystemStatus r{}; e.SystemStatus.Fire(r); break; }
        }
    }

    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed{thread};
    CDevice device;
    // Declared after device, so the watchdog is built on an existing device and destroyed before
    // it.
    std::unique_ptr<WatchDog> watchdog = std::make_unique<WatchDog>(&device);
    TEvent0<int>::Delegate onTimedOut;
    std::function<void()> action;
    Times timedOut;
    std::vector<bool> stoppedWhenHeard;
};

TEST_F(WatchDogTest, SilenceAfterStartTimesOutOnceAtTheSecondCheck)
{
    watchdog->Start();
    thread.RunUntil(20000);
    EXPECT_EQ(timedOut, (Times{4000}));
    EXPECT_EQ(stoppedWhenHeard, (std::vector<bool>{true})) << "stopped and disconnected before its subscribers run";
}

TEST_F(WatchDogTest, SilenceAfterTheLastTrafficIsDetectedWhenTheSecondsHaveAdvancedBy3)
{
    watchdog->Start();
    // Only one traffic event, at 1000; the next would be at 101000. The silence after it is still
    // heard at 4000.
    RunWithTraffic(1000, 100000, 20000);
    EXPECT_EQ(timedOut, (Times{4000}));
}

TEST_F(WatchDogTest, TrafficEverySecondOrEveryTwoSecondsNeverTimesOut)
{
    watchdog->Start();
    RunWithTraffic(1000, 1000, 30000);
    // The gap stays at two seconds across the join too, from 30000 to 32000.
    RunWithTraffic(32000, 2000, 60000);
    EXPECT_TRUE(timedOut.empty());
}

TEST_F(WatchDogTest, TrafficEverySixSecondsTimesOutBeforeTheNextTraffic)
{
    watchdog->Start();
    // Traffic only at 0, then silence heard at 4000, before the next traffic at 6000.
    RunWithTraffic(0, 6000, 5999);
    EXPECT_EQ(timedOut, (Times{4000}));
}

TEST_F(WatchDogTest, SilenceOfABlockedThreadIsDetectedAtTheNextTick)
{
    watchdog->Start();
    RunWithTraffic(1000, 100000, 1500);
    // The thread is busy from 1500 to 62500; RunPending then delivers the piled-up tick, which
    // finds the silence at 62500.
    thread.Stall(61000);
    thread.RunPending();
    EXPECT_EQ(timedOut, (Times{62500}));
}

TEST_F(WatchDogTest, StoppedWatchDogFiresNothingAndIgnoresTraffic)
{
    watchdog->Start();
    thread.RunUntil(1000);
    watchdog->Stop();
    EXPECT_EQ(device.m_decodeEvents.N2KRx.ConnectionCount(), 1u) << "only the device itself";
    RunWithTraffic(3000, 7000, 30000);
    EXPECT_TRUE(timedOut.empty());
}

TEST_F(WatchDogTest, RestartKeepsTheTimersPhase)
{
    watchdog->Start();
    thread.RunUntil(1000);
    watchdog->Stop();
    thread.RunUntil(5500);
    watchdog->Start();
    thread.RunUntil(20000);
    // Stopped at 1000 and started again at 5500, the silence is heard at 8000, on the timer's old
    // phase.
    EXPECT_EQ(timedOut, (Times{8000}));
}

TEST_F(WatchDogTest, SecondStartConnectsTwiceAndOneStopRemovesBoth)
{
    watchdog->Start();
    watchdog->Start();
    // Each Start connects again: the device's own connection plus two of the watchdog's.
    EXPECT_EQ(device.m_decodeEvents.SystemStatus.ConnectionCount(), 3u);
    watchdog->Stop();
    EXPECT_EQ(device.m_decodeEvents.SystemStatus.ConnectionCount(), 1u);
}

TEST_F(WatchDogTest, SubscriberMayDestroyTheWatchDogFromInsideItsTimeOut)
{
    action = [this] { watchdog.reset(); };
    watchdog->Start();
    thread.RunUntil(20000);
    EXPECT_EQ(timedOut, (Times{4000}));
    EXPECT_EQ(watchdog, nullptr);
    // Destroyed inside TimedOut, the watchdog still left only the device's own connection.
    EXPECT_EQ(device.m_decodeEvents.N2KRx.ConnectionCount(), 1u);
}

TEST_F(WatchDogTest, DestroyingAWatchingWatchDogLeavesNoDelegateOnTheDevice)
{
    watchdog->Start();
    watchdog.reset();
    for (int kind = 0; kind < 5; ++kind)
        Traffic(kind);
    // Traffic after the destruction reaches only the device's own connections.
    EXPECT_EQ(device.m_decodeEvents.N2KRx.ConnectionCount(), 1u);
    EXPECT_EQ(device.m_decodeEvents.StartupStatus.ConnectionCount(), 1u);
    thread.RunUntil(10000);
    EXPECT_TRUE(timedOut.empty());
}

}  // namespace
