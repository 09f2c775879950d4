/*
 * Tests SpriteAnimator in three areas: which frame and events a clip gives over time, how root
 * motion moves the object, and how clips are read from and written to scene files. The first
 * fixture pairs the animator with a renderer and an event recorder, so its tests can compare the
 * shown sprite and the received events after a step. The second gives the animator a short moving
 * clip and checks positions. Time moves either through Advance, which drives the animator
 * directly, or through Runtime::Step, which runs the engine around it.
 */
#include "platform/render/sprite_animator.h"

#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_file.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/toolkit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using namespace Engine;

// Notes the animation events it receives.
struct EventRecorder : ScriptComponent {
    std::vector<std::string> seen;
    void OnNotification(std::string_view notification, NotificationArgs const& args) override
    {
        // An argument is added when the first value is a string, as in "Step(last frame)"; with no
        // values, or another type in first place, the bare name is kept.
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
        // The sprites have no content. The tests tell them apart by address.
        for (int i = 0; i < 4; ++i)
            sprites.push_back(std::make_unique<Sprite>());
        object = SceneObject::Create("hero");
        renderer = object->AddComponent<SpriteRenderer>();
        recorder = object->AddComponent<EventRecorder>();
        animator = object->AddComponent<SpriteAnimator>();
    }
    // Runs before the members are destroyed, so the sprites are still alive while the engine state
    // that refers to them is taken down.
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
        // With 0.1 s per frame, 0.3 is the moment the fourth frame begins and 0.4 is the length of
        // the clip.
        clip.events = { { 0.3f, "Step", std::string("last frame") }, { 0.4f, "Done", {} } };
        return clip;
    }

    // Returns the index of the sprite the renderer holds now, or -1 if it holds none of the four.
    int Shown() const
    {
        for (size_t i = 0; i < sprites.size(); ++i)
            if (renderer->sprite.Get() == sprites[i].get())
                return int(i);
        return -1;
    }

    // Owned by the fixture; clips and the renderer refer to these objects, so they must not be
    // replaced while a clip plays.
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
    // The first entry is read before any time has passed, which shows that Play puts up frame 0 at
    // once.
    std::vector<int> frames { Shown() };
    std::vector<std::string> events;
    for (int i = 0; i < 6; ++i) {
        animator->Advance(0.1f);
        frames.push_back(Shown());
        // Events are tagged with the number of the step that fired them, so "2:Step(last frame)"
        // belongs to the third step, when 0.3 s have passed.
        for (auto& e : recorder->seen)
            events.push_back(std::to_string(i) + ":" + e);
        // Without this, events of earlier steps would be counted again under later numbers.
        recorder->seen.clear();
    }
    // Seven entries for six steps. From 0.3 s on the last frame stays, since the clip does not
    // loop, and the steps after 0.4 s fire nothing more.
    EXPECT_EQ(frames, (std::vector<int> { 0, 1, 2, 3, 3, 3, 3 }));
    EXPECT_EQ(events, (std::vector<std::string> { "2:Step(last frame)", "3:Done" }));
}

TEST_F(SpriteAnimatorTest, LoopingFiresEachRoundAndTriggersSwitchStates)
{
    // Idle starts as a copy of the looping walk clip, so it has the same frames and 0.4 s length;
    // its name and events are replaced.
    auto idle = Walk(true);
    idle.name = "idle";
    idle.events = { { 0.0f, "IdleStart", {} } };
    animator->clips = { Walk(true), idle };
    // Read as from, trigger, to: "stop" leads from walk to idle and has no transition out of idle.
    animator->transitions = { { "walk", "stop", "idle" } };
    animator->Play("walk");
    // One long step wraps the loop: the end events, then the next round's start.
    animator->Advance(0.45f);
    // Both events lie inside the 0.45 s step and come out in time order. The remaining 0.05 s
    // falls in the first frame of the next round, hence sprite 0.
    EXPECT_EQ(recorder->seen, (std::vector<std::string> { "Step(last frame)", "Done" }));
    EXPECT_EQ(Shown(), 0);
    recorder->seen.clear();
    animator->SetTrigger("stop");
    Runtime::Step(0.02f); // Start, then the transition
    Runtime::Step(0.02f);
    EXPECT_EQ(animator->currentState(), "idle");
    // The event at time 0 fires on entering the state. The steps here total 0.04 s, far short of
    // the 0.4 s round, so it must appear once.
    EXPECT_EQ(recorder->seen, (std::vector<std::string> { "IdleStart" }));
    // A trigger no transition takes from here stays set and does nothing.
    animator->SetTrigger("stop");
    Runtime::Step(0.02f);
    EXPECT_EQ(animator->currentState(), "idle");

    LogCapture log;
    // An unknown state makes Play return false and log a single error that names the object and
    // the state.
    EXPECT_FALSE(animator->Play("run"));
    EXPECT_EQ(log.Lines(LogType::Error), (std::vector<std::string> { "SpriteAnimator on 'hero': no state named \"run\"" }));
}

}

