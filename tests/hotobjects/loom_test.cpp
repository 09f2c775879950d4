/*
 * Queues work for the main thread from worker threads, from the test thread and from interpreted
 * code, then steps frames and checks what ran, in which order and in which frame. A queued item
 * runs inside StepFrame, so a test queues, steps, and then compares the record its lambdas wrote.
 * Delays count in game time, so the time scale and the number of frames decide what is due. The
 * last tests halt the queue in two ways: after Deactivate later work waits, after Stop it is
 * dropped.
 */
#include "hotobjects/loom.h"
#include "tests/support/manual_clock.h"

#include "tests/hotobjects/hot_fixture.h"

#include "hotobjects/life_cycle_mgr.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/lifecycle/time.h"

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

using namespace Velmor::Core;
using namespace HotTest;

namespace {

class LoomTest : public HotObjectsTest {
protected:
    void SetUp() override
    {
        HotObjectsTest::SetUp();
        Loom::Initialize();
    }
};

TEST_F(LoomTest, FourThreadsAtOnceWithDelaysAndTimeScaleZero)
{
    StepFrame();
    Engine::Time::SetTimeScale(0);
    constexpr int kThreads = 4, kPerThread = 400;
    // Runs on the main thread only, so the record needs no lock.
    std::vector<std::vector<int>> now(kThreads), later(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; i++) {
                if (i % 3 == 0)
                    Loom::QueueOnMainThread([&, t, i] { later[size_t(t)].push_back(i); }, 0.05f);
                else
                    Loom::QueueOnMainThread([&, t](Interp::Value const& p) { now[size_t(t)].push_back(*p.AsNumber<int>()); }, Interp::Value(int32_t(i)));
            }
        });
    }
    // The joins end before the next frame is stepped, so the queue is complete when it is drained
    // and the counts below are exact.
    for (auto& thread : threads)
        thread.join();
    // With the clock stopped only the undelayed work runs, however many frames pass.
    for (int frame = 0; frame < 5; frame++)
        StepFrame();
    for (int t = 0; t < kThreads; t++) {
        // Multiples of 3 below 400 number (400 + 2) / 3 = 134, the delayed share; the other 266
        // ran at once.
        EXPECT_EQ(now[size_t(t)].size(), size_t(kPerThread - (kPerThread + 2) / 3));
        // Sorted per thread only: how the four threads interleave is left open.
        EXPECT_TRUE(std::is_sorted(now[size_t(t)].begin(), now[size_t(t)].end()));
        EXPECT_TRUE(later[size_t(t)].empty());
    }
    Engine::Time::SetTimeScale(1);
    // Four frames of 0.0201 make 0.0804 of game time, enough to pass the 0.05 delay.
    for (int frame = 0; frame < 4; frame++)
        StepFrame();
    for (int t = 0; t < kThreads; t++) {
        EXPECT_EQ(later[size_t(t)].size(), size_t((kPerThread + 2) / 3));
        EXPECT_TRUE(std::is_sorted(later[size_t(t)].begin(), later[size_t(t)].end()));
    }
    EXPECT_EQ(Loom::QueuedCount(), 0u);
}

TEST_F(LoomTest, WorkRunsInTheOrderItWasQueuedAcrossThreads)
{
    // Three threads take turns (each queues once, then hands the turn on), so every item is queued
    // after the one before it returned.
    constexpr int kThreads = 3, kItems = 300;
    std::atomic<int> turn { 0 };
    std::vector<int> ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            // Thread t takes every third number from t on, so thread 1 queues 1, 4, 7 and so on.
            for (int i = t; i < kItems; i += kThreads) {
                while (turn.load() != i)
                    std::this_thread::yield();
                Loom::QueueOnMainThread([&ran, i] { ran.push_back(i); });
                // The turn passes on only after the queue call has returned; storing earlier would
                // let the next thread queue ahead of this item.
                turn.store(i + 1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    StepFrame();
    ASSERT_EQ(ran.size(), size_t(kItems));
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
}

TEST_F(LoomTest, InterpretedCodeQueuesWorkAndAddsTasks)
{
    StepFrame();
    auto id = FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "QueueWork");
    ASSERT_TRUE(id) << id.GetError().FullText();
    StepFrame();
    // The worker queued after the main thread's two items (it was joined), so its item runs third.
    EXPECT_EQ(TakeTrace(), "now;with 7;from worker;task");
    StepFrame();
    EXPECT_EQ(TakeTrace(), "task");
    // The value QueueWork returned identifies the task, which ran once in both frames so far and
    // must be silent after this.
    ASSERT_TRUE(FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "RemoveTask", std::vector<Interp::Value> { id.Value() }));
    StepFrame();
    EXPECT_EQ(TakeTrace(), "");
}

