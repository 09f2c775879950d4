/*
 * Fixes how an event calls its handlers and how long subscriptions last. Handlers mostly append to
 * a `seen` list, whose order is then compared with the expected one. A subscription lives as long
 * as the connection that Subscribe returns, so the tests keep each one in a variable, even where
 * it is not used again. Invoke leaves the subscriptions in place and InvokeOnce ends those it
 * calls; both must cope with handlers that disconnect, subscribe, raise again or destroy the event
 * in the middle of a raise.
 */
#include "platform/core/event.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Velmor::Connection;
using Velmor::Event;

TEST(Event, HandlersRunInSubscriptionOrderWithTheArguments)
{
    Event<int, std::string const&> event;
    std::vector<std::string> seen;
    // Each entry joins the handler's letter with both arguments, so "a1x" shows who ran and with
    // what.
    auto a = event.Subscribe([&](int n, std::string const& s) { seen.push_back("a" + std::to_string(n) + s); });
    auto b = event.Subscribe([&](int n, std::string const& s) { seen.push_back("b" + std::to_string(n) + s); });
    event.Invoke(1, "x");
    EXPECT_EQ(seen, (std::vector<std::string> { "a1x", "b1x" }));
    EXPECT_EQ(event.HandlerCount(), 2u);
}

TEST(Event, ASubscriptionEndsWithItsConnection)
{
    Event<> event;
    int calls = 0;
    {
        // The connection dies at the closing brace, so the raise after it reaches nobody and the
        // count stays at 1.
        auto scoped = event.Subscribe([&] { ++calls; });
        event.Invoke();
    }
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());

    Connection kept = event.Subscribe([&] { ++calls; });
    Connection moved = std::move(kept);
    // After a move the source owns nothing, so its destruction later does not end the
    // subscription.
    EXPECT_FALSE(kept.IsConnected());
    event.Invoke();
    EXPECT_EQ(calls, 2);
    moved = event.Subscribe([&] { calls += 10; }); // the old subscription ends on assignment
    // Only the new handler adds its 10 to the 2; with the old one still subscribed the sum would
    // be 13.
    event.Invoke();
    EXPECT_EQ(calls, 12);
    EXPECT_EQ(event.HandlerCount(), 1u);
}

// What a handler does to the event while it is being raised, and who runs in that raise and the next.
TEST(Event, ChangesDuringARaiseFollowOneRule)
{
    struct Case {
        // A plain function pointer, so the lambdas in the table capture nothing and get all they
        // change as arguments.
        char const* name;
        // Runs inside the first handler.
        void (*during)(Event<>& event, std::vector<std::optional<Connection>>& connections, std::vector<std::string>& seen);
        std::vector<std::string> firstRaise;
        std::vector<std::string> secondRaise;
    };
    Case const cases[] = {
        { "disconnects itself", [](Event<>&, auto& c, auto&) { c[0]->Disconnect(); }, { "0", "1", "2" }, { "1", "2" } },
        { "disconnects a later one", [](Event<>&, auto& c, auto&) { c[2]->Disconnect(); }, { "0", "1" }, { "0", "1" } },
        { "destroys a later connection", [](Event<>&, auto& c, auto&) { c[1].reset(); }, { "0", "2" }, { "0", "2" } },
        { "subscribes a new one", [](Event<>& e, auto& c, auto& seen) {
             // The new connection must be stored, as a dropped one would end its subscription at
             // once. The handler misses the raise that added it and runs last in the next.
             if (c.size() == 3)
                 c.emplace_back(e.Subscribe([&seen] { seen.push_back("new"); }));
         },
            { "0", "1", "2" }, { "0", "1", "2", "new" } },
        { "clears the event", [](Event<>& e, auto&, auto&) { e.Clear(); }, { "0" }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> event;
        std::vector<std::string> seen;
        // Optional, so that a case can destroy one connection in place and the others keep their
        // index.
        std::vector<std::optional<Connection>> connections;
        bool first = true;
        connections.emplace_back(event.Subscribe([&] {
            seen.push_back("0");
            // Only the first raise makes the change; the second shows its lasting effect.
            if (std::exchange(first, false))
                c.during(event, connections, seen);
        }));
        connections.emplace_back(event.Subscribe([&] { seen.push_back("1"); }));
        connections.emplace_back(event.Subscribe([&] { seen.push_back("2"); }));
        event.Invoke();
        EXPECT_EQ(seen, c.firstRaise);
        seen.clear();
        event.Invoke();
        EXPECT_EQ(seen, c.secondRaise);
    }
}

TEST(Event, AHandlerMayDestroyTheEventAndConnectionsMayOutliveIt)
{
    auto event = std::make_unique<Event<>>();
    std::vector<std::string> seen;
    auto a = event->Subscribe([&] {
        seen.push_back("a");
        // The event goes while its own Invoke is still on the stack, so Invoke must not touch it
        // once this handler returns; "b" is therefore never called.
        event.reset();
    });
    auto b = event->Subscribe([&] { seen.push_back("b"); });
    event->Invoke();
    EXPECT_EQ(seen, std::vector<std::string> { "a" });
    EXPECT_FALSE(event);
    // Disconnecting after the event is gone does nothing harmful, and `b` is destroyed in the same
    // state at the end of the test.
    a.Disconnect();
    EXPECT_FALSE(a.IsConnected());
}

TEST(Event, ANestedRaiseSeesTheSameHandlers)
{
    Event<int> event;
    std::vector<int> seen;
    auto a = event.Subscribe([&](int depth) {
        seen.push_back(depth);
        if (depth == 0)
            event.Invoke(1);
    });
    auto b = event.Subscribe([&](int depth) { seen.push_back(10 + depth); });
    event.Invoke(0);
    // The outer raise records 0, the nested one runs both handlers to its end (1, 11), and only
    // then does the outer one go on to the second handler (10).
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 11, 10 }));
}

