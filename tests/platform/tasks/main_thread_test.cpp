#include "platform/core/process_state.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/delay.h"
#include "platform/tasks/main_thread.h"
#include "tests/support/manual_clock.h"
#include "platform/tasks/thread_pool.h"
#include "platform/tasks/unobserved_errors.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Tasks::MainThread;
using Tasks::Task;

struct MainThreadTest : testing::Test {
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
};

TEST_F(MainThreadTest, WorkPostedFromOtherThreadsRunsOnTheMainThreadAtTheNextDrain)
{
    std::atomic<int> ran { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                MainThread::Post([&] {
                    EXPECT_TRUE(MainThread::IsMainThread());
                    ++ran;
                });
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(MainThread::Drain(), 1000u);
    EXPECT_EQ(ran, 1000);
}

TEST_F(MainThreadTest, WorkPostedWhileDrainingWaitsForTheNextDrain)
{
    int depth = 0;
    MainThread::Post([&] {
        ++depth;
        MainThread::Post([&] { ++depth; });
    });
    MainThread::Drain();
    EXPECT_EQ(depth, 1);
    MainThread::Drain();
    EXPECT_EQ(depth, 2);
}

TEST_F(MainThreadTest, WorkAnotherThreadPostsWhileDrainingWaitsForTheNextDrain)
{
    // Items of different producers leave the queue in no fixed order between them; a drain must
    // still stop at what was posted before it began (an asynchronous completion must never run in
    // the drain that started its work).
    std::vector<std::string> ran;
    for (int round = 0; round < 20; ++round) {
        ran.clear();
        MainThread::Post([&] {
            ran.push_back("first");
            std::thread([&] { MainThread::Post([&] { ran.push_back("late"); }); }).join();
        });
        for (int i = 0; i < 4; ++i)
            MainThread::Post([&] { ran.push_back("early"); });
        EXPECT_EQ(MainThread::Drain(), 5u);
        ASSERT_EQ(ran, (std::vector<std::string> { "first", "early", "early", "early", "early" })) << "round " << round;
        EXPECT_EQ(MainThread::Drain(), 1u);
        EXPECT_EQ(ran.back(), "late");
    }
}

TEST_F(MainThreadTest, DelayResumesOnTheMainThreadAfterItsTime)
{
    TestSupport::ManualClock clock;
    auto body = []() -> Task<std::thread::id> {
        co_await Tasks::Delay(30);
        co_return std::this_thread::get_id();
    };
    auto task = body();
    EXPECT_FALSE(task.IsCompleted());
    MainThread::Drain();
    clock.Advance(29ms);
    MainThread::Drain();
    EXPECT_FALSE(task.IsCompleted()) << "not due yet";
    clock.Advance(1ms);
    MainThread::Drain();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(Tasks::BlockOn(std::move(task)), std::this_thread::get_id());
}

TEST_F(MainThreadTest, AWaitWithASetClockReturnsOnceATimerIsDue)
{
    TestSupport::ManualClock clock;
    bool fired = false;
    MainThread::AddTimer(clock.now() + 10min, [&] { fired = true; });
    clock.Advance(10min);
    MainThread::WaitForWork(10min);
    MainThread::Drain();
    EXPECT_TRUE(fired);
}

TEST_F(MainThreadTest, BackgroundWorkCompletesOnTheMainThread)
{
    auto worker = std::make_shared<std::thread::id>();
    auto task = Tasks::RunInBackground([worker] {
        *worker = std::this_thread::get_id();
        return std::vector<int>(1000, 3);
    });
    auto result = Tasks::BlockOn(std::move(task));
    EXPECT_EQ(result.size(), 1000u);
    EXPECT_NE(*worker, std::this_thread::get_id());

    auto failing = Tasks::RunInBackground([]() -> int { throw std::runtime_error("read failed"); });
    EXPECT_THROW(Tasks::BlockOn(std::move(failing)), std::runtime_error);
}

TEST_F(MainThreadTest, AnItemThatThrowsIsReportedAndTheItemsAfterItStillRun)
{
    std::vector<std::string> reported;
    Tasks::ScopedUnobservedHandler handler([&](std::exception_ptr error) { reported.push_back(Tasks::DescribeError(error)); });
    int ran = 0;
    MainThread::Post([] { throw std::runtime_error("posted work failed"); });
    MainThread::Post([&] { ++ran; });
    MainThread::AddTimer(Tasks::Clock::now(), [] { throw std::runtime_error("timer failed"); });
    MainThread::AddTimer(Tasks::Clock::now(), [&] { ++ran; });
    EXPECT_EQ(MainThread::Drain(), 4u);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(reported, (std::vector<std::string> { "posted work failed", "timer failed" }));
}

}
