/*
 * Tests a controller that runs queued commands one at a time on a virtual UI thread, whose clock
 * the tests advance with RunUntil. The expected times show a tick every 50 ms: it starts a queued
 * command, ends a finished one and stops once nothing is left. Each run times out 2000 ms after
 * its own start. ScriptedCommand scripts each send's result and treats any fire of the shared
 * replies event as its reply. Observers write time-stamped lines to a journal. The tests cover
 * retries, late and repeated replies, cancellation from inside handlers, destruction, pauses and
 * the task-name strings.
 */
#include "link/commands/controller.h"

#include "link/commands/gateway_requests.h"
#include "platform/virtual_ui_thread.h"
#include "resources/strings/string_table.h"
#include "tests/link/task_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tasktest::Journal;
using tasktest::Lines;
using tasktest::RecordingObserver;

// A command whose runs the test scripts: each run's send returns the next scripted status (0
// when the script is used up), and any fire of `replies` is a reply of the kind it waits for.
class ScriptedCommand final : public CCommand {
public:
    ScriptedCommand(Journal& journal, std::string name, TEvent0<int>& replies, std::vector<int> sends = {})
        : m_journal(journal), m_name(std::move(name)), m_replies(replies), m_sends(std::move(sends))
    {
        // The reply delegate points at this object, and it is connected to replies only between
        // Subscribe and Unsubscribe.
        m_onReply = [this] { return OnReply(); };
    }
    // The destroyed line shows when the controller frees the command.
    ~ScriptedCommand() override { m_journal.Add(m_name, "destroyed"); }

    uint32_t GetNameId() const override { return nameId; }
    void Subscribe() override { m_replies.Connect(&m_onReply); }
    void Unsubscribe() override { m_replies.Disconnect(&m_onReply); }
    void Execute() override
    {
        m_journal.Add(m_name, "Execute");
        // Runs past the end of the script send status 0.
        const int status = m_run < m_sends.size() ? m_sends[m_run] : 0;
        ++m_run;
        // Replying before the send result is handled makes the run succeed inside Execute.
        if (replyAtOnce)
            OnReply();
        // A negative status fails the run at once when negativeFailsRun is set; otherwise the run
        // waits for its time-out. A positive status is reported as an error while the run keeps
        // waiting.
        HandleSendResult(status, negativeFailsRun);
    }
    // Writes before calling the base, so the journal shows that the observers' TimedOut lines come
    // first.
    int OnTaskTimedOut() override
    {
        m_journal.Add(m_name, "own TimedOut");
        return CCommand::OnTaskTimedOut();
    }
    int OnTaskAborted() override
    {
        m_journal.Add(m_name, "own Aborted");
        return CCommand::OnTaskAborted();
    }

    // With this id, the task name reads Get Port Baudrate.
    uint32_t nameId = IDS_TASK_GET_PORT_BAUD;
    bool replyAtOnce = false;
    bool negativeFailsRun = true;

private:
    Journal& m_journal;
    std::string m_name;
    TEvent0<int>& m_replies;
    std::vector<int> m_sends;
    std::size_t m_run = 0;
    boost::function<int()> m_onReply;
};

class ControllerTest : public ::testing::Test {
protected:
    ScriptedCommand* Make(const std::string& name, std::vector<int> sends = {})
    {
        // Allocated with new; after Submit the controller owns the command and frees it, as the
        // destroyed lines show.
        return new ScriptedCommand(journal, name, replies, std::move(sends));
    }
    RecordingObserver* Observe(Command* command, const std::string& name, bool* destroyed = nullptr)
    {
        // The command owns its observers. destroyed, when given, is set when the observer is
        // freed.
        auto observer = std::make_unique<RecordingObserver>(journal, name, destroyed);
        RecordingObserver* raw = observer.get();
        command->m_observers.push_back(std::move(observer));
        return raw;
    }
    // Advances the clock to time first, so the reply lands at that moment.
    void ReplyAt(uint64_t time)
    {
        thread.RunUntil(time);
        replies.Fire();
    }
    bool Ticking() const { return controller->m_tickTimer.m_enabled; }

    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed{thread};
    // The journal stamps each line with the thread's current time.
    Journal journal{thread};
    TEvent0<int> replies;
    std::unique_ptr<CController> controller = std::make_unique<CController>();
};

