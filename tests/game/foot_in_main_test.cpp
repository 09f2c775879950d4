/*
 * Checks that finishing an animation raises FootInMain's event while the object is still active,
 * and only then hides it. The fixture builds the object and a three-frame clip; one test moves the
 * animator on by hand up to the clip's event, the other calls AnimationFinish directly.
 */
#include "game/foot_in_main.h"

#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/render/sprite_animator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Game::FootInMain;

class FootInMainTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        object = Engine::SceneObject::Create("dust");
        object->AddComponent<Engine::SpriteRenderer>();
        finish = object->AddComponent<FootInMain>();
        animator = object->AddComponent<Engine::SpriteAnimator>();
        // Three frames at 10 a second, the finish called on the last one.
        Engine::SpriteAnimationClip clip;
        clip.name = "puff";
        clip.frameRate = 10;
        clip.loop = false;
        for (int i = 0; i < 3; ++i) {
            sprites.push_back(std::make_unique<Engine::Sprite>());
            clip.frames.emplace_back(sprites.back().get());
        }
        // The frames start at 0, 0.1 and 0.2 s, so the event sits at the start of the third.
        clip.events = { { 0.2f, "AnimationFinish", {} } };
        animator->clips = { clip };
        animator->Play("puff");
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }

    // Owned through pointers so that each sprite keeps its address while the vector grows; the
    // clip's frames refer to those addresses.
    std::vector<std::unique_ptr<Engine::Sprite>> sprites;
    Engine::SceneObject* object = nullptr;
    FootInMain* finish = nullptr;
    Engine::SpriteAnimator* animator = nullptr;
};

TEST_F(FootInMainTest, TheLastFrameRaisesTheEventThenHidesTheObject)
{
    std::vector<bool> activeWhenRaised;
    finish->AnimationFinishEvent.AddListener([&] { activeWhenRaised.push_back(object->activeSelf()); });
    // 0.15 s stops short of the event at 0.2 s; the next 0.1 s reaches 0.25 s and passes it.
    animator->Advance(0.15f);
    EXPECT_TRUE(activeWhenRaised.empty());
    EXPECT_TRUE(object->activeSelf());
    animator->Advance(0.1f);
    EXPECT_EQ(activeWhenRaised, std::vector<bool> { true });
    EXPECT_FALSE(object->activeSelf());
}

TEST_F(FootInMainTest, AListenerThatDestroysTheObjectEndsIt)
{
    // The object and its FootInMain are gone when the raise returns, so AnimationFinish must not
    // touch either of them afterwards to hide the object.
    finish->AnimationFinishEvent.AddListener([&] { Engine::Object::DestroyImmediate(object); });
    finish->AnimationFinish();
    EXPECT_EQ(Engine::SceneObject::Find("dust"), nullptr);
}

}
