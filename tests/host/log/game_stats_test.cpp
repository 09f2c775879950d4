#include "host/log/game_stats.h"

#include "platform/core/process_state.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"

#include <gtest/gtest.h>

using namespace Velmor::Core;

TEST(GameStats, CountsFixedStepsPerWindow)
{
    Velmor::ProcessState::ResetAll();
    Engine::Time::SetFixedDeltaTime(0.02f);
    GameStats::Initialize();
    GameStats::Initialize();
    EXPECT_EQ(Engine::Object::FindObjectsOfType<GameStats>().size(), 1u);
    ASSERT_NE(Engine::SceneObject::Find("GameStats"), nullptr);
    Engine::Runtime::Step(0.0f); // starts the component

    // Over four seconds of 0.02 s frames, one fixed step each. The rate counts up with every step and
    // falls back to the step count of the window (about 50) when a one-second window closes; in the
    // first window both counters are equal, so the first fall is at the second close.
    std::vector<float> rates;
    for (int i = 0; i < 220; ++i) {
        Engine::Runtime::Step(0.02f);
        rates.push_back(GameStats::FPS());
        ASSERT_EQ(GameStats::TotalFrames(), i + 1);
    }
    std::vector<size_t> closes;
    for (size_t i = 1; i < rates.size(); ++i) {
        if (rates[i] < rates[i - 1]) {
            closes.push_back(i);
            EXPECT_NEAR(rates[i], 50.0f, 1.0f) << "step " << i;
        } else {
            EXPECT_EQ(rates[i], rates[i - 1] + 1) << "step " << i;
        }
    }
    ASSERT_GE(closes.size(), 2u);
    EXPECT_NEAR(float(closes[1] - closes[0]), 50.0f, 1.0f);
    EXPECT_GT(rates[closes[1] - 1], 95.0f); // just before a close: about twice the window
    Velmor::ProcessState::ResetAll();
}
