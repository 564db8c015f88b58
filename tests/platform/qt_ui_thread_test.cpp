// Built only where the Qt backend is.
#ifdef KEELSIGHT_WITH_QT

#include "platform/qt/qt_ui_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

using platform::PostedMessage;
using platform::QtUiThread;
using platform::TimerId;

// Function-local statics give one QCoreApplication for the whole test process, and Qt needs argc
// and argv to stay valid as long as the application object lives.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "keelsight_platform_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until done() holds or the deadline passes; true when done.
bool RunLoopUntil(const std::function<bool()>& done, int deadlineMs = 5000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Waiting up to 20 ms for events lets the loop sleep instead of spinning, while the
        // deadline is still checked on each pass.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Timer callbacks are plain function pointers that receive only the timer id, so the ticks are
// gathered in a global.
std::vector<TimerId> g_ticks;
void RecordTick(TimerId id) { g_ticks.push_back(id); }

struct Receiver final : platform::PostedMessageHandler {
    // wParam carries the message's index, which lets the tests check both delivery order and which
    // messages were dropped.
    void OnPostedMessage(PostedMessage& m) override { got.push_back(static_cast<int>(m.wParam)); }
    std::vector<int> got;
};

class QtUiThreadTest : public ::testing::Test {
protected:
    // Creates the application before any QtUiThread is made, and clears ticks left over from an
    // earlier test.
    QtUiThreadTest() { App(); g_ticks.clear(); }
};

TEST_F(QtUiThreadTest, TimersTickOnTheEventLoopUntilDestroyed)
{
    QtUiThread thread;
    const TimerId a = thread.CreateTimer(10, &RecordTick);
    const TimerId b = thread.CreateTimer(15, &RecordTick);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    auto ticksOf = [](TimerId id) { return std::count(g_ticks.begin(), g_ticks.end(), id); };
    // The two periods differ, so each timer is counted separately by its own id.
    ASSERT_TRUE(RunLoopUntil([&] { return ticksOf(a) >= 2 && ticksOf(b) >= 2; }));

    thread.DestroyTimer(a);
    thread.DestroyTimer(b);
    g_ticks.clear();
    // After both timers are destroyed, one more pass over pending events must deliver no tick.
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_ticks.empty());
}

// A paused timer calls nothing, and its identifier stays; resumed, it ticks on at its period.
TEST_F(QtUiThreadTest, APausedTimerCallsNothingUntilResumed)
{
    QtUiThread thread;
    const TimerId paused = thread.CreateTimer(10, &RecordTick);
    const TimerId running = thread.CreateTimer(10, &RecordTick);
    // Paused straight after it is made, so it never gets a chance to tick.
    thread.PauseTimer(paused);
    auto ticksOf = [](TimerId id) { return std::count(g_ticks.begin(), g_ticks.end(), id); };
    // Five ticks of the running timer, about 50 ms, give the paused one time to show any tick it
    // should not make.
    ASSERT_TRUE(RunLoopUntil([&] { return ticksOf(running) >= 5; }));
    EXPECT_EQ(ticksOf(paused), 0);

    thread.ResumeTimer(paused);
    ASSERT_TRUE(RunLoopUntil([&] { return ticksOf(paused) >= 3; }));
    thread.DestroyTimer(paused);
    thread.DestroyTimer(running);
    g_ticks.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_ticks.empty());
}

TEST_F(QtUiThreadTest, MessagesPostedFromAnotherThreadArriveInOrderAfterThePurge)
{
    QtUiThread thread;
    Receiver receiver;
    const auto id = thread.AddReceiver(receiver);
    // Posting from a second thread tests that Post may be called off the UI thread.
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            PostedMessage m;
            m.id = static_cast<uint32_t>(i % 2);
            m.wParam = i;
            thread.Post(id, std::move(m));
        }
    });
    // The main thread's loop does not run during join, so all 100 messages are still queued when
    // Purge runs.
    poster.join();
    // The odd-indexed messages have id 1, so Purge removes 50 of the 100 and returns that count.
    EXPECT_EQ(thread.Purge(id, [](const PostedMessage& m) { return m.id == 1; }), 50u);
    ASSERT_TRUE(RunLoopUntil([&] { return receiver.got.size() == 50; }));
    // One extra pass after the 50 arrive would reveal any purged message that was still delivered.
    QCoreApplication::processEvents();
    std::vector<int> expected;
    for (int i = 0; i < 100; i += 2)
        expected.push_back(i);
    EXPECT_EQ(receiver.got, expected);
    thread.RemoveReceiver(id);
}

// Posts share one wake of the loop; none may be stranded behind a wake already handled, neither
// when a handler posts nor when it runs a nested event loop, as a modal message box does.
TEST_F(QtUiThreadTest, MessagesPostedWhileTheLoopDeliversArriveAlsoInANestedLoop)
{
    QtUiThread thread;
    // On message 0, the handler posts messages 1 and 2 and then spins a nested loop until it has
    // four messages, as a modal dialog would inside a handler.
    struct Nesting final : platform::PostedMessageHandler {
        void OnPostedMessage(PostedMessage& m) override
        {
            got.push_back(static_cast<int>(m.wParam));
            if (m.wParam != 0)
                return;
            for (int i = 1; i <= 2; ++i) {
                PostedMessage more;
                more.wParam = i;
                thread->Post(id, std::move(more));
            }
            nestedDone = RunLoopUntil([&] { return got.size() == 4; });
        }
        QtUiThread* thread = nullptr;
        platform::ReceiverId id = 0;
        std::vector<int> got;
        bool nestedDone = false;
    } receiver;
    receiver.thread = &thread;
    receiver.id = thread.AddReceiver(receiver);
    // Both messages are queued before the loop runs, so 3 is ahead of the 1 and 2 that the handler
    // posts.
    for (int i : {0, 3}) {
        PostedMessage m;
        m.wParam = i;
        thread.Post(receiver.id, std::move(m));
    }
    ASSERT_TRUE(RunLoopUntil([&] { return receiver.got.size() == 4; }));
    EXPECT_TRUE(receiver.nestedDone);
    // The order 0, 3, 1, 2 shows that messages posted during delivery still reach the nested loop,
    // behind those already queued.
    EXPECT_EQ(receiver.got, (std::vector<int>{0, 3, 1, 2}));
    thread.RemoveReceiver(receiver.id);
}

}  // namespace

#endif
