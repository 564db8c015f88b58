/*
 * Checks VirtualUiThread, a simulated UI thread driven by virtual time that runs timers with a
 * plain-function procedure, keeps a queue of posted messages for registered receivers, and
 * provides a monotonic clock. Nothing runs until a test calls Advance, Stall or RunPending, so
 * each test decides exactly when timers fire and messages are delivered. Globals give the timer
 * procedure RecordTick access to the journal, the thread and an optional per-test hook, and the
 * fixture rebinds them for every test. CountedPayload counts live payloads so that tests can check
 * that queued, refused, purged, removed and delivered messages all free their payloads.
 */
#include "platform/virtual_ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::PostedMessage;
using platform::TimerId;
using platform::VirtualUiThread;

// The timer procedure is a plain function, as the platform's is; tests see its calls here.
std::vector<std::string>* g_journal = nullptr;
// Used to stamp each tick with the thread's virtual Now().
VirtualUiThread* g_thread = nullptr;
// Optional hook that lets a test act from inside a tick, such as posting or re-entering the
// thread.
std::function<void(TimerId)> g_onTick;

// Appends "tick <id> @<now>", the format that the expected journals spell out.
void RecordTick(TimerId id)
{
    g_journal->push_back("tick " + std::to_string(id) + " @" + std::to_string(g_thread->Now()));
    if (g_onTick)
        g_onTick(id);
}

// Counts the payloads alive, so that tests see every copy freed exactly once.
std::atomic<int> g_livePayloads{0};
struct CountedPayload final : platform::PostedPayload {
    CountedPayload() { ++g_livePayloads; }
    ~CountedPayload() override { --g_livePayloads; }
};

// Each message gets a fresh counted payload. The default wParam of 0 shows as "/0" in the journal.
PostedMessage Message(uint32_t id, intptr_t wParam = 0)
{
    PostedMessage m;
    m.id = id;
    m.wParam = wParam;
    m.payload = std::make_unique<CountedPayload>();
    return m;
}

// Appends "<name> <id>/<wParam>" and then runs the optional action, so a test can call back into
// the thread during a delivery.
struct Receiver final : platform::PostedMessageHandler {
    Receiver(std::string n, std::vector<std::string>& j) : name(std::move(n)), journal(j) {}
    void OnPostedMessage(PostedMessage& m) override
    {
        journal.push_back(name + " " + std::to_string(m.id) + "/" + std::to_string(m.wParam));
        if (action)
            action(m);
    }
    std::string name;
    std::vector<std::string>& journal;
    std::function<void(PostedMessage&)> action;
};

// Member order matters. The journal and thread are declared before the receivers and their
// identifiers, so AddReceiver runs on a constructed thread. The constructor body runs after the
// members exist, so the globals point at live objects. The destructor drops g_onTick because its
// lambdas capture this fixture by reference.
class VirtualUiThreadTest : public ::testing::Test {
protected:
    VirtualUiThreadTest()
    {
        g_journal = &journal;
        g_thread = &thread;
        g_onTick = nullptr;
        g_livePayloads = 0;
    }
    ~VirtualUiThreadTest() override { g_onTick = nullptr; }

    std::vector<std::string> journal;
    VirtualUiThread thread;
    Receiver a{"a", journal};
    Receiver b{"b", journal};
    platform::ReceiverId ra = thread.AddReceiver(a);
    platform::ReceiverId rb = thread.AddReceiver(b);
};

using Journal = std::vector<std::string>;

// The fast timer fires at 50 and 100, and the slow one at 100. At 100 both are due, and the slow
// timer comes first because it was created first.
TEST_F(VirtualUiThreadTest, TimersFireByDueTimeThenByCreationOrder)
{
    const TimerId slow = thread.CreateTimer(100, &RecordTick);
    const TimerId fast = thread.CreateTimer(50, &RecordTick);
    thread.Advance(100);
    EXPECT_EQ(journal, (Journal{"tick " + std::to_string(fast) + " @50", "tick " + std::to_string(slow) + " @100",
                                "tick " + std::to_string(fast) + " @100"}));
    EXPECT_EQ(thread.Now(), 100u);
}