namespace {

using namespace Engine;

// Moves the object itself on OnAnimatorMove by twice the animator's motion.
struct OwnMover : ScriptComponent {
    int calls = 0;
    // Declares the one notification this component takes; the handler below checks the name again.
    bool ReceivesNotification(std::string_view notification) const override { return notification == "OnAnimatorMove"; }
    void OnNotification(std::string_view notification, NotificationArgs const&) override
    {
        if (notification != "OnAnimatorMove")
            return;
        calls++;
        // The motion is read back from the animator, so deltaPosition must already hold this
        // step's value when the notification arrives.
        auto delta = gameObject()->GetComponent<SpriteAnimator>()->deltaPosition();
        auto at = transform()->position();
        transform()->SetPosition({ at.x + 2 * delta.x, at.y + 2 * delta.y, at.z });
    }
};

class RootMotionTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        sprite = std::make_unique<Sprite>();
        object = SceneObject::Create("runner");
        animator = object->AddComponent<SpriteAnimator>();
        // Two frames at 10 a second (0.2 s) moving one unit right and half a unit up a second.
        SpriteAnimationClip clip;
        clip.name = "dash";
        clip.frameRate = 10;
        clip.loop = false;
        // The same sprite twice: these tests look at positions, and the object has no
        // SpriteRenderer.
        clip.frames = { sprite.get(), sprite.get() };
        clip.rootMotion = { 1, 0.5f };
        animator->clips = { clip };
        animator->applyRootMotion = true;
        // This step may already move the object along the clip, so the position is put back to
        // zero afterwards. Tests call Play again to start the clip from its beginning.
        Runtime::Step(0.05f); // Start plays the first clip
        object->transform()->SetPosition({});
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }

    std::unique_ptr<Sprite> sprite;
    SceneObject* object = nullptr;
    SpriteAnimator* animator = nullptr;
};

TEST_F(RootMotionTest, TheAnimatorMovesTheObjectWhileTheClipPlaysAndStopsAtItsEnd)
{
    object->transform()->SetPosition({});
    animator->Play("dash");
    // 0.1 s at (1, 0.5) units a second gives a move of (0.1, 0.05).
    Runtime::Step(0.1f);
    EXPECT_NEAR(object->transform()->position().x, 0.1f, 1e-5f);
    EXPECT_NEAR(object->transform()->position().y, 0.05f, 1e-5f);
    // Asking again in the same frame moves nothing more.
    animator->ApplyBuiltinRootMotion();
    EXPECT_NEAR(object->transform()->position().x, 0.1f, 1e-5f);
    // 0.15 s asked, 0.1 s of clip left: only that moves.
    Runtime::Step(0.15f);
    EXPECT_NEAR(object->transform()->position().x, 0.2f, 1e-5f);
    // The clip has ended, so a further step adds nothing and the reported delta is exactly zero.
    Runtime::Step(0.1f);
    EXPECT_NEAR(object->transform()->position().x, 0.2f, 1e-5f);
    EXPECT_EQ(animator->deltaPosition(), Vector3 {});

    // The clip is played again from its start with root motion off; the object must stay at 0.2
    // although the clip is running.
    animator->applyRootMotion = false;
    animator->Play("dash");
    Runtime::Step(0.1f);
    EXPECT_NEAR(object->transform()->position().x, 0.2f, 1e-5f);
}

TEST_F(RootMotionTest, AReceiverOfOnAnimatorMoveMovesTheObjectInstead)
{
    auto* mover = object->AddComponent<OwnMover>();
    animator->Play("dash");
    Runtime::Step(0.1f);
    // One step must bring one notification. The clip's move of (0.1, 0.05) is doubled by the mover
    // to (0.2, 0.1), starting from the zero position left by SetUp.
    EXPECT_EQ(mover->calls, 1);
    EXPECT_NEAR(object->transform()->position().x, 0.2f, 1e-5f);
    EXPECT_NEAR(object->transform()->position().y, 0.1f, 1e-5f);
}

