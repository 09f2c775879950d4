/*
 * Lets managed game code reach native scene components. A call on a component receives its managed
 * proxy, turns it into the native object with NativeOf, then reads a field or runs a method;
 * objects go back through ProxyOf. RegisterLogicCalls binds these functions to their managed
 * names.
 */
#include "game/logic/logic_calls.h"

#include "game/foot_in_main.h"
#include "game/logic/animation_event_distributor.h"
#include "game/logic/foot_sound.h"
#include "game/logic/raycast_2d_distributor.h"
#include "game/managed_proxy.h"
#include "game/map/map_edge.h"
#include "platform/interp/internal_calls.h"

namespace Game::Logic {

namespace {

// Shared failure for a proxy with no usable native object: null, destroyed, or of another
// component type, since NativeOf gives null for all three.
Interp::Error Missing()
{
    return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
}

MonoObject* FootSoundInstance()
{
    // With no instance set, ProxyOf turns null into a null proxy, so this is no error.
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
    // A null foot, or one that is no Transform, arrives as null, and the sound plays where it
    // stands.
    sound->PlayFootSound(NativeOf<Engine::Transform>(foot));
    return {};
}

Interp::Result<MonoObject*> MapEdgeCorner(MonoObject* proxy, int32_t which)
{
    auto* edge = NativeOf<Map::MapEdge>(proxy);
    if (!edge)
        return Missing();
    // 0 picks leftTop; any other value, such as 1 or -1, picks rightDown.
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

MonoObject* RaycastInstance()
{
    return ProxyOf(Raycast2DDistributor::Instance());
}

Interp::Result<MonoObject*> RaycastGetCamera(MonoObject* proxy)
{
    auto* distributor = NativeOf<Raycast2DDistributor>(proxy);
    if (!distributor)
        return Missing();
    return ProxyOf(distributor->currentCamera.Get());
}

Interp::Result<void> RaycastSetCamera(MonoObject* proxy, MonoObject* camera)
{
    auto* distributor = NativeOf<Raycast2DDistributor>(proxy);
    if (!distributor)
        return Missing();
    // A null or non-camera argument clears the camera; Update then ends a tap without raising
    // events.
    distributor->currentCamera = NativeOf<Engine::Camera>(camera);
    return {};
}

Interp::Result<void> RaycastGetPress(MonoObject* proxy, Engine::Vector3* downPos, uint8_t* isPressed)
{
    // The out parameters are written only after this check, so on an error the caller's values
    // stay as they were.
    auto* distributor = NativeOf<Raycast2DDistributor>(proxy);
    if (!distributor)
        return Missing();
    *downPos = distributor->downPos;
    *isPressed = distributor->isPressed ? 1 : 0;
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
    InternalCalls::Add<&RaycastInstance>("Game.Logic.Raycast2DDistributor::GetInstanceNative");
    InternalCalls::Add<&RaycastGetCamera>("Game.Logic.Raycast2DDistributor::GetCamera");
    InternalCalls::Add<&RaycastSetCamera>("Game.Logic.Raycast2DDistributor::SetCamera");
    InternalCalls::Add<&RaycastGetPress>("Game.Logic.Raycast2DDistributor::GetPress");
    InternalCalls::Add<&Excute>("Game.Logic.AnimationEventDistributor::ExcuteNative");
    InternalCalls::Add<&AnimationFinish>("Game.FootInMain::AnimationFinishNative");
}

}