// A period of 0 is raised to kMinimumTimerPeriodMs.
TEST_F(VirtualUiThreadTest, ShortPeriodsAreRaisedToTheMinimum)
{
    const TimerId id = thread.CreateTimer(0, &RecordTick);
    EXPECT_EQ(thread.TimerPeriod(id), platform::kMinimumTimerPeriodMs);
}

// The destroyed timer never ticks, and the next CreateTimer hands back its freed identifier.
TEST_F(VirtualUiThreadTest, DestroyedTimerNeverTicksAndItsIdentifierIsReused)
{
    const TimerId a = thread.CreateTimer(50, &RecordTick);
    const TimerId b = thread.CreateTimer(50, &RecordTick);
    thread.DestroyTimer(a);
    thread.Advance(50);
    EXPECT_EQ(journal, (Journal{"tick " + std::to_string(b) + " @50"}));
    EXPECT_EQ(thread.CreateTimer(70, &RecordTick), a);
}

// Stall(1050) moves time on without running anything. The next Advance gives one tick at 1050
// instead of ten catch-up ticks, then continues at 1100 and 1200, so the period-100 phase from
// creation is kept rather than restarted at 1050.
TEST_F(VirtualUiThreadTest, StalledThreadGetsOneTickPerTimerAndKeepsThePhase)
{
    const TimerId id = thread.CreateTimer(100, &RecordTick);
    thread.Stall(1050);
    EXPECT_TRUE(journal.empty());
    thread.Advance(150);
    const std::string tick = "tick " + std::to_string(id);
    EXPECT_EQ(journal, (Journal{tick + " @1050", tick + " @1100", tick + " @1200"}));
}

// The message posted at 99 is delivered at 100 before the tick due then. Each tick posts message
// 2, which is delivered after that tick, once after @100 and again after @200.
TEST_F(VirtualUiThreadTest, PostedMessagesComeBeforeATimerDueAtTheSameMoment)
{
    const TimerId id = thread.CreateTimer(100, &RecordTick);
    g_onTick = [&](TimerId) { thread.Post(ra, Message(7, 2)); };
    thread.Advance(99);
    thread.Post(ra, Message(7, 1));
    thread.Advance(1);
    thread.Advance(100);
    const std::string tick = "tick " + std::to_string(id);
    EXPECT_EQ(journal, (Journal{"a 7/1", tick + " @100", "a 7/2", tick + " @200", "a 7/2"}));
}

// This assumes a fresh thread numbers its first two timers 1 and 2. Both are due at 50, yet the
// message posted by tick 1 is delivered before tick 2.
TEST_F(VirtualUiThreadTest, MessagePostedByAHandlerComesBeforeTheNextTick)
{
    thread.CreateTimer(50, &RecordTick);
    thread.CreateTimer(50, &RecordTick);
    g_onTick = [&](TimerId id) {
        if (id == 1)
            thread.Post(ra, Message(1));
    };
    thread.Advance(50);
    EXPECT_EQ(journal, (Journal{"tick 1 @50", "a 1/0", "tick 2 @50"}));
}

// Delivery follows the global posting order across receivers. Each payload stays alive while
// queued and is freed after delivery.
TEST_F(VirtualUiThreadTest, MessagesKeepTheirPostingOrderAcrossReceiversAndAreFreedAfterDelivery)
{
    thread.Post(ra, Message(1));
    thread.Post(rb, Message(2));
    thread.Post(ra, Message(3));
    EXPECT_EQ(g_livePayloads, 3);
    EXPECT_TRUE(journal.empty()) << "nothing runs until the test lets the thread run";
    thread.RunPending();
    EXPECT_EQ(journal, (Journal{"a 1/0", "b 2/0", "a 3/0"}));
    EXPECT_EQ(g_livePayloads, 0);
}

// Receiver 42 was never added, so the post fails, its payload is freed and nothing is queued.
TEST_F(VirtualUiThreadTest, PostToAnUnknownReceiverFailsAndFreesTheCopy)
{
    EXPECT_FALSE(thread.Post(42, Message(1)));
    EXPECT_EQ(g_livePayloads, 0);
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
}

