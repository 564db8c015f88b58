/*
 * Tests the polling and manual port watches against a fake serial device tree, with time driven by
 * a virtual UI thread so that every look happens at an exact tick. The fixture builds the tree,
 * keeps the virtual thread installed through ScopedUiThread, and makes a polling watch on the
 * tree's roots with a 1000 ms period. Start hands the watch a callback that appends each change
 * and port number to reports. Tests then add or unplug devices, advance the virtual clock and
 * compare reports. Ports present when the watch starts are its baseline, and only changes after
 * that are reported, at the next look.
 */
#include "platform/port_map.h"
#include "platform/port_watch.h"
#include "platform/virtual_ui_thread.h"
#include "tests/platform/fake_serial_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using platform::PortChange;
using testing_support::FakeSerialTree;

using Reports = std::vector<std::pair<PortChange, int>>;

// Members are built in declaration order, so the UI thread is installed before the watch exists
// and outlives it when the fixture is torn down.
class PollingWatch : public ::testing::Test {
protected:
    // An ASSERT inside a helper ends only the helper, so a watch that fails to start leaves the
    // test running with no callback and empty reports.
    void Start()
    {
        ASSERT_TRUE(watch.Start([this](PortChange change, int port) { reports.emplace_back(change, port); }));
    }

    FakeSerialTree tree;
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed{thread};
    // The second argument is the look period in virtual milliseconds: each Advance of 1000 gives
    // one look.
    platform::PollingPortWatch watch{tree.roots, 1000};
    Reports reports;
};

// Three periods pass and nothing is reported, because the one port was already there when the
// watch took its baseline.
TEST_F(PollingWatch, PortsPresentAtTheStartAreNotReported)
{
    tree.AddTty({.name = "ttyUSB0"});
    Start();
    thread.Advance(3000);
    EXPECT_TRUE(reports.empty());
}

// ttyS0 is numbered at the start, so the adapter that arrives later takes 2, the lowest number
// left.
TEST_F(PollingWatch, ArrivalAndRemovalAreReportedByNumberAtTheNextLook)
{
    tree.AddTty({.name = "ttyS0", .type = "4"});
    Start();
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddById("usb-adapter", "ttyUSB0");
    // After 999 ms no look has happened yet; the next millisecond completes the first period.
    thread.Advance(999);
    EXPECT_TRUE(reports.empty());
    thread.Advance(1);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 2}}));

    // The removal is reported under the same number the arrival had.
    tree.Unplug("ttyUSB0");
    thread.Advance(1000);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 2}, {PortChange::Removed, 2}}));
}

// Started from the ports a scan made just before found, the watch does not look now: its first look
// reads the devices through and reports what changed since that scan.
TEST_F(PollingWatch, StartedFromAScanItReportsAtItsFirstLookWhatCameSinceThatScan)
{
    tree.AddTty({.name = "ttyS0", .type = "4"});
    // A null notes pointer means the scan collects no notes.
    const auto present = platform::ScanSerialPorts(tree.roots, nullptr);
    ASSERT_TRUE(present.has_value());
    std::set<int> scanned;
    for (const platform::PresentPort& port : *present)
        scanned.insert(port.number);
    ASSERT_EQ(scanned, std::set<int>{1});
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddById("usb-adapter", "ttyUSB0");
    // The scanned set stands in for the baseline, so the adapter added after the scan is not part
    // of it.
    ASSERT_TRUE(watch.StartFrom([this](PortChange change, int port) { reports.emplace_back(change, port); }, scanned));
    // No look is made during StartFrom itself; the first one comes at the first tick.
    EXPECT_EQ(watch.FullLooks(), 0u);
    thread.Advance(1000);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 2}}));
    // Three more looks find no change, so the arrival is reported only once.
    thread.Advance(3000);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 2}}));
}

// Polled every second all day, the watch reads the devices through, and locks the port map, only
// when something it would read has changed.
TEST_F(PollingWatch, ALookReadsTheSourcesThroughOnlyWhenTheyChanged)
{
    tree.AddTty({.name = "ttyUSB0"});
    Start();
    thread.Advance(1000);  // the map the first look wrote is read once more
    // Taken after two looks: the one that numbered ttyUSB0 and the one that read its map back.
    const uint64_t settled = watch.FullLooks();
    thread.Advance(5000);
    EXPECT_EQ(watch.FullLooks(), settled) << "nothing changed";
    EXPECT_TRUE(reports.empty());

    tree.AddTty({.name = "ttyUSB1"});
    thread.Advance(1000);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 2}}));
    thread.Advance(1000);
    const uint64_t afterArrival = watch.FullLooks();
    // An arrival may cost at most two full looks: the one that reports it and the one that rereads
    // the map it wrote.
    EXPECT_LE(afterArrival, settled + 2);
    thread.Advance(5000);
    EXPECT_EQ(watch.FullLooks(), afterArrival);
}