TEST_F(LoomTest, InterpretedCodeAwaitsTheDelayOnTheMainThread)
{
    TestSupport::ManualClock clock;
    ASSERT_TRUE(FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "AwaitDelay"));
    EXPECT_EQ(TakeTrace(), "before");
    // Moves the clock past the awaited delay without really sleeping; the continuation is looked
    // for after the next frame.
    clock.Advance(std::chrono::milliseconds(2));
    StepFrame();
    EXPECT_EQ(TakeTrace(), "after");
}

TEST_F(LoomTest, DelayIsMeasuredFromTheLastDrain)
{
    // Game time 0.0201 per frame: work queued with delay 0.05 after the first drain is due from the
    // first drain at 0.0201 + 0.05 or later, the fourth frame's.
    StepFrame();
    std::vector<int64_t> ranAt;
    Loom::QueueOnMainThread([&] { ranAt.push_back(Engine::Time::frameCount()); }, 0.05f);
    // The undelayed item records its frame number negated, so the two entries can be told apart as
    // well as ordered.
    Loom::QueueOnMainThread([&] { ranAt.push_back(-Engine::Time::frameCount()); });
    int64_t queuedAfter = Engine::Time::frameCount();
    for (int frame = 0; frame < 5; frame++)
        StepFrame();
    ASSERT_EQ(ranAt.size(), 2u);
    EXPECT_EQ(ranAt[0], -(queuedAfter + 1));
    // The first frame drained at 0.0201, so the item is due at 0.0701. The next frames reach
    // 0.0402, 0.0603 and 0.0804, and the third of them is the first late enough.
    EXPECT_EQ(ranAt[1], queuedAfter + 3);
}

TEST_F(LoomTest, FailingActionIsLoggedAndTheNextRuns)
{
    Engine::LogCapture log;
    int ran = 0;
    Loom::QueueOnMainThread([] { throw std::runtime_error("queued work failed"); });
    // Counts only if the exception before it stayed inside its own item and did not end the drain.
    Loom::QueueOnMainThread([&] { ran++; });
    StepFrame();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("queued work failed"));
}

TEST_F(LoomTest, DeactivatedWorkWaitsAndRunsInOrder)
{
    std::string order;
    Loom::Deactivate();
    Loom::QueueOnMainThread([&] { order += "a"; });
    Loom::QueueOnMainThread([&] { order += "b"; });
    StepFrame();
    StepFrame();
    EXPECT_EQ(order, "");
    Loom::Activate();
    StepFrame();
    EXPECT_EQ(order, "ab");
}

TEST_F(LoomTest, StopLeavesNoDrainKeepsTheQueueAndDropsLaterWorkWithOneWarning)
{
    std::string order;
    Loom::QueueOnMainThread([&] { order += "kept"; });
    Loom::Stop();
    LifeCycleMgr::Instance()->Reset();
    // Capturing starts after Stop and Reset, so the one warning counted below comes from the two
    // rejected items or the frame.
    Engine::LogCapture log;
    Loom::QueueOnMainThread([&] { order += "dropped"; });
    Loom::QueueOnMainThread([&] { order += "dropped"; });
    StepFrame();
    EXPECT_EQ(order, "");
    EXPECT_EQ(log.Lines(Engine::LogType::Warning).size(), 1u);
    Loom::Initialize();
    StepFrame();
    // Initialize brings the drain back for the item queued before Stop; the two queued after it
    // are gone for good.
    EXPECT_EQ(order, "kept");
}

}
