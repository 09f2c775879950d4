#include "platform/render/sprite_animator.h"

#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Engine;

// Notes the animation events it receives.
struct EventRecorder : ScriptComponent {
    std::vector<std::string> seen;
    void OnNotification(std::string_view notification, NotificationArgs const& args) override
    {
        std::string text(notification);
        if (!args.empty())
            if (auto const* s = std::get_if<std::string>(&args.values[0]))
                text += "(" + *s + ")";
        seen.push_back(text);
    }
};

class SpriteAnimatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        for (int i = 0; i < 4; ++i)
            sprites.push_back(std::make_unique<Sprite>());
        object = SceneObject::Create("hero");
        renderer = object->AddComponent<SpriteRenderer>();
        recorder = object->AddComponent<EventRecorder>();
        animator = object->AddComponent<SpriteAnimator>();
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }

    // Four frames at 10 a second (0.4 s): an event on the last frame and one at the very end.
    SpriteAnimationClip Walk(bool loop)
    {
        SpriteAnimationClip clip;
        clip.name = "walk";
        clip.frameRate = 10;
        clip.loop = loop;
        for (auto& sprite : sprites)
            clip.frames.emplace_back(sprite.get());
        clip.events = { { 0.3f, "Step", std::string("last frame") }, { 0.4f, "Done", {} } };
        return clip;
    }

    int Shown() const
    {
        for (size_t i = 0; i < sprites.size(); ++i)
            if (renderer->sprite.Get() == sprites[i].get())
                return int(i);
        return -1;
    }

    std::vector<std::unique_ptr<Sprite>> sprites;
    SceneObject* object = nullptr;
    SpriteRenderer* renderer = nullptr;
    EventRecorder* recorder = nullptr;
    SpriteAnimator* animator = nullptr;
};

TEST_F(SpriteAnimatorTest, FramesAndEventsUpToTheLastFrameOnce)
{
    animator->clips = { Walk(false) };
    animator->Play("walk");
    std::vector<int> frames { Shown() };
    std::vector<std::string> events;
    for (int i = 0; i < 6; ++i) {
        animator->Advance(0.1f);
        frames.push_back(Shown());
        for (auto& e : recorder->seen)
            events.push_back(std::to_string(i) + ":" + e);
        recorder->seen.clear();
    }
    EXPECT_EQ(frames, (std::vector<int> { 0, 1, 2, 3, 3, 3, 3 }));
    EXPECT_EQ(events, (std::vector<std::string> { "2:Step(last frame)", "3:Done" }));
}

TEST_F(SpriteAnimatorTest, LoopingFiresEachRoundAndTriggersSwitchStates)
{
    auto idle = Walk(true);
    idle.name = "idle";
    idle.events = { { 0.0f, "IdleStart", {} } };
    animator->clips = { Walk(true), idle };
    animator->transitions = { { "walk", "stop", "idle" } };
    animator->Play("walk");
    // One long step wraps the loop: the end events, then the next round's start.
    animator->Advance(0.45f);
    EXPECT_EQ(recorder->seen, (std::vector<std::string> { "Step(last frame)", "Done" }));
    EXPECT_EQ(Shown(), 0);
    recorder->seen.clear();
    animator->SetTrigger("stop");
    Runtime::Step(0.02f); // Start, then the transition
    Runtime::Step(0.02f);
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_EQ(recorder->seen, (std::vector<std::string> { "IdleStart" }));
    // A trigger no transition takes from here stays set and does nothing.
    animator->SetTrigger("stop");
    Runtime::Step(0.02f);
    EXPECT_EQ(animator->currentState(), "idle");

    LogCapture log;
    EXPECT_FALSE(animator->Play("run"));
    EXPECT_EQ(log.Lines(LogType::Error), (std::vector<std::string> { "SpriteAnimator on 'hero': no state named \"run\"" }));
}

}
