/*
 * Tests for the TEvent delegate list and for ScopedConnections. Each Subscriber appends its name
 * to a shared journal and can run an action from inside its handler, so tests can connect,
 * disconnect, fire again or destroy the event while a Fire is in progress. The recorded order
 * shows which handlers ran. The argument tests use their own delegates to check how by-value and
 * by-reference arguments reach each handler, for every arity. The last two tests let
 * ScopedConnections own handlers and disconnect them, either when it is destroyed or from inside
 * one of its own handlers.
 */
#include "link/events/events.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Event = TEvent1<int, int>;
using Delegate = Event::Delegate;

// A subscriber that records its name in a shared journal and may run an action when called.
struct Subscriber {
    // The delegate captures this, so a Subscriber must stay where it was built; a copy's delegate
    // would still write the original's name through the original's journal.
    Subscriber(std::string n, std::vector<std::string>& j) : name(std::move(n)), journal(j)
    {
        delegate = [this](int) {
            journal.push_back(name);
            if (action)
                action();
            // The int result is required by the event's signature, and no test reads it.
            return 0;
        };
    }
    std::string name;
    std::vector<std::string>& journal;
    // Empty unless a test sets it, so a plain subscriber only records its name.
    std::function<void()> action;
    Delegate delegate;
};

class EventTest : public ::testing::Test {
protected:
    // Declared before the subscribers, so it is constructed before they bind a reference to it.
    std::vector<std::string> journal;
    Event event;
    Subscriber a{"a", journal};
    Subscriber b{"b", journal};
    Subscriber c{"c", journal};
};

using Journal = std::vector<std::string>;

TEST_F(EventTest, HandlersRunInConnectionOrder)
{
    event.Connect(&c.delegate);
    event.Connect(&a.delegate);
    event.Connect(&b.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"c", "a", "b"}));
}

// The same pointer is stored once per Connect, and Disconnect removes every entry that holds it.
TEST_F(EventTest, DelegateConnectedTwiceIsCalledTwiceAndOneDisconnectRemovesBoth)
{
    event.Connect(&a.delegate);
    event.Connect(&b.delegate);
    event.Connect(&a.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"a", "b", "a"}));

    journal.clear();
    event.Disconnect(&a.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"b"}));
}

// Neither a pointer that was never connected nor nullptr is an error, and neither changes the
// count.
TEST_F(EventTest, DisconnectOfAPointerNeverConnectedChangesNothing)
{
    event.Connect(&a.delegate);
    event.Disconnect(&b.delegate);
    event.Disconnect(nullptr);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"a"}));
    EXPECT_EQ(event.ConnectionCount(), 1u);
}

TEST_F(EventTest, FireWithoutSubscribersDoesNothing)
{
    event.Fire(1);
    EXPECT_TRUE(journal.empty());
}

// Connecting from inside a handler appends c, and this same Fire still reaches it after b.
TEST_F(EventTest, DelegateConnectedDuringFireRunsInThatFireAfterAllEarlierOnes)
{
    a.action = [&] { event.Connect(&c.delegate); };
    event.Connect(&a.delegate);
    event.Connect(&b.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"a", "b", "c"}));
}

// Here a runs first and removes c before iteration reaches c.
TEST_F(EventTest, DelegateDisconnectedBeforeItIsReachedIsSkipped)
{
    a.action = [&] { event.Disconnect(&c.delegate); };
    event.Connect(&a.delegate);
    event.Connect(&b.delegate);
    event.Connect(&c.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"a", "b"}));
}

// Removing the running handler must not skip c; the second Fire shows b is really gone.
TEST_F(EventTest, HandlerMayDisconnectItselfAndTheOthersStillRun)
{
    b.action = [&] { event.Disconnect(&b.delegate); };
    event.Connect(&a.delegate);
    event.Connect(&b.delegate);
    event.Connect(&c.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"a", "b", "c"}));

    journal.clear();
    event.Fire(2);
    EXPECT_EQ(journal, (Journal{"a", "c"}));
}

// Removing a delegate that already ran leaves the current Fire alone and takes effect only on the
// next one.
TEST_F(EventTest, HandlerMayDisconnectAnAlreadyCalledDelegate)
{
    c.action = [&] { event.Disconnect(&a.delegate); };
    event.Connect(&a.delegate);
    event.Connect(&c.delegate);
    event.Fire(1);
    journal.clear();
    event.Fire(2);
    EXPECT_EQ(journal, (Journal{"c"}));
}