// The predicate selects the messages to remove, and only ra's queue entries are examined. The
// kRecord messages with wParam 1 and 4 go, so 2 is returned, while ra's kError and rb's kRecord
// remain.
TEST_F(VirtualUiThreadTest, PurgeRemovesTheSelectedMessagesOfOneReceiverOnly)
{
    constexpr uint32_t kRecord = 10;
    constexpr uint32_t kError = 11;
    thread.Post(ra, Message(kRecord, 1));
    thread.Post(ra, Message(kError, 2));
    thread.Post(rb, Message(kRecord, 3));
    thread.Post(ra, Message(kRecord, 4));
    const std::size_t purged = thread.Purge(ra, [](const PostedMessage& m) { return m.id != kError; });
    EXPECT_EQ(purged, 2u);
    EXPECT_EQ(g_livePayloads, 2);
    thread.RunPending();
    EXPECT_EQ(journal, (Journal{"a 11/2", "b 10/3"}));
    EXPECT_EQ(g_livePayloads, 0);
}

// Removing a receiver frees its queued payload at once, which leaves only rb's, and later posts to
// it fail.
TEST_F(VirtualUiThreadTest, RemovedReceiverGetsNothingMoreAndItsQueuedCopiesAreFreed)
{
    thread.Post(ra, Message(1));
    thread.Post(rb, Message(2));
    thread.RemoveReceiver(ra);
    EXPECT_EQ(g_livePayloads, 1);
    EXPECT_FALSE(thread.Post(ra, Message(3)));
    thread.RunPending();
    EXPECT_EQ(journal, (Journal{"b 2/0"}));
}

// While handling its own message, a removes rb, whose message is still queued. That message is
// never delivered, yet its payload is freed.
TEST_F(VirtualUiThreadTest, HandlerMayRemoveAReceiverWhoseMessagesAreQueued)
{
    a.action = [&](PostedMessage&) { thread.RemoveReceiver(rb); };
    thread.Post(ra, Message(1));
    thread.Post(rb, Message(2));
    thread.RunPending();
    EXPECT_EQ(journal, (Journal{"a 1/0"}));
    EXPECT_EQ(g_livePayloads, 0);
}

// Three threads post at once. Their messages interleave arbitrarily, but each thread's own wParam
// values 0, 1, 2… must arrive in order.
TEST_F(VirtualUiThreadTest, MessagesPostedFromOtherThreadsArriveInEachThreadsOrder)
{
    std::vector<std::string> got;
    Receiver r("r", got);
    const auto receiver = thread.AddReceiver(r);
    constexpr int kPerThread = 2000;
    std::vector<std::thread> posters;
    for (int p = 0; p < 3; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPerThread; ++i)
                thread.Post(receiver, Message(static_cast<uint32_t>(p), i));
        });
    }
    for (auto& t : posters)
        t.join();
    thread.RunPending();
    ASSERT_EQ(got.size(), 3u * kPerThread);
    std::vector<int> next(3, 0);
    for (const std::string& line : got) {
        // "r " takes two characters, so the third character is the poster's digit 0..2.
        const int p = line[2] - '0';
        EXPECT_EQ(line, "r " + std::to_string(p) + "/" + std::to_string(next[p]));
        ++next[p];
    }
    EXPECT_EQ(g_livePayloads, 0);
}

// A full queue refuses normal posts and frees their payloads. Admission::BeyondLimit still admits
// one message past the limit, which is delivered after the earlier ones. Normal posts stay refused
// until RunPending drains the queue.
TEST_F(VirtualUiThreadTest, FullQueueRefusesFurtherPostsAndFreesTheirCopies)
{
    for (std::size_t i = 0; i < VirtualUiThread::kPostedMessageLimit; ++i)
        ASSERT_TRUE(thread.Post(ra, Message(1)));
    EXPECT_FALSE(thread.Post(ra, Message(2)));
    // The live count stays at the limit, so the refused message's payload was freed.
    EXPECT_EQ(g_livePayloads, static_cast<int>(VirtualUiThread::kPostedMessageLimit));
    EXPECT_TRUE(thread.Post(ra, Message(4), VirtualUiThread::Admission::BeyondLimit)) << "a message that must arrive";
    EXPECT_EQ(thread.QueuedMessageCount(), VirtualUiThread::kPostedMessageLimit + 1);
    EXPECT_FALSE(thread.Post(ra, Message(2)));
    thread.RunPending();
    EXPECT_EQ(journal.back(), "a 4/0") << "in its turn";
    EXPECT_TRUE(thread.Post(ra, Message(3))) << "a drained queue takes messages again";
    thread.RunPending();
    EXPECT_EQ(journal.back(), "a 3/0");
    EXPECT_EQ(g_livePayloads, 0);
}

