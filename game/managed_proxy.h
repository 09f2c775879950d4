#pragma once

// Between the engine objects of the game components and their managed proxies, for the internal
// calls of the Game binding assembly. Main thread, inside an internal call.

#include "platform/engine/objects/object.h"
#include "platform/interp/fwd.h"

namespace Game {

// The engine object behind a proxy passed to an internal call; null for null or a destroyed one.
Engine::Object* EngineObjectOf(MonoObject* proxy);

template<typename T>
T* NativeOf(MonoObject* proxy)
{
    return dynamic_cast<T*>(EngineObjectOf(proxy));
}

// The calling domain's proxy of `object`; null for none.
MonoObject* ProxyOf(Engine::Object const* object);

}