// b is removed and appended again before it is reached, so it moves behind c and runs only once.
TEST_F(EventTest, DelegateDisconnectedAndReconnectedDuringFireRunsAtTheTail)
{
    a.action = [&] {
        event.Disconnect(&b.delegate);
        event.Connect(&b.delegate);
    };
    event.Connect(&a.delegate);
    event.Connect(&b.delegate);
    event.Connect(&c.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"a", "c", "b"}));
}

// Trace: the outer Fire calls a (depth 0 to 1), which removes c and fires again; the inner Fire
// calls a (no action at depth 1) and then b; the outer Fire resumes with b and skips c. This gives
// a, a, b, b, and two connections remain.
TEST_F(EventTest, NestedFireSeesDisconnectsOfTheOuterFire)
{
    int depth = 0;
    a.action = [&] {
        if (depth++ == 0) {
            event.Disconnect(&c.delegate);
            event.Fire(2);
        }
    };
    event.Connect(&a.delegate);
    event.Connect(&b.delegate);
    event.Connect(&c.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{"a", "a", "b", "b"}));
    EXPECT_EQ(event.ConnectionCount(), 2u);
}

// a destroys the event from inside Fire, so the Fire must return without calling b or touching the
// freed event.
TEST(EventLifetimeTest, EventDestroyedByItsOwnHandlerStopsTheFire)
{
    std::vector<std::string> journal;
    auto event = std::make_unique<Event>();
    Subscriber a{"a", journal};
    Subscriber b{"b", journal};
    a.action = [&] { event.reset(); };
    event->Connect(&a.delegate);
    event->Connect(&b.delegate);
    event->Fire(1);
    EXPECT_EQ(journal, (Journal{"a"}));
    EXPECT_EQ(event, nullptr);
}

// Trace: a (calls 1) fires again, and the inner a (calls 2) destroys the event; neither the inner
// nor the outer Fire goes on to b.
TEST(EventLifetimeTest, EventDestroyedInsideANestedFireStopsEveryFire)
{
    std::vector<std::string> journal;
    auto event = std::make_unique<Event>();
    Subscriber a{"a", journal};
    Subscriber b{"b", journal};
    int calls = 0;
    a.action = [&] {
        if (++calls == 1)
            event->Fire(2);
        else
            event.reset();
    };
    event->Connect(&a.delegate);
    event->Connect(&b.delegate);
    event->Fire(1);
    EXPECT_EQ(journal, (Journal{"a", "a"}));
}

// A default-constructed std::function has no target; Fire passes over it instead of throwing
// bad_function_call.
TEST(EventLifetimeTest, DelegateWithoutTargetIsSkipped)
{
    std::vector<std::string> journal;
    Event event;
    Delegate empty;
    Subscriber a{"a", journal};
    event.Connect(&empty);
    event.Connect(&a.delegate);
    EXPECT_NO_THROW(event.Fire(1));
    EXPECT_EQ(journal, (Journal{"a"}));
}

// Carries a std::string, so a copy is a separate object that one handler can change without the
// next one seeing it.
struct Error {
    int code = 0;
    std::string text;
};

// first clears its own copy, so second still sees "busy" and -1175 and builds "busy-1175".
TEST(EventArgumentTest, ByValueArgumentReachesEachHandlerAsItsOwnCopy)
{
    TEvent1<int, Error> event;
    std::vector<std::string> seen;
    TEvent1<int, Error>::Delegate first = [&](Error e) {
        seen.push_back(e.text);
        e.text.clear();
        e.code = 0;
        return 0;
    };
    TEvent1<int, Error>::Delegate second = [&](Error e) {
        seen.push_back(e.text + std::to_string(e.code));
        return 0;
    };
    event.Connect(&first);
    event.Connect(&second);
    event.Fire(Error{-1175, "busy"});
    EXPECT_EQ(seen, (std::vector<std::string>{"busy", "busy-1175"}));
}

// second sees the caller's own object (same address) and the 7 that first wrote into it.
TEST(EventArgumentTest, ReferenceArgumentIsTheSameObjectForEveryHandler)
{
    struct Record {
        int value = 1;
    } record;
    TEvent1<int, Record&> event;
    const Record* seenBySecond = nullptr;
    int valueSeen = 0;
    TEvent1<int, Record&>::Delegate first = [](Record& r) {
        r.value = 7;
        return 0;
    };
    TEvent1<int, Record&>::Delegate second = [&](Record& r) {
        seenBySecond = &r;
        valueSeen = r.value;
        return 0;
    };
    event.Connect(&first);
    event.Connect(&second);
    event.Fire(record);
    EXPECT_EQ(seenBySecond, &record);
    EXPECT_EQ(valueSeen, 7);
}