// A post carrying several messages counts as them: in the queue, against the limit and in a purge.
TEST_F(VirtualUiThreadTest, ABatchCountsAsItsMessages)
{
    PostedMessage batch = Message(1);
    // A count of 100 makes this one post count as 100 queued messages. The totals become 101
    // messages in 2 posts, and the purge reports 100 messages rather than 1 post.
    batch.count = 100;
    ASSERT_TRUE(thread.Post(ra, std::move(batch)));
    ASSERT_TRUE(thread.Post(ra, Message(2)));
    EXPECT_EQ(thread.QueuedMessageCount(), 101u);
    EXPECT_EQ(thread.QueuedPostCount(), 2u);
    EXPECT_EQ(thread.Purge(ra, [](const PostedMessage& m) { return m.id == 1; }), 100u);
    EXPECT_EQ(thread.QueuedMessageCount(), 1u);

    // The loop stops once one more batch would reach the limit, so the queue is still below it.
    // The last batch is then taken whole and pushes the total past the limit, after which a single
    // post is refused.
    while (thread.QueuedMessageCount() + 100 < VirtualUiThread::kPostedMessageLimit) {
        PostedMessage more = Message(3);
        more.count = 100;
        ASSERT_TRUE(thread.Post(ra, std::move(more)));
    }
    PostedMessage last = Message(3);
    last.count = 100;
    EXPECT_TRUE(thread.Post(ra, std::move(last))) << "taken whole below the limit";
    EXPECT_GT(thread.QueuedMessageCount(), VirtualUiThread::kPostedMessageLimit);
    EXPECT_FALSE(thread.Post(ra, Message(4)));
    thread.RunPending();
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
    EXPECT_EQ(g_livePayloads, 0);
}

// The monotonic clock counts stalled time too: 1500 + 61000 = 62500.
TEST_F(VirtualUiThreadTest, MonotonicClockIsTheVirtualTime)
{
    thread.Advance(1500);
    EXPECT_EQ(thread.MonotonicMs(), 1500u);
    thread.Stall(61000);
    EXPECT_EQ(thread.MonotonicMs(), 62500u);
}

// Destroying a thread that still holds queued messages frees their payloads.
TEST_F(VirtualUiThreadTest, QueuedCopiesAreFreedWithTheThread)
{
    {
        VirtualUiThread other;
        Receiver r("r", journal);
        other.Post(other.AddReceiver(r), Message(1));
    }
    EXPECT_EQ(g_livePayloads, 0);
}

// Calling Advance from inside a tick throws std::logic_error instead of running the thread
// recursively.
TEST_F(VirtualUiThreadTest, RunningTheThreadFromInsideADeliveryIsRefused)
{
    thread.CreateTimer(50, &RecordTick);
    bool refused = false;
    g_onTick = [&](TimerId) {
        try {
            thread.Advance(10);
        } catch (const std::logic_error&) {
            refused = true;
        }
    };
    thread.Advance(50);
    EXPECT_TRUE(refused);
}

// Repeated registration of a name returns the same identifier, distinct names get distinct
// identifiers, and every identifier is at least 0xC000.
TEST(RegisterMessageTest, SameNameGivesTheSameIdentifierAndOtherNamesOthers)
{
    const uint32_t a = platform::RegisterMessage("N2K_RX_MESSAGE");
    const uint32_t b = platform::RegisterMessage("N183_RX_MESSAGE");
    EXPECT_EQ(platform::RegisterMessage("N2K_RX_MESSAGE"), a);
    EXPECT_NE(a, b);
    EXPECT_GE(a, 0xC000u);
    EXPECT_GE(b, 0xC000u);
}

}  // namespace