// A raise that ends the subscriptions it calls: each handler runs once, also when a handler raises
// again; one subscribed during the raise is kept for the next, one disconnected before its turn is not
// called.
TEST(Event, InvokeOnceEndsTheSubscriptionsItCalls)
{
    Event<int> event;
    std::vector<std::string> seen;
    std::optional<Connection> late;
    // Declared before the first handler, which captures it by reference, and connected only after
    // that one to come later in the order.
    Connection skipped;
    auto first = event.Subscribe([&](int n) {
        seen.push_back("first" + std::to_string(n));
        skipped.Disconnect();
        if (!late)
            late = event.Subscribe([&](int m) { seen.push_back("late" + std::to_string(m)); });
        event.InvokeOnce(n + 1); // the others of this raise still run once
    });
    skipped = event.Subscribe([&](int) { seen.push_back("skipped"); });
    auto second = event.Subscribe([&](int n) { seen.push_back("second" + std::to_string(n)); });
    event.InvokeOnce(0);
    // The nested raise with 1 calls what is left, "second" and the new "late", so the outer raise
    // finds nobody when it goes on. "first" is not called again, which means that its subscription
    // ended before its handler ran.
    EXPECT_EQ(seen, (std::vector<std::string> { "first0", "second1", "late1" }));
    EXPECT_EQ(event.HandlerCount(), 0u);
    seen.clear();
    event.InvokeOnce(5);
    EXPECT_TRUE(seen.empty());
    second.Disconnect(); // a no-op now

    // An event emptied this way takes new subscriptions as before.
    auto again = event.Subscribe([&](int n) { seen.push_back("again" + std::to_string(n)); });
    event.InvokeOnce(7);
    EXPECT_EQ(seen, (std::vector<std::string> { "again7" }));
}

TEST(Event, InvokeOnceMayDestroyTheEvent)
{
    auto event = std::make_unique<Event<>>();
    int calls = 0;
    auto a = event->Subscribe([&] {
        ++calls;
        event.reset();
    });
    auto b = event->Subscribe([&] { ++calls; });
    event->InvokeOnce();
    // The second handler is not called, as its subscription went with the event.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(event);
}

TEST(Event, MovingKeepsTheSubscriptionsAndAssigningOverEndsTheOldOnes)
{
    std::vector<std::string> seen;
    Event<> source;
    auto a = source.Subscribe([&] { seen.push_back("a"); });
    Event<> moved(std::move(source));
    source.Invoke(); // empty, still usable
    moved.Invoke();
    EXPECT_EQ(seen, std::vector<std::string> { "a" });

    Event<> target;
    auto old = target.Subscribe([&] { seen.push_back("old"); });
    // Assigning drops the target's own handler: the next raise adds a second "a" and no "old".
    target = std::move(moved);
    target.Invoke();
    EXPECT_EQ(seen, (std::vector<std::string> { "a", "a" }));
    a.Disconnect(); // reaches the moved subscription
    // Its subscription ended with the assignment, so this must leave the target's handlers alone.
    old.Disconnect();
    EXPECT_TRUE(target.Empty());
}

}