TEST_F(ControllerTest, NewControllerIsIdleAndItsTickIsNotStarted)
{
    EXPECT_FALSE(Ticking());
    EXPECT_EQ(controller->m_tickTimer.m_period, kControllerTickMs);
    EXPECT_EQ(controller->m_task.m_timeoutTimer.m_period, kTaskTimeoutMs);
    EXPECT_FALSE(controller->m_task.IsRunning());
    EXPECT_EQ(controller->m_task.m_command, nullptr);
    // A new controller has not created any timer at all.
    EXPECT_EQ(thread.TimerCount(), 0u);
}

// Submit at 0 starts the tick. The tick at 50 starts A, the reply at 120 succeeds it, the tick at
// 150 ends and frees it, and the tick at 200 finds nothing and stops.
TEST_F(ControllerTest, RepliedRunSucceedsIsEndedOnTheNextTickAndTheTickThenStops)
{
    bool o1Gone = false, o2Gone = false;
    ScriptedCommand* a = Make("A");
    Observe(a, "O1", &o1Gone);
    Observe(a, "O2", &o2Gone);
    a->Submit(*controller);
    EXPECT_TRUE(Ticking());

    ReplyAt(120);
    thread.RunUntil(199);
    EXPECT_TRUE(Ticking());
    thread.RunUntil(200);
    EXPECT_FALSE(Ticking());
    EXPECT_EQ(journal.Take(), (Lines{"50 O1 Started", "50 O2 Started", "50 A Execute", "120 O1 Succeeded",
                                     "120 O2 Succeeded", "150 A destroyed"}));
    EXPECT_TRUE(o1Gone);
    EXPECT_TRUE(o2Gone);
    EXPECT_EQ(replies.ConnectionCount(), 0u);
    EXPECT_EQ(controller->m_task.m_command, nullptr);
}

// Each command uses one tick to start and the next to end. So A runs at 50/100, B at 150/200 and C
// at 250/300, and the tick stops at 350.
TEST_F(ControllerTest, RequestsRunOneAtATimeInSubmissionOrder)
{
    for (const char* name : {"A", "B", "C"}) {
        ScriptedCommand* c = Make(name);
        c->replyAtOnce = true;
        Observe(c, std::string("O") + name);
        c->Submit(*controller);
    }
    thread.RunUntil(349);
    EXPECT_TRUE(Ticking());
    thread.RunUntil(350);
    EXPECT_FALSE(Ticking());
    EXPECT_EQ(journal.Take(),
              (Lines{"50 OA Started", "50 A Execute", "50 OA Succeeded", "100 A destroyed", "150 OB Started",
                     "150 B Execute", "150 OB Succeeded", "200 B destroyed", "250 OC Started", "250 C Execute",
                     "250 OC Succeeded", "300 C destroyed"}));
}

// By default a failed run is sent once more: it fails at 50, runs again at 100 and is freed at 150
// after the second failure.
TEST_F(ControllerTest, NegativeSendFailsTheRunAtOnceAndIsSentOnceMore)
{
    ScriptedCommand* a = Make("A", {-1896, -1896});
    Observe(a, "O");
    a->Submit(*controller);
    thread.RunUntil(5000);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "50 O Error -1896", "50 O Failed",
                                     "100 O Started", "100 A Execute", "100 O Error -1896", "100 O Failed",
                                     "150 A destroyed"}));
}

// A negative status that does not fail the run is only reported. The run times out at 2050, and
// the retry starts at the next tick, 2100.
TEST_F(ControllerTest, NegativeSendThatDoesNotFailTheRunEndsByItsTimeOut)
{
    ScriptedCommand* a = Make("A", {-1896, -1896});
    a->negativeFailsRun = false;
    Observe(a, "O");
    a->Submit(*controller);
    thread.RunUntil(5000);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "50 O Error -1896", "2050 O TimedOut",
                                     "2050 A own TimedOut", "2100 O Started", "2100 A Execute",
                                     "2100 O Error -1896", "4100 O TimedOut", "4100 A own TimedOut",
                                     "4150 A destroyed"}));
}

// Status 7 is reported as an error but the run stays open, so the reply at 300 still succeeds it.
TEST_F(ControllerTest, PositiveSendIsReportedAndTheRunGoesOnWaitingForItsReply)
{
    ScriptedCommand* a = Make("A", {7});
    Observe(a, "O");
    a->Submit(*controller);
    ReplyAt(300);
    thread.RunUntil(5000);
    EXPECT_EQ(journal.Take(),
              (Lines{"50 O Started", "50 A Execute", "50 O Error 7", "300 O Succeeded", "350 A destroyed"}));
}

