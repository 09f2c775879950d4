#include "game/logic/logic_calls.h"

#include "game/foot_in_main.h"
#include "game/logic/animation_event_distributor.h"
#include "game/logic/foot_sound.h"
#include "game/managed_proxy.h"
#include "game/map/map_edge.h"
#include "platform/interp/internal_calls.h"

namespace Game::Logic {

namespace {

Interp::Error Missing()
{
    return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
}

MonoObject* FootSoundInstance()
{
    return ProxyOf(FootSound::Instance());
}

Interp::Result<MonoObject*> FootSoundAudioSource(MonoObject* proxy)
{
    auto* sound = NativeOf<FootSound>(proxy);
    if (!sound)
        return Missing();
    return ProxyOf(sound->audioSource.Get());
}

Interp::Result<void> FootSoundPlay(MonoObject* proxy, MonoObject* foot)
{
    auto* sound = NativeOf<FootSound>(proxy);
    if (!sound)
        return Missing();
    sound->PlayFootSound(NativeOf<Engine::Transform>(foot));
    return {};
}

Interp::Result<MonoObject*> MapEdgeCorner(MonoObject* proxy, int32_t which)
{
    auto* edge = NativeOf<Map::MapEdge>(proxy);
    if (!edge)
        return Missing();
    return ProxyOf(which == 0 ? edge->leftTop.Get() : edge->rightDown.Get());
}

Interp::Result<void> Excute(MonoObject* proxy)
{
    auto* distributor = NativeOf<AnimationEventDistributor>(proxy);
    if (!distributor)
        return Missing();
    distributor->Excute();
    return {};
}

Interp::Result<void> AnimationFinish(MonoObject* proxy)
{
    auto* finish = NativeOf<FootInMain>(proxy);
    if (!finish)
        return Missing();
    finish->AnimationFinish();
    return {};
}

}

void RegisterLogicCalls()
{
    using Interp::InternalCalls;
    InternalCalls::Add<&FootSoundInstance>("Game.Logic.FootSound::GetInstanceNative");
    InternalCalls::Add<&FootSoundAudioSource>("Game.Logic.FootSound::GetAudioSourceNative");
    InternalCalls::Add<&FootSoundPlay>("Game.Logic.FootSound::PlayNative");
    InternalCalls::Add<&MapEdgeCorner>("Game.Map.MapEdge::GetCorner");
    InternalCalls::Add<&Excute>("Game.Logic.AnimationEventDistributor::ExcuteNative");
    InternalCalls::Add<&AnimationFinish>("Game.FootInMain::AnimationFinishNative");
}

}
