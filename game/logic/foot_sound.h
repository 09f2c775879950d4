#pragma once

#include "platform/audio/audio_source.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/objects/transform.h"

namespace Game::Logic {

// A footstep sound placed where the foot is: PlayFootSound moves this object to the given
// transform's position, then plays. The newest one is Instance. Main thread.
class FootSound final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Logic.FootSound"; }

    static FootSound* Instance();

    Engine::Ref<Audio::AudioSource> audioSource;

    // Without a transform the sound plays where this object stands.
    void PlayFootSound(Engine::Transform* obj);

    static void ResetStatics();
    void Awake() override;
};

}