// At 2049 the run is still open, one millisecond before its time-out.
TEST_F(ControllerTest, SilentRunTimesOutObserversFirstAndIsRetriedWithAFullTimeOut)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O1");
    Observe(a, "O2");
    a->Submit(*controller);
    thread.RunUntil(2049);
    EXPECT_TRUE(controller->m_task.IsRunning());
    thread.RunUntil(10000);
    EXPECT_EQ(journal.Take(),
              (Lines{"50 O1 Started", "50 O2 Started", "50 A Execute", "2050 O1 TimedOut", "2050 O2 TimedOut",
                     "2050 A own TimedOut", "2100 O1 Started", "2100 O2 Started", "2100 A Execute",
                     "4100 O1 TimedOut", "4100 O2 TimedOut", "4100 A own TimedOut", "4150 A destroyed"}));
    EXPECT_FALSE(Ticking());
}

TEST_F(ControllerTest, EveryRunTimesOutAFullTimeOutAfterItsOwnStart)
{
    ScriptedCommand* a = Make("A");
    a->replyAtOnce = true;
    a->Submit(*controller);
    // A ended at 100, and the tick still runs at 130, so B starts at the tick of 150.
    thread.RunUntil(130);
    ScriptedCommand* b = Make("B");
    Observe(b, "OB");
    b->Submit(*controller);
    thread.RunUntil(10000);
    // The time-out timer first started at 50; B's runs still get their full 2000 ms.
    EXPECT_EQ(journal.Take(), (Lines{"50 A Execute", "100 A destroyed", "150 OB Started", "150 B Execute",
                                     "2150 OB TimedOut", "2150 B own TimedOut", "2200 OB Started",
                                     "2200 B Execute", "4200 OB TimedOut", "4200 B own TimedOut",
                                     "4250 B destroyed"}));
}

// Three retries give four runs, each starting 2050 ms after the last: a 2000 ms time-out plus 50
// ms to the next tick.
TEST_F(ControllerTest, CommandWithThreeRetriesRunsFourTimes)
{
    ScriptedCommand* a = Make("A");
    a->m_retries = 3;
    Observe(a, "O");
    a->Submit(*controller);
    thread.RunUntil(20000);
    Lines started;
    for (const std::string& line : journal.Take())
        if (line.ends_with("Started") || line.ends_with("destroyed"))
            started.push_back(line);
    EXPECT_EQ(started, (Lines{"50 O Started", "2100 O Started", "4150 O Started", "6200 O Started",
                              "8250 A destroyed"}));
}

// The run timed out at 2050, but the reply at 2060 comes before the tick at 2100. It succeeds, and
// the tick ends the command instead of retrying.
TEST_F(ControllerTest, ReplyAfterTheTimeOutBeforeTheNextTickSucceedsAndIsNotSentAgain)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O");
    a->Submit(*controller);
    ReplyAt(2060);
    thread.RunUntil(5000);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "2050 O TimedOut", "2050 A own TimedOut",
                                     "2060 O Succeeded", "2100 A destroyed"}));
}

// Each reply before the ending tick fires Succeeded again.
TEST_F(ControllerTest, SecondReplyBeforeTheNextTickSucceedsASecondTime)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O");
    a->Submit(*controller);
    ReplyAt(60);
    ReplyAt(70);
    thread.RunUntil(500);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "60 O Succeeded", "70 O Succeeded",
                                     "100 A destroyed"}));
}

// At 10, A has not begun and nothing listens. At 160, A was freed at 100 and has unsubscribed.
TEST_F(ControllerTest, ReplyWhileStillQueuedOrAfterTheEndIsNotHeard)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O");
    a->Submit(*controller);
    ReplyAt(10);
    EXPECT_EQ(replies.ConnectionCount(), 0u);
    ReplyAt(60);
    ReplyAt(160);
    thread.RunUntil(500);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "60 O Succeeded", "100 A destroyed"}));
}