// got holds long; d4 casts its unsigned long arguments because converting them to long inside a
// braced list would be a narrowing error.
TEST(EventArgumentTest, EveryArityPassesItsArgumentsInOrder)
{
    std::vector<long> got;
    TEvent0<int> e0;
    TEvent2<int, int, long> e2;
    TEvent3<int, int, long, unsigned char> e3;
    TEvent4<int, unsigned long, int, unsigned long, unsigned long> e4;
    TEvent0<int>::Delegate d0 = [&] {
        got.push_back(0);
        return 0;
    };
    TEvent2<int, int, long>::Delegate d2 = [&](int a, long b) {
        got.insert(got.end(), {a, b});
        return 0;
    };
    TEvent3<int, int, long, unsigned char>::Delegate d3 = [&](int a, long b, unsigned char c) {
        got.insert(got.end(), {a, b, c});
        return 0;
    };
    TEvent4<int, unsigned long, int, unsigned long, unsigned long>::Delegate d4 =
        [&](unsigned long a, int b, unsigned long c, unsigned long d) {
            got.insert(got.end(), {static_cast<long>(a), b, static_cast<long>(c), static_cast<long>(d)});
            return 0;
        };
    e0.Connect(&d0);
    e2.Connect(&d2);
    e3.Connect(&d3);
    e4.Connect(&d4);
    e0.Fire();
    e2.Fire(1, 2);
    e3.Fire(3, 4, 5);
    e4.Fire(6, 7, 8, 9);
    EXPECT_EQ(got, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace

namespace {

// ScopedConnections owns lambdas, or takes borrowed delegate pointers, on events of different
// signatures. Destroying it disconnects exactly those four connections and leaves a, which was
// connected directly on event.
TEST_F(EventTest, ScopedConnectionsDisconnectEverythingTheyConnectedWhenDestroyed)
{
    TEvent0<int> other;
    TEvent2<int, int, const std::string&> pair;
    int otherCalls = 0;
    std::string lastText;
    event.Connect(&a.delegate);
    {
        ScopedConnections connections;
        // The comma expression records the line and then yields 0 as the handler's int result.
        connections.Connect(event, [&](int value) { return journal.push_back("owned " + std::to_string(value)), 0; });
        connections.Connect(event, &b.delegate);
        // Returns the new count, so the first Fire makes otherCalls 1; it stays 1 after the scope
        // closes.
        connections.Connect(other, [&] { return ++otherCalls; });
        connections.Connect(pair, [&](int, const std::string& text) { return lastText = text, 0; });
        EXPECT_EQ(connections.Count(), 4u);
        event.Fire(7);
        other.Fire();
        pair.Fire(1, "x");
        EXPECT_EQ(journal, (Journal{"a", "owned 7", "b"}));
    }
    EXPECT_EQ(event.ConnectionCount(), 1u) << "another subscriber's delegate stays";
    EXPECT_EQ(other.ConnectionCount(), 0u);
    EXPECT_EQ(pair.ConnectionCount(), 0u);
    journal.clear();
    event.Fire(8);
    other.Fire();
    EXPECT_EQ(journal, (Journal{"a"}));
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(lastText, "x");
}

// Run under the address sanitizer, this shows that a handler that disconnects its own
// connections is not freed while it runs.
TEST_F(EventTest, HandlerMayDisconnectItsOwnConnectionsAndConnectAgainDuringTheFire)
{
    // The handler is owned by the same connections it clears, and it keeps running after
    // DisconnectAll: it then reads captured and connects c, which joins this Fire after b's slot.
    ScopedConnections connections;
    std::string captured = "a text long enough to live on the heap, not in the string itself";
    connections.Connect(event, [&, captured](int) {
        connections.DisconnectAll();
        journal.push_back(captured);
        connections.Connect(event, &c.delegate);
        return 0;
    });
    connections.Connect(event, &b.delegate);
    event.Fire(1);
    EXPECT_EQ(journal, (Journal{captured, "c"})) << "b was disconnected before it was reached; c joined the fire";
    EXPECT_EQ(connections.Count(), 1u);
    journal.clear();
    event.Fire(2);
    EXPECT_EQ(journal, (Journal{"c"}));
    connections.DisconnectAll();
    EXPECT_EQ(event.ConnectionCount(), 0u);
}

}  // namespace
