#include "content/runtime/time_await_helper.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/time_mgr.h"
#include "content/runtime/timer_await.h"
#include "platform/core/process_state.h"
#include "platform/tasks/block_on.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tolva::AssetComponent;
using Tolva::TimeAwaitHelper;

class TimeAwaitHelperTest : public testing::Test {
protected:
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }
};

// Frames after which each wait completes (counting from 1).
TEST_F(TimeAwaitHelperTest, CompletesOnTheFirstFrameThatReachesItsTime)
{
    struct Case {
        float time;
        float frame;
        int completesAt;
    };
    std::vector<Case> cases = {
        { 0.5f, 0.2f, 3 },
        { 0.4f, 0.2f, 2 },
        { 0.f, 1.f, 1 },
        { -3.f, 0.01f, 1 },
        { 1.f, 0.25f, 4 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " s in frames of " << c.frame);
        auto wait = TimeAwaitHelper::AwaitTime(c.time);
        int frames = 0;
        while (!wait.IsCompleted() && frames < 20) {
            AssetComponent::Update(c.frame);
            ++frames;
        }
        EXPECT_EQ(frames, c.completesAt);
        EXPECT_TRUE(AssetComponent::TimerAwaitQueue().empty());
    }
}

TEST_F(TimeAwaitHelperTest, CompletedWaitsAreReusedAndLateWaitsStartNextFrame)
{
    std::vector<std::string> log;
    std::shared_ptr<Tolva::TimerAwait> first;
    auto chain = [&]() -> Tasks::Task<> {
        co_await TimeAwaitHelper::AwaitTime(0.1f);
        log.push_back("first");
        // Started inside the step: advanced from the next frame on, even with a time of 0.
        co_await TimeAwaitHelper::AwaitTime(0.f);
        log.push_back("second");
    };
    auto task = chain();
    first = AssetComponent::TimerAwaitQueue().front();
    AssetComponent::Update(0.2f);
    EXPECT_EQ(log, (std::vector<std::string> { "first" }));
    EXPECT_EQ(AssetComponent::TimerAwaitQueue().size(), 1u);
    // The completed wait went back to the idle queue after its waiter ran.
    EXPECT_EQ(TimeAwaitHelper::IdleCount(), 1u);
    AssetComponent::Update(0.2f);
    EXPECT_EQ(log, (std::vector<std::string> { "first", "second" }));
    EXPECT_TRUE(task.IsCompleted());

    EXPECT_EQ(TimeAwaitHelper::IdleCount(), 2u);
    // The oldest idle wait serves the next AwaitTime.
    auto reuse = TimeAwaitHelper::AwaitTime(1.f);
    EXPECT_EQ(AssetComponent::TimerAwaitQueue().front(), first);
    EXPECT_EQ(TimeAwaitHelper::IdleCount(), 1u);
    EXPECT_FLOAT_EQ(first->remainingTime, 1.f);
    AssetComponent::Update(1.f);
    EXPECT_TRUE(reuse.IsCompleted());
}

TEST_F(TimeAwaitHelperTest, PoolCycleRunsEveryFiveSecondsAndDropsTheExcess)
{
    std::vector<float> hook;
    auto connection = AssetComponent::DownLoadAction().Subscribe([&](float dt) { hook.push_back(dt); });
    AssetComponent::Update(2.f);
    AssetComponent::Update(2.f);
    EXPECT_FLOAT_EQ(AssetComponent::UnLoadTimer(), 4.f);
    AssetComponent::Update(2.f);
    EXPECT_EQ(AssetComponent::UnLoadTimer(), 0.f); // restarts from 0, not 1
    EXPECT_EQ(hook, (std::vector<float> { 2.f, 2.f, 2.f }));
}

TEST(TimeMgr, DelayContinuesOnTheMainThread)
{
    bool ran = false;
    auto wait = [&]() -> Tasks::Task<> {
        co_await Velmor::Core::TimeMgr::Delay(1);
        ran = Tasks::MainThread::IsMainThread();
    };
    Tasks::BlockOn(wait());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Velmor::Core::TimeMgr::Delay(0).IsCompleted());
}

}
