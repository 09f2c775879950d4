/*
 * Moves its object to a foot's position, then plays the audio source. Awake puts the object in a
 * static reference that Instance reads, so the last one to awake wins, until ResetStatics clears
 * it.
 */
#include "game/logic/foot_sound.h"

#include "platform/core/process_state.h"

namespace Game::Logic {

namespace {

Engine::Ref<FootSound>& InstanceRef()
{
    static Engine::Ref<FootSound> instance;
    return instance;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Game::Logic::FootSound", Velmor::ProcessState::Stage::Facades, [] { FootSound::ResetStatics(); });

}

FootSound* FootSound::Instance()
{
    return InstanceRef().Get();
}

void FootSound::ResetStatics()
{
    InstanceRef() = nullptr;
}

void FootSound::Awake()
{
    InstanceRef() = this;
}

void FootSound::PlayFootSound(Engine::Transform* obj)
{
    if (obj)
        transform()->SetPosition(obj->position());
    if (auto* source = audioSource.Get())
        source->Play();
}

}
