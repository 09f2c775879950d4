#pragma once

#include "platform/audio/audio_source.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/lifecycle/routine.h"
#include "platform/engine/objects/script_component.h"
#include "platform/render/sprite_animator.h"
#include "platform/render/sprite_renderer.h"

#include <string>
#include <vector>

namespace Game::Char {

// A character's renderer, audio source and named sounds. Main thread.
class CharacterHelper final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Char.CharacterHelper"; }

    struct AudioMsg {
        std::string Name;
        Engine::Ref<Engine::AudioClip> AudioClip;
    };

    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::SpriteAnimator> animator;
    std::vector<AudioMsg> audioClips;
    Engine::Ref<Audio::AudioSource> audioSource;

    Engine::SpriteRenderer* GetSpriteRenderer() const { return spriteRenderer.Get(); }
    Engine::SpriteAnimator* GetAnimator() const { return animator.Get(); }
    Audio::AudioSource* GetAudioSource() const { return audioSource.Get(); }
    // The clip of the first entry named exactly `key`, or null.
    Engine::AudioClip* GetClipWithName(std::string_view key) const;
    // The source's clip becomes the named one (null when there is none), then it plays.
    void Play(std::string_view key);
    // After `r` seconds of game time, plays whatever clip the source holds then.
    void Play(float r);
    void StopPlay();

private:
    Engine::Routine PlayLater(float seconds);
};

}
