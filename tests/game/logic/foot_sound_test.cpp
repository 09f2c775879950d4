/*
 * Plays a footstep with and without its two optional parts, the foot and the audio source. SDL's
 * dummy audio driver takes the place of a sound device.
 */
#include "game/logic/foot_sound.h"

#include "platform/audio/audio_mixer.h"
#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/objects/scene_object.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Game::Logic::FootSound;

// The sound goes where the foot is, then plays; without a foot it plays where it stands, and
// without a source it only moves.
TEST(FootSoundTest, MovesToTheFootThenPlays)
{
    Velmor::ProcessState::ResetAll();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto* object = Engine::SceneObject::Create("steps");
    auto* sound = object->AddComponent<FootSound>();
    auto* foot = Engine::SceneObject::Create("foot", Engine::SceneObject::Create("hero")->transform())->transform();
    // The foot's world position is the parent's plus its own offset: 3 + 0.5 and 1 - 0.5 give the
    // 3.5, 0.5 expected below.
    foot->parent()->SetPosition({ 3, 1, 0 });
    foot->localPosition = { 0.5f, -0.5f, 0 };

    // No source is set yet, so this call can only move the object.
    sound->PlayFootSound(foot);
    EXPECT_EQ(object->transform()->position(), (Engine::Vector3 { 3.5f, 0.5f, 0 }));

    Engine::AudioClip step;
    step.channels = 1;
    step.frequency = 22050;
    // 22050 samples at 22050 Hz last one second, long enough to be still playing when checked.
    step.samples = 22050;
    step.data.assign(22050, 1000);
    auto* source = object->AddComponent<Audio::AudioSource>();
    source->SetClip(&step);
    sound->audioSource = source;
    sound->PlayFootSound(nullptr);
    EXPECT_EQ(object->transform()->position(), (Engine::Vector3 { 3.5f, 0.5f, 0 }));
    EXPECT_TRUE(source->isPlaying());

    Velmor::ProcessState::ResetAll();
    Audio::AudioMixer::Shutdown();
    ::unsetenv("SDL_AUDIODRIVER");
}

}