TEST_F(PollingWatch, ALookNeverWaitsForAnotherProgramsLockAndNumbersTheArrivalOnceItIsFree)
{
    std::chrono::milliseconds waited{0};
    // The hook replaces the real pause and adds up what would have been waited, so a nonzero total
    // would show that a look blocked.
    platform::SetPortMapLockPauseForTesting([&](std::chrono::milliseconds pause) { waited += pause; });
    Start();
    // Holds the map file's lock as another program would, until foreign is reset.
    auto foreign = std::make_unique<testing_support::ForeignMapLock>(tree.MapFile());
    tree.AddTty({.name = "ttyUSB0"});
    thread.Advance(1000);
    EXPECT_EQ(waited, std::chrono::milliseconds{0});
    // While the lock is held the arrival cannot be numbered, and the test expects it to go
    // unreported instead of being reported late or without a number.
    EXPECT_TRUE(reports.empty());

    foreign.reset();
    thread.Advance(1000);
    // Restores the real pause before the checks, so that later tests see the default behaviour.
    platform::SetPortMapLockPauseForTesting(nullptr);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 1}}));
}

TEST_F(PollingWatch, PortsFolderLinksCountAsPorts)
{
    Start();
    // A plain file in the tree's root serves as the target of a link in the ports folder.
    const std::string pty = tree.root + "/pts-4";
    std::ofstream(pty) << "";
    tree.LinkPort(200, pty);
    thread.Advance(1000);
    // Removing the target leaves the link dangling, and the next look reports it as removed.
    std::filesystem::remove(pty);
    thread.Advance(1000);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 200}, {PortChange::Removed, 200}}));
}

TEST_F(PollingWatch, NothingIsReportedAfterStop)
{
    Start();
    watch.Stop();
    // Stop must remove the watch's timer, so no later tick can reach the callback.
    EXPECT_EQ(thread.TimerCount(), 0u);
    tree.AddTty({.name = "ttyUSB0"});
    thread.Advance(5000);
    EXPECT_TRUE(reports.empty());
}

// Both devices arrive in the same look, but the callback stops the watch on the first report, so
// the second is never delivered.
TEST_F(PollingWatch, CallbackThatStopsTheWatchEndsTheReports)
{
    ASSERT_TRUE(watch.Start([this](PortChange change, int port) {
        reports.emplace_back(change, port);
        watch.Stop();
    }));
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddTty({.name = "ttyUSB1"});
    thread.Advance(3000);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 1}}));
}

// The callback destroys the watch that is running it; the test expects no crash, one report and no
// timer left behind.
TEST_F(PollingWatch, CallbackMayDestroyTheWatchFromItsTick)
{
    auto owned = std::make_unique<platform::PollingPortWatch>(tree.roots, 1000);
    ASSERT_TRUE(owned->Start([this, &owned](PortChange change, int port) {
        reports.emplace_back(change, port);
        owned.reset();
    }));
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddTty({.name = "ttyUSB1"});
    thread.Advance(3000);
    EXPECT_EQ(reports, (Reports{{PortChange::Arrived, 1}}));
    EXPECT_EQ(thread.TimerCount(), 0u);
}

// No UI thread is installed here, so there is nothing to run a timer on and Start returns false.
TEST(PollingWatchWithoutThread, CannotStart)
{
    platform::PollingPortWatch watch;
    EXPECT_FALSE(watch.Start([](PortChange, int) {}));
}

// An announcement is delivered only between Start and Stop; those before and after are dropped.
TEST(ManualWatch, ReportsWhatIsAnnouncedWhileStarted)
{
    platform::ManualPortWatch watch;
    Reports reports;
    watch.Announce(PortChange::Arrived, 1);
    watch.Start([&](PortChange change, int port) { reports.emplace_back(change, port); });
    watch.Announce(PortChange::Removed, 7);
    watch.Stop();
    watch.Announce(PortChange::Arrived, 8);
    EXPECT_EQ(reports, (Reports{{PortChange::Removed, 7}}));
}

}  // namespace
