#include "platform/tasks/task_completion_source.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Tasks::Task;
using Tasks::TaskCompletionSource;

TEST(TaskCompletionSource, WakesEveryWaiterInOrderInsideTheCompletingCall)
{
    std::vector<std::string> log;
    TaskCompletionSource<> signal;
    auto waiter = [&](std::string name) -> Task<> {
        co_await signal;
        log.push_back(name);
    };
    auto a = waiter("a");
    signal.OnCompleted([&] { log.push_back("callback"); });
    auto b = waiter("b");
    EXPECT_TRUE(log.empty());

    signal.SetResult();
    log.push_back("returned");
    EXPECT_EQ(log, (std::vector<std::string> { "a", "callback", "b", "returned" }));
    EXPECT_TRUE(a.IsCompleted() && b.IsCompleted());

    // Completes once; a late waiter goes straight through.
    EXPECT_FALSE(signal.TrySetResult());
    auto late = waiter("late");
    EXPECT_TRUE(late.IsCompleted());
}

TEST(TaskCompletionSource, WaiterThatCompletesAnotherSignalRunsItsWaitersBeforeTheNextOne)
{
    std::vector<std::string> log;
    TaskCompletionSource<int> first;
    TaskCompletionSource<int> second;
    auto relay = [&]() -> Task<> {
        int v = co_await first;
        log.push_back("relay " + std::to_string(v));
        second.SetResult(v + 1);
    };
    auto after = [&]() -> Task<> {
        int v = co_await second;
        log.push_back("second " + std::to_string(v));
    };
    auto plain = [&]() -> Task<> {
        int v = co_await first;
        log.push_back("plain " + std::to_string(v));
    };
    auto r = relay();
    auto a = after();
    auto p = plain();
    first.SetResult(1);
    EXPECT_EQ(log, (std::vector<std::string> { "relay 1", "second 2", "plain 1" }));
}

TEST(TaskCompletionSource, ErrorReachesEveryWaiter)
{
    TaskCompletionSource<int> signal;
    int caught = 0;
    auto waiter = [&]() -> Task<> {
        try {
            co_await signal;
        } catch (std::runtime_error const&) {
            ++caught;
        }
    };
    auto a = waiter();
    auto b = waiter();
    signal.TrySetError(std::make_exception_ptr(std::runtime_error("no")));
    EXPECT_EQ(caught, 2);
    EXPECT_TRUE(signal.IsFaulted());
}

}
