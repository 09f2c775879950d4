#pragma once

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"

#include <cstdint>

namespace Audio {

// Plays an audio clip, mixed with every other playing source on SDL's audio thread. Without an
// audio device the sound goes to SDL's dummy driver: playing is never an error. The clip's samples
// are shared with the mixer when playing starts, so the clip may be unloaded meanwhile. Main thread.
class AudioSource final : public Engine::Behaviour {
public:
    std::string_view TypeName() const override { return "Engine.AudioSource"; }

    ~AudioSource() override;

    Engine::AudioClip* clip() const { return _clip.Get(); }
    // A new clip stops what is playing.
    void SetClip(Engine::AudioClip* clip);
    // 0 to 1; applies at once to the sound playing.
    float volume() const { return _volume; }
    void SetVolume(float volume);
    bool loop() const { return _loop; }
    void SetLoop(bool loop);

    // Plays the clip from its start (again, when it is playing); nothing without a clip or while
    // disabled or on an inactive object.
    void Play();
    void Stop();
    // Whether the mixer is still playing this source's sound.
    bool isPlaying() const;

private:
    Engine::Ref<Engine::AudioClip> _clip;
    float _volume = 1;
    bool _loop = false;
    uint64_t _voice = 0; // the mixer's voice, 0 for none
};

// Registers "Engine.AudioSource" (volume, loop) with the component registry. Once at start-up.
void RegisterAudioComponents();

}
