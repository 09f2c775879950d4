/*
 * Checks that sounds start and stop when a component is asked by name, after a delay, or through
 * an animation event. Both tests build a scene object by hand and move game time on with
 * Engine::Runtime::Step. SDL's dummy audio driver is chosen before any audio component exists, so
 * no sound device is needed. The process state is reset at both ends, and the mixer is shut down
 * before the variable is removed.
 */
#include "game/char/character_helper.h"
#include "game/logic/animation_event_distributor.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/render/sprite_animator.h"

#include "platform/audio/audio_mixer.h"
#include "platform/core/process_state.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Game::Char::CharacterHelper;

// Named sounds: a known name plays its clip, an unknown one clears the clip and plays nothing, a
// delayed play waits for game time, and StopPlay clears the clip.
TEST(CharacterHelperTest, PlaysNamedClipsAndNothingForUnknownNames)
{
    Velmor::ProcessState::ResetAll();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto* object = Engine::SceneObject::Create("hero");
    auto* helper = object->AddComponent<CharacterHelper>();
    auto* source = object->AddComponent<Audio::AudioSource>();
    helper->audioSource = source;
    Engine::AudioClip step;
    step.channels = 1;
    step.frequency = 22050;
    step.samples = 22050;
    step.data.assign(22050, 1000);
    // The entry holds the address of the local clip, which therefore has to outlive each use
    // through helper. The name is matched by exact case, so "Step" finds nothing.
    helper->audioClips = { { "step", &step } };

    EXPECT_EQ(helper->GetClipWithName("step"), &step);
    EXPECT_EQ(helper->GetClipWithName("Step"), nullptr);
    helper->Play(std::string_view("step"));
    EXPECT_TRUE(source->isPlaying());
    helper->Play(std::string_view("jump"));
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FALSE(source->isPlaying());

    // The unknown name above cleared the clip, and the delayed Play takes no name, so the source
    // needs its clip back first.
    source->SetClip(&step);
    helper->Play(0.05f);
    EXPECT_FALSE(source->isPlaying());
    // Four steps make 0.08 s, and the 0.05 s delay runs out during the third, at 0.06 s.
    for (int i = 0; i < 4; ++i)
        Engine::Runtime::Step(0.02f);
    EXPECT_TRUE(source->isPlaying());
    helper->StopPlay();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip(), nullptr);

    Velmor::ProcessState::ResetAll();
    Audio::AudioMixer::Shutdown();
    ::unsetenv("SDL_AUDIODRIVER");
}

}

namespace {

// A sprite animation's event at its last frame reaches the relay, whose listener plays a sound.
TEST(AnimationEventDistributorTest, AnimationEventPlaysASoundThroughTheRelay)
{
    Velmor::ProcessState::ResetAll();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto* object = Engine::SceneObject::Create("coin");
    auto* relay = object->AddComponent<Game::Logic::AnimationEventDistributor>();
    relay->Excute(); // no listeners, nothing configured: nothing happens
    auto* source = object->AddComponent<Audio::AudioSource>();
    Engine::AudioClip ding;
    ding.channels = 1;
    ding.frequency = 22050;
    ding.samples = 22050;
    ding.data.assign(22050, 2000);
    source->SetClip(&ding);
    std::vector<std::string> order;
    relay->animEvent.AddListener([&] {
        order.push_back("anim");
        source->Play();
    });
    auto* animator = object->AddComponent<Engine::SpriteAnimator>();
    Engine::Sprite a, b;
    Engine::SpriteAnimationClip spin;
    spin.name = "spin";
    spin.frameRate = 10;
    spin.loop = false;
    spin.frames = { Engine::Ref<Engine::Sprite>(&a), Engine::Ref<Engine::Sprite>(&b) };
    // At 10 frames a second the second frame starts at 0.1 s, which is the event's time. The event
    // carries the name of the relay's method, which must match its spelling exactly.
    spin.events = { { 0.1f, "Excute", {} } };
    animator->clips = { spin };
    Engine::Runtime::Step(0.02f);
    EXPECT_FALSE(source->isPlaying());
    // With the step above this makes 0.12 s, past the event at 0.1 s. The clip does not loop, so
    // "anim" is recorded once.
    for (int i = 0; i < 5; ++i)
        Engine::Runtime::Step(0.02f);
    EXPECT_EQ(order, std::vector<std::string> { "anim" });
    EXPECT_TRUE(source->isPlaying());
    Velmor::ProcessState::ResetAll();
    Audio::AudioMixer::Shutdown();
    ::unsetenv("SDL_AUDIODRIVER");
}

}