TEST(SpriteAnimatorFields, ClipsEventsAndTransitionsOpenFromASceneFileAndBadOnesAreNamed)
{
    // This test uses no fixture, so it resets the state and registers the component types itself;
    // the types must be known before a scene that names them is loaded.
    Velmor::ProcessState::ResetAll();
    RegisterRenderComponents();
    // The resolver hands out the addresses of these two locals, so they must outlive the scene
    // that refers to them.
    Sprite a, b;
    UI::Toolkit::SetSpriteResolver([&](std::string const& bundle, std::string const& path) -> Velmor::Result<Sprite*> {
        if (bundle == "hero.ab" && path == "a.png")
            return &a;
        if (bundle == "hero.ab" && path == "b.png")
            return &b;
        return Velmor::Error { "no such sprite" };
    });
    // Places the given JSON, unchanged, as the fields of the animator, which is the second
    // component after the renderer.
    auto sceneWith = [](std::string const& animator) {
        return R"({"objects": [{"id": 1, "name": "hero", "components": [{"id": 2, "type": "Engine.SpriteRenderer"},
            {"id": 3, "type": "Engine.SpriteAnimator", "fields": )"
            + animator + "}]}]}";
    };
    // Two frames at 8 a second last 0.25 s, so the events fall at the start of the second frame
    // and at the end of the clip. The idle clip gives just a name and frames, which shows that the
    // other fields may be left out.
    std::string const good = R"({"clips": [
        {"name": "walk", "frames": [{"bundle": "hero.ab", "asset": "a.png"}, {"bundle": "hero.ab", "asset": "b.png"}], "frameRate": 8,
         "loop": false, "events": [{"time": 0.125, "functionName": "Step", "argument": "left"}, {"time": 0.25, "functionName": "Done"}],
         "rootMotion": [2, 0]},
        {"name": "idle", "frames": [{"bundle": "hero.ab", "asset": "a.png"}]}],
        "transitions": [{"from": "walk", "trigger": "stop", "to": "idle"}], "speed": 2, "applyRootMotion": true})";
    auto loaded = SceneManager::LoadSceneFromText(sceneWith(good), "Hero.scene");
    ASSERT_TRUE(loaded) << loaded.GetError().message;
    auto* animator = SceneObject::Find("hero")->GetComponent<SpriteAnimator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->clips.size(), 2u);
    auto const& walk = animator->clips[0];
    EXPECT_EQ(walk.frames.size(), 2u);
    // Comparing with the address of b shows that the second frame went through the resolver and
    // that the frame order was kept.
    EXPECT_EQ(walk.frames[1].Get(), &b);
    EXPECT_FALSE(walk.loop);
    EXPECT_EQ(walk.frameRate, 8);
    ASSERT_EQ(walk.events.size(), 2u);
    EXPECT_EQ(std::get<std::string>(walk.events[0].argument), "left");
    // An event without an argument holds std::monostate, not an empty string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(walk.events[1].argument));
    EXPECT_EQ(walk.rootMotion, (Vector2 { 2, 0 }));
    EXPECT_EQ(animator->transitions.size(), 1u);
    EXPECT_EQ(animator->speed, 2);
    EXPECT_TRUE(animator->applyRootMotion);
    // Written back, the frames keep their package names.
    auto written = nlohmann::json::parse(SceneFile::Write(SceneManager::GetActiveScene()));
    // Component index 1 is the animator, since the renderer comes first in the scene, and frame 1
    // is the one resolved to b.
    EXPECT_EQ(written["objects"][0]["components"][1]["fields"]["clips"][0]["frames"][1], (nlohmann::json { { "bundle", "hero.ab" }, { "asset", "b.png" } }));

    // Holds an animator's fields with one mistake and the part of the error message that must name
    // it; the positions in the field path count from 0.
    struct Bad {
        char const* fields;
        char const* named;
    } const bad[] = {
        { R"({"clips": [{"name": "walk", "frameRate": 0}]})", R"(field "clips[0].frameRate": must be a positive number)" },
        { R"({"clips": [{"name": "walk", "events": [{"time": -1, "functionName": "Step"}]}]})", R"(field "clips[0].events[0].time": must be a number of seconds, 0 or more)" },
        { R"({"clips": [{"name": "walk", "events": [{"time": 0, "functionName": "Step", "argument": {"x": 1}}]}]})", R"(field "clips[0].events[0].argument": must be a string)" },
        { R"({"clips": [{"name": "walk", "fps": 12}]})", R"(field "clips[0].fps": no such field)" },
    };
    for (auto const& c : bad) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        auto failed = SceneManager::LoadSceneFromText(sceneWith(c.fields), "Bad.scene");
        // A malformed field makes the whole load fail, unlike the missing sprite further down.
        ASSERT_FALSE(failed);
        EXPECT_NE(failed.GetError().message.find(c.named), std::string::npos) << failed.GetError().message;
    }

    // A frame the packages lack is named and left out of the drawing; the scene opens.
    LogCapture log;
    ASSERT_TRUE(SceneManager::LoadSceneFromText(sceneWith(R"({"clips": [{"name": "walk", "frames": [{"bundle": "hero.ab", "asset": "a.png"}, {"bundle": "hero.ab", "asset": "c.png"}]}]})"), "Missing.scene"));
    // The frame number counts from 0, so c.png is frame 1, and the resolver's own error text is
    // included in the line. The exact list also shows that the frame with a.png is not complained
    // about.
    EXPECT_EQ(log.Lines(LogType::Error),
        (std::vector<std::string> { R"(Engine.SpriteAnimator: clip "walk" frame 1: sprite "c.png" of bundle "hero.ab" not found: no such sprite; the frame is not drawn)" }));
    UI::Toolkit::Reset();
    Velmor::ProcessState::ResetAll();
}

}
