#include "platform/engine/lifecycle/tween.h"

#include "platform/core/process_state.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/objects/transform.h"

#include <gtest/gtest.h>

namespace {

using Engine::Ease;
using Engine::Tween;
using Engine::Vector2;

class TweenTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        rect = Engine::SceneObject::Create("box", nullptr, Engine::TransformKind::Rect)->rectTransform();
        rect->sizeDelta = { 0, 100 };
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }

    Engine::RectTransform* rect = nullptr;
};

// The size after each of four 0.25 s frames of a 1 s tween from (0, 100) to (100, 0).
TEST_F(TweenTest, LinearAndEasedFollowTheFrameTime)
{
    struct Row {
        Ease ease;
        float widths[4];
    };
    Row const rows[] = {
        { Ease::Linear, { 25, 50, 75, 100 } },
        { Ease::InQuad, { 6.25f, 25, 56.25f, 100 } },
        { Ease::OutQuad, { 43.75f, 75, 93.75f, 100 } },
        { Ease::InOutQuad, { 12.5f, 50, 87.5f, 100 } },
        { Ease::OutCubic, { 57.8125f, 87.5f, 98.4375f, 100 } },
    };
    for (auto const& row : rows) {
        rect->sizeDelta = { 0, 100 };
        Tween::SizeDelta(*rect, { 100, 0 }, 1, row.ease);
        for (int frame = 0; frame < 4; ++frame) {
            Engine::Runtime::Step(0.25f);
            EXPECT_NEAR(rect->sizeDelta.x, row.widths[frame], 1e-3) << int(row.ease) << " frame " << frame;
            EXPECT_NEAR(rect->sizeDelta.y, 100 - row.widths[frame], 1e-3) << int(row.ease) << " frame " << frame;
        }
        EXPECT_FALSE(Tween::IsTweening(*rect));
    }
}

// Scaled time drives it: a time scale of 0 holds it, a frame past the end lands exactly on the
// target, a zero duration sets it at once.
TEST_F(TweenTest, ScaledTimeAndEnds)
{
    Engine::Time::SetTimeScale(0);
    Tween::SizeDelta(*rect, { 100, 0 }, 0.1f, Ease::Linear);
    Engine::Runtime::Step(0.05f);
    EXPECT_EQ(rect->sizeDelta, (Vector2 { 0, 100 }));
    Engine::Time::SetTimeScale(1);
    Engine::Runtime::Step(0.3f);
    EXPECT_EQ(rect->sizeDelta, (Vector2 { 100, 0 }));

    Tween::SizeDelta(*rect, { 7, 7 }, 0);
    EXPECT_EQ(rect->sizeDelta, (Vector2 { 7, 7 }));
    EXPECT_FALSE(Tween::IsTweening(*rect));
}

// A later tween on the same rectangle replaces the running one; Kill stops it where it is.
TEST_F(TweenTest, LaterTweenWinsAndKillStops)
{
    Tween::SizeDelta(*rect, { 100, 100 }, 0.1f, Ease::Linear);
    Tween::SizeDelta(*rect, { 20, 20 }, 0.1f, Ease::Linear);
    Engine::Runtime::Step(0.2f);
    EXPECT_EQ(rect->sizeDelta, (Vector2 { 20, 20 }));

    Tween::SizeDelta(*rect, { 120, 120 }, 1, Ease::Linear);
    Engine::Runtime::Step(0.25f);
    Engine::Runtime::Step(0.25f);
    EXPECT_TRUE(Tween::Kill(*rect));
    EXPECT_FALSE(Tween::Kill(*rect));
    Engine::Runtime::Step(0.25f);
    EXPECT_EQ(rect->sizeDelta, (Vector2 { 70, 70 }));
}

// The rectangle destroyed mid-way ends its tween; a tween of another rectangle goes on.
TEST_F(TweenTest, DestroyedRectangleEndsItsTween)
{
    auto* other = Engine::SceneObject::Create("other", nullptr, Engine::TransformKind::Rect)->rectTransform();
    other->sizeDelta = { 0, 0 };
    Tween::SizeDelta(*rect, { 100, 100 }, 1, Ease::Linear);
    Tween::SizeDelta(*other, { 100, 100 }, 1, Ease::Linear);
    Engine::Runtime::Step(0.25f);
    Engine::Runtime::Step(0.25f);
    Engine::Object::DestroyImmediate(rect->gameObject());
    Engine::Runtime::Step(0.25f);
    Engine::Runtime::Step(0.25f);
    EXPECT_EQ(other->sizeDelta, (Vector2 { 100, 100 }));
    EXPECT_FALSE(Tween::IsTweening(*other));
}

}