// The running A is aborted and freed, while the queued B is freed with no task event. Afterwards
// the task name is empty.
TEST_F(ControllerTest, CancelAllWhileRunningAbortsTheCurrentAndDropsTheQueuedWithoutATaskEvent)
{
    bool observerOfQueuedGone = false;
    ScriptedCommand* a = Make("A");
    Observe(a, "OA");
    a->Submit(*controller);
    ScriptedCommand* b = Make("B");
    Observe(b, "OB", &observerOfQueuedGone);
    b->Submit(*controller);
    thread.RunUntil(500);
    controller->CancelAll();
    EXPECT_FALSE(Ticking());
    EXPECT_FALSE(controller->m_task.IsRunning());
    EXPECT_TRUE(controller->Queued().empty());
    EXPECT_TRUE(observerOfQueuedGone);
    thread.RunUntil(10000);
    EXPECT_EQ(journal.Take(), (Lines{"50 OA Started", "50 A Execute", "500 OA Aborted", "500 A own Aborted",
                                     "500 A destroyed", "500 B destroyed"}));
    EXPECT_EQ(controller->m_task.GetName(), "");
}

// Nothing has started by 10, so both are freed at once with no events.
TEST_F(ControllerTest, CancelAllWhileOnlyQueuedFiresNoTaskEvent)
{
    for (const char* name : {"A", "B"}) {
        ScriptedCommand* c = Make(name);
        Observe(c, std::string("O") + name);
        c->Submit(*controller);
    }
    thread.RunUntil(10);
    controller->CancelAll();
    thread.RunUntil(10000);
    EXPECT_EQ(journal.Take(), (Lines{"10 A destroyed", "10 B destroyed"}));
    EXPECT_FALSE(Ticking());
}

TEST_F(ControllerTest, CancelAllTellsTheObserversOfEachQueuedCommandOnceThatItWasCancelled)
{
    // Writes the task events and the cancellations of the command it observes into the journal.
    class CancelObserver final : public TaskObserver {
    public:
        // Writes each abort and each cancellation of the command it watches.
        CancelObserver(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name))
        {
            m_onAborted = [this] { return m_journal.Add(m_name, "Aborted"), 0; };
        }
        void Attach(TaskEvents* events) override { events->Aborted.Connect(&m_onAborted); }
        void Detach(TaskEvents* events) override { events->Aborted.Disconnect(&m_onAborted); }
        // Called for a queued command instead of any task event; the name comes from the command's
        // nameId.
        void Cancelled(const Command& command) override
        {
            m_journal.Add(m_name, "Cancelled " + command.TaskName());
        }

    private:
        Journal& m_journal;
        std::string m_name;
        TEvent0<int>::Delegate m_onAborted;
    };

    ScriptedCommand* a = Make("A");
    a->m_observers.push_back(std::make_unique<CancelObserver>(journal, "OA"));
    a->Submit(*controller);
    ScriptedCommand* b = Make("B");
    b->nameId = IDS_TASK_GET_PORT_PCODE;
    b->m_observers.push_back(std::make_unique<CancelObserver>(journal, "OB1"));
    b->m_observers.push_back(std::make_unique<CancelObserver>(journal, "OB2"));
    b->Submit(*controller);
    ScriptedCommand* c = Make("C");
    c->nameId = IDS_TASK_DOWNLOAD_TX_LIST;
    c->m_observers.push_back(std::make_unique<CancelObserver>(journal, "OC"));
    c->Submit(*controller);
    thread.RunUntil(500);
    controller->CancelAll();
    thread.RunUntil(10000);
    // The running A gets Aborted, not Cancelled. Each observer of a queued command hears its
    // cancellation once, by task name.
    EXPECT_EQ(journal.Take(), (Lines{"50 A Execute", "500 OA Aborted", "500 A own Aborted", "500 A destroyed",
                                     "500 OB1 Cancelled Get Port P Code", "500 OB2 Cancelled Get Port P Code",
                                     "500 B destroyed", "500 OC Cancelled Download Tx PGN Enable List",
                                     "500 C destroyed"}));
}

// A succeeded at 60 but is only ended by the tick at 100, so a cancel at 70 still aborts it.
TEST_F(ControllerTest, CancelAllAfterSuccessBeforeTheEndAbortsTheFinishedRun)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O");
    a->Submit(*controller);
    ReplyAt(60);
    thread.RunUntil(70);
    controller->CancelAll();
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "60 O Succeeded", "70 O Aborted",
                                     "70 A own Aborted", "70 A destroyed"}));
}

