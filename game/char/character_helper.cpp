/*
 * Plays a character's named sounds through its audio source, at once or from a coroutine after a
 * delay; without a source, nothing sounds.
 */
#include "game/char/character_helper.h"

namespace Game::Char {

Engine::AudioClip* CharacterHelper::GetClipWithName(std::string_view key) const
{
    for (auto const& entry : audioClips)
        if (entry.Name == key)
            return entry.AudioClip.Get();
    return nullptr;
}

void CharacterHelper::Play(std::string_view key)
{
    auto* source = audioSource.Get();
    if (!source)
        return;
    source->SetClip(GetClipWithName(key));
    source->Play();
}

void CharacterHelper::Play(float r)
{
    StartCoroutine(PlayLater(r));
}

Engine::Routine CharacterHelper::PlayLater(float seconds)
{
    co_await Engine::WaitForSeconds { seconds };
    // Read again after the wait, since the source may have been destroyed or replaced meanwhile.
    if (auto* source = audioSource.Get())
        source->Play();
}

void CharacterHelper::StopPlay()
{
    if (auto* source = audioSource.Get()) {
        source->Stop();
        source->SetClip(nullptr);
    }
}

}
