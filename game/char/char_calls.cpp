/*
 * Binds the managed CharacterHelper to its native component through internal calls. The calls
 * resolve their proxy with Helper, whose error TRY passes back to the caller, so nothing on the
 * component runs for a proxy without a live native object. Objects go back to managed code through
 * ProxyOf.
 */
#include "game/char/char_calls.h"

#include "game/char/character_helper.h"
#include "game/managed_proxy.h"
#include "platform/interp/internal_calls.h"

#include <cmath>

namespace Game::Char {

namespace {

Interp::Result<CharacterHelper*> Helper(MonoObject* proxy)
{
    auto* helper = NativeOf<CharacterHelper>(proxy);
    if (!helper)
        return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
    return helper;
}

// `which` is 0 for the sprite renderer and 1 for the animator; every other number gives the audio
// source, with no range error. The casts give the three pointers one common type, which the
// conditional needs.
Interp::Result<MonoObject*> Part(MonoObject* proxy, int32_t which)
{
    auto* helper = TRY(Helper(proxy));
    Engine::Object* part = which == 0 ? static_cast<Engine::Object*>(helper->GetSpriteRenderer())
        : which == 1                  ? static_cast<Engine::Object*>(helper->GetAnimator())
                                      : static_cast<Engine::Object*>(helper->GetAudioSource());
    return ProxyOf(part);
}

Interp::Result<MonoObject*> ClipWithName(MonoObject* proxy, std::string key)
{
    return ProxyOf(TRY(Helper(proxy))->GetClipWithName(key));
}

Interp::Result<void> PlayNamed(MonoObject* proxy, std::string key)
{
    TRY(Helper(proxy))->Play(std::string_view(key));
    return {};
}

Interp::Result<void> PlayLater(MonoObject* proxy, float seconds)
{
    // NaN and infinities are refused before the proxy is even resolved; zero and negative delays
    // pass through to the wait.
    if (!std::isfinite(seconds))
        return Interp::Error::Managed("System.ArgumentOutOfRangeException", "the delay must be a finite number of seconds");
    TRY(Helper(proxy))->Play(seconds);
    return {};
}

Interp::Result<void> StopPlay(MonoObject* proxy)
{
    TRY(Helper(proxy))->StopPlay();
    return {};
}

}

void RegisterCharCalls()
{
    using Interp::InternalCalls;
    InternalCalls::Add<&Part>("Game.Char.CharacterHelper::GetPart");
    InternalCalls::Add<&ClipWithName>("Game.Char.CharacterHelper::GetClipWithNameNative");
    InternalCalls::Add<&PlayNamed>("Game.Char.CharacterHelper::PlayNamedNative");
    InternalCalls::Add<&PlayLater>("Game.Char.CharacterHelper::PlayLaterNative");
    InternalCalls::Add<&StopPlay>("Game.Char.CharacterHelper::StopPlayNative");
}

}
