#include "platform/tasks/block_on.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Tasks::Task;
using Tasks::TaskCompletionSource;

Task<std::string> Fails(TaskCompletionSource<> signal)
{
    co_await signal;
    throw std::runtime_error("bundle missing");
}

TEST(Task, StartsAtOnceAndCompletesInsideTheSignalCall)
{
    std::vector<std::string> steps;
    TaskCompletionSource<int> signal;
    auto body = [&](TaskCompletionSource<int> s) -> Task<int> {
        steps.push_back("started");
        int v = co_await s;
        steps.push_back("resumed");
        co_return v + 1;
    };
    auto task = body(signal);
    EXPECT_EQ(steps, std::vector<std::string> { "started" });
    EXPECT_FALSE(task.IsCompleted());
    signal.SetResult(41);
    steps.push_back("after SetResult");
    EXPECT_EQ(steps, (std::vector<std::string> { "started", "resumed", "after SetResult" }));
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 42);
}

TEST(Task, ErrorsTravelToTheAwaiter)
{
    TaskCompletionSource<> signal;
    auto outer = [](Task<std::string> inner) -> Task<std::string> {
        try {
            co_return co_await std::move(inner);
        } catch (std::runtime_error const& e) {
            co_return std::string("caught: ") + e.what();
        }
    };
    auto task = outer(Fails(signal));
    signal.SetResult();
    EXPECT_EQ(task.Result(), "caught: bundle missing");
}

TEST(Task, AnErrorNobodyAwaitsReachesTheHandlerOnce)
{
    std::vector<std::string> seen;
    Tasks::ScopedUnobservedHandler handler([&](std::exception_ptr e) { seen.push_back(Tasks::DescribeError(e)); });
    {
        TaskCompletionSource<> signal;
        Tasks::Adopt(Fails(signal));
        EXPECT_TRUE(seen.empty());
        signal.SetResult();
    }
    EXPECT_EQ(seen, std::vector<std::string> { "bundle missing" });

    // An awaited error is observed and not reported.
    seen.clear();
    {
        TaskCompletionSource<> signal;
        auto task = Fails(signal);
        signal.SetResult();
        EXPECT_THROW(task.Result(), std::runtime_error);
    }
    EXPECT_TRUE(seen.empty());
}

TEST(Task, ChainsOfAwaitsCompleteWithoutDeepRecursion)
{
    // Each task awaits the one before; built iteratively so only completion could recurse.
    TaskCompletionSource<int> signal;
    auto wrap = [](Task<int> inner) -> Task<int> { co_return 1 + co_await std::move(inner); };
    auto first = [](TaskCompletionSource<int> s) -> Task<int> { co_return co_await s; };
#ifdef __SANITIZE_ADDRESS__
    constexpr int kDepth = 2000; // sanitized builds turn the tail call of a transfer into a real call
#else
    constexpr int kDepth = 200000;
#endif
    Task<int> chain = first(signal);
    for (int i = 0; i < kDepth; ++i)
        chain = wrap(std::move(chain));
    signal.SetResult(0);
    EXPECT_EQ(chain.Result(), kDepth);
}

TEST(Task, CompletedFactoriesAndBlockOn)
{
    EXPECT_EQ(Tasks::BlockOn(Task<int>::FromResult(5)), 5);
    auto done = Task<>::Completed();
    EXPECT_TRUE(done.IsCompleted());
    auto failed = Task<int>::FromError(std::make_exception_ptr(std::logic_error("x")));
    EXPECT_THROW(Tasks::BlockOn(std::move(failed)), std::logic_error);
}

}