// Even with no command, CancelAll fires Aborted once.
TEST_F(ControllerTest, CancelAllWhenIdleStillFiresAbortedAndStopsTheTick)
{
    int aborted = 0;
    TEvent0<int>::Delegate onAborted = [&] { return ++aborted, 0; };
    controller->m_task.m_events.Aborted.Connect(&onAborted);
    // Started by hand to show that CancelAll stops it.
    controller->m_tickTimer.Start();
    controller->CancelAll();
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(Ticking());
    controller->m_task.m_events.Aborted.Disconnect(&onAborted);
}

// A submit at 1030 starts B at 1050, not 1080: the restarted tick keeps its 50 ms phase.
TEST_F(ControllerTest, SubmitAfterCancelRestartsTheTickWithoutMovingItsPhase)
{
    ScriptedCommand* a = Make("A");
    a->Submit(*controller);
    thread.RunUntil(10);
    controller->CancelAll();
    thread.RunUntil(1030);
    ScriptedCommand* b = Make("B");
    b->replyAtOnce = true;
    Observe(b, "O");
    b->Submit(*controller);
    thread.RunUntil(2000);
    EXPECT_EQ(journal.Take(), (Lines{"10 A destroyed", "1050 O Started", "1050 B Execute", "1050 O Succeeded",
                                     "1100 B destroyed"}));
}

TEST_F(ControllerTest, SubmitWhileTickingLeavesTheTickAlone)
{
    Make("A")->Submit(*controller);
    const platform::TimerId tick = controller->m_tickTimer.m_id;
    thread.RunUntil(70);
    Make("B")->Submit(*controller);
    EXPECT_EQ(controller->m_tickTimer.m_id, tick);
    // The tick still runs from its start at 0, so its next expiry stays 100.
    EXPECT_EQ(thread.NextExpiry(tick), 100u);
}

TEST_F(ControllerTest, TaskCarriesTheNameWhileTheCommandHasBegunAndIsEmptyOtherwise)
{
    std::vector<std::string> names;
    ScriptedCommand* a = Make("A");
    // Records the task name as each of the command's events fires.
    Observe(a, "O")->action = [&](const std::string&) { names.push_back(controller->m_task.GetName()); };
    a->Submit(*controller);
    ScriptedCommand* b = Make("B");
    b->nameId = 0;
    // Id 0 has no string, so B's events see an empty name, as they should between commands too.
    Observe(b, "O")->action = [&](const std::string&) { names.push_back(controller->m_task.GetName()); };
    b->Submit(*controller);
    EXPECT_EQ(controller->m_task.GetName(), "");
    ReplyAt(60);
    thread.RunUntil(100);
    EXPECT_EQ(controller->m_task.GetName(), "");
    ReplyAt(160);
    EXPECT_EQ(names, (std::vector<std::string>{"Get Port Baudrate", "Get Port Baudrate", "", ""}));
}

// End before Begin does nothing. Begin subscribes to replies, and a repeated End is harmless.
// After End, neither the replies event nor the task's TimedOut keeps a connection.
TEST_F(ControllerTest, EndOfACommandThatHasNotBegunOrHasEndedChangesNothing)
{
    ScriptedCommand command(journal, "A", replies);
    command.End();
    EXPECT_EQ(command.m_controller, nullptr);
    command.Begin(*controller);
    EXPECT_EQ(replies.ConnectionCount(), 1u);
    command.End();
    command.End();
    EXPECT_EQ(command.m_controller, nullptr);
    EXPECT_EQ(replies.ConnectionCount(), 0u);
    EXPECT_EQ(controller->m_task.m_events.TimedOut.ConnectionCount(), 0u);
}

// CancelAll inside Succeeded aborts at 60 but cannot free A inside its own observer's call. A is
// freed at the next tick, 150, which B's submit restarts in phase.
TEST_F(ControllerTest, CancelFromInsideASucceededObserverFreesTheCommandOnlyLater)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O")->action = [&](const std::string& event) {
        if (event == "Succeeded")
            controller->CancelAll();
    };
    a->Submit(*controller);
    ReplyAt(60);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "60 O Succeeded", "60 O Aborted",
                                     "60 A own Aborted"}));
    EXPECT_EQ(replies.ConnectionCount(), 0u);
    thread.RunUntil(100);
    ScriptedCommand* b = Make("B");
    b->replyAtOnce = true;
    b->Submit(*controller);
    thread.RunUntil(300);
    EXPECT_EQ(journal.Take(), (Lines{"150 A destroyed", "150 B Execute", "200 B destroyed"}));
}

// The cancel inside Started skips Execute. No tick runs afterwards, so A is freed only when the
// controller is destroyed.
TEST_F(ControllerTest, CancelFromInsideStartedSkipsTheSend)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O")->action = [&](const std::string& event) {
        if (event == "Started")
            controller->CancelAll();
    };
    a->Submit(*controller);
    thread.RunUntil(5000);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 O Aborted", "50 A own Aborted"}));
    EXPECT_FALSE(controller->m_task.IsRunning());
    controller.reset();
    EXPECT_EQ(journal.Take(), (Lines{"5000 A destroyed"}));
}

// After the cancel inside the error handler, the run is not also failed: no Failed line follows.
TEST_F(ControllerTest, CancelFromInsideAnErrorHandlerDoesNotAlsoFailTheRun)
{
    ScriptedCommand* a = Make("A", {-5});
    Observe(a, "O")->action = [&](const std::string& event) {
        if (event.starts_with("Error"))
            controller->CancelAll();
    };
    a->Submit(*controller);
    thread.RunUntil(5000);
    EXPECT_EQ(journal.Take(),
              (Lines{"50 O Started", "50 A Execute", "50 O Error -5", "50 O Aborted", "50 A own Aborted"}));
}

// O1's cancel during the time-out skips O2's TimedOut and the command's own TimedOut; both are
// aborted instead.
TEST_F(ControllerTest, CancelFromInsideATimedOutObserverSkipsTheLaterTimeOutHandlers)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O1")->action = [&](const std::string& event) {
        if (event == "TimedOut")
            controller->CancelAll();
    };
    Observe(a, "O2");
    a->Submit(*controller);
    thread.RunUntil(5000);
    EXPECT_EQ(journal.Take(), (Lines{"50 O1 Started", "50 O2 Started", "50 A Execute", "2050 O1 TimedOut",
                                     "2050 O1 Aborted", "2050 O2 Aborted", "2050 A own Aborted"}));
}

// B is submitted while A is being aborted, so it survives the cancel. It starts at 550 on the
// restarted tick.
TEST_F(ControllerTest, CommandSubmittedFromAnAbortedHandlerSurvivesTheCancelAndRuns)
{
    ScriptedCommand* a = Make("A");
    Observe(a, "O")->action = [&](const std::string& event) {
        if (event != "Aborted")
            return;
        ScriptedCommand* b = Make("B");
        b->replyAtOnce = true;
        b->Submit(*controller);
    };
    a->Submit(*controller);
    thread.RunUntil(500);
    controller->CancelAll();
    thread.RunUntil(1000);
    EXPECT_EQ(journal.Take(), (Lines{"50 O Started", "50 A Execute", "500 O Aborted", "500 A own Aborted",
                                     "500 A destroyed", "550 B Execute", "600 B destroyed"}));
}

// Destruction frees both commands and their observers with no events and leaves no timers. A later
// reply or clock run writes nothing.
TEST_F(ControllerTest, DestroyingTheControllerFreesCurrentAndQueuedCommandsWithoutEvents)
{
    bool currentObserverGone = false, queuedObserverGone = false;
    ScriptedCommand* a = Make("A");
    Observe(a, "OA", &currentObserverGone);
    a->Submit(*controller);
    ScriptedCommand* b = Make("B");
    Observe(b, "OB", &queuedObserverGone);
    b->Submit(*controller);
    thread.RunUntil(60);
    journal.Take();
    controller.reset();
    EXPECT_EQ(journal.Take(), (Lines{"60 A destroyed", "60 B destroyed"}));
    EXPECT_TRUE(currentObserverGone);
    EXPECT_TRUE(queuedObserverGone);
    EXPECT_EQ(replies.ConnectionCount(), 0u);
    EXPECT_EQ(thread.TimerCount(), 0u);
    replies.Fire();
    thread.RunUntil(5000);
    EXPECT_TRUE(journal.Take().empty());
}

class CoffeeBreakTest : public ControllerTest {
protected:
    CCoffeeBreak* Pause(int32_t delay)
    {
        // Allocated with new, since the controller frees it like any command.
        auto* pause = new CCoffeeBreak;
        pause->m_delay = delay;
        return pause;
    }
};

// The pause succeeds by its own timer at 150, 100 ms after its start. The tick at 200 ends it, so
// A starts at 250. While the pause runs, the task's name is Idle.
TEST_F(CoffeeBreakTest, PauseSucceedsItsDelayAfterItsRunStartsAndHoldsTheNextRequest)
{
    std::string name;
    CCoffeeBreak* pause = Pause(100);
    Observe(pause, "P")->action = [&](const std::string&) { name = controller->m_task.GetName(); };
    pause->Submit(*controller);
    ScriptedCommand* a = Make("A");
    a->replyAtOnce = true;
    a->Submit(*controller);
    thread.RunUntil(1000);
    EXPECT_EQ(journal.Take(),
              (Lines{"50 P Started", "150 P Succeeded", "250 A Execute", "300 A destroyed"}));
    EXPECT_EQ(name, "Idle");
}

// With no delay, the pause succeeds inside its start at 50, ends at 100, and A runs at 150.
TEST_F(CoffeeBreakTest, PauseWithoutDelaySucceedsInsideItsStart)
{
    CCoffeeBreak* pause = Pause(0);
    Observe(pause, "P");
    pause->Submit(*controller);
    ScriptedCommand* a = Make("A");
    a->replyAtOnce = true;
    a->Submit(*controller);
    thread.RunUntil(1000);
    EXPECT_EQ(journal.Take(), (Lines{"50 P Started", "50 P Succeeded", "150 A Execute", "200 A destroyed"}));
}

TEST_F(CoffeeBreakTest, PauseLongerThanTheTimeOutWaitsItsFullDelayInEveryRun)
{
    // The two 2000 ms time-outs end both runs before the 2500 ms delay ever elapses.
    CCoffeeBreak* pause = Pause(2500);
    Observe(pause, "P");
    pause->Submit(*controller);
    // The first run's pause would end at 2550; the second run, started at 2100, waits until 4600.
    thread.RunUntil(10000);
    EXPECT_EQ(journal.Take(), (Lines{"50 P Started", "2050 P TimedOut", "2100 P Started", "4100 P TimedOut"}));
}

// Cancelling removes the pause's own timer, so one fewer timer is left.
TEST_F(CoffeeBreakTest, CancelledPauseLeavesNoTimerBehind)
{
    CCoffeeBreak* pause = Pause(100);
    Observe(pause, "P");
    pause->Submit(*controller);
    thread.RunUntil(60);
    const std::size_t timers = thread.TimerCount();
    controller->CancelAll();
    EXPECT_EQ(thread.TimerCount(), timers - 1);
    thread.RunUntil(1000);
    EXPECT_EQ(journal.Take(), (Lines{"50 P Started", "60 P Aborted"}));
}

TEST(StringTableTest, TaskNamesStandUnderTheirIdentifiers)
{
    // Ids 134 to 164 run without gaps. 0, 133 and 165 lie outside this range and load as empty.
    const std::vector<std::pair<uint32_t, std::string>> rows = {
        {134, "Idle"},
        {135, "Update Operating Mode"},
        {136, "Change Operating Mode"},
        {137, "Unknown"},
        {138, "Update CAN Name"},
        {139, "Update Product Information"},
        {140, "Update Configuration Information"},
        {141, "Requesting Address Claim Info"},
        {142, "Update Product Information (remote device)"},
        {143, "Update Configuration Information (remote device)"},
        {144, "Download Rx PGN Enable List"},
        {145, "Download Tx PGN Enable List"},
        {146, "Enable Rx PGN"},
        {147, "Disable Rx PGN"},
        {148, "Enable Tx PGN"},
        {149, "Disable Tx PGN"},
        {150, "Default Rx PGN Enable List"},
        {151, "Default Tx PGN Enable List"},
        {152, "Clear Tx PGN Enable List"},
        {153, "Clear Rx PGN Enable List"},
        {154, "Activate PGN Enable Lists"},
        {155, "Commit PGN Enable Lists"},
        {156, "Get Lists Params"},
        {157, "Get Port Baudrate"},
        {158, "Set Port Baudrate"},
        {159, "Get Hardware Baudrate"},
        {160, "Set Hardware Baudrate"},
        {161, "Get Port P Code"},
        {162, "Set Port P Code"},
        {163, "Change Device Instance"},
        {164, "Change System Instance"},
    };
    for (const auto& [id, text] : rows)
        EXPECT_EQ(LoadResourceString(id), text) << id;
    for (uint32_t missing : {0u, 133u, 165u})
        EXPECT_EQ(LoadResourceString(missing), "") << missing;
}

}  // namespace
