#pragma once

// Shared pieces of the engine's internal calls (engine_*_calls.cpp): the lookups of engine objects and
// their proxies for the calling domain. The table's guard (internal_calls.h) turns a C++ exception into
// the managed exception raised on return. Main thread; internal to the bridge.

#include "platform/engine/objects/object.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/appdomain.h>

#include <cmath>
#include <string>

namespace Interp::EngineCalls {

template<typename T = Engine::Object>
T* Find(int64_t packed)
{
    return dynamic_cast<T*>(Engine::Object::Find(Engine::ObjectId::FromPacked(uint64_t(packed))));
}

// A missing object reaching native code (the managed side checks first; this is the last guard).
template<typename T = Engine::Object>
T* Require(int64_t packed)
{
    T* object = Find<T>(packed);
    if (!object)
        Internal::RaisePending(Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists"));
    return object;
}

// The live object of the handle, or the managed missing-reference error naming its kind.
template<typename T>
Result<T*> Live(int64_t id, std::string_view kind)
{
    if (T* object = Find<T>(id))
        return object;
    return Error::Managed("Engine.MissingReferenceException", "the " + std::string(kind) + " no longer exists");
}

inline Result<void> Finite(float value, std::string_view name)
{
    if (!std::isfinite(value))
        return Error::Managed("System.ArgumentException", std::string(name) + " must be a finite number");
    return {};
}

inline Result<void> Finite(Engine::Vector2 value, std::string_view name)
{
    TRY(Finite(value.x, name));
    return Finite(value.y, name);
}

template<typename E>
Result<E> EnumValue(int32_t value, int32_t last, std::string_view name)
{
    if (value < 0 || value > last)
        return Error::Managed("System.ArgumentOutOfRangeException", std::string(name) + " " + std::to_string(value) + " is not one of its values");
    return E(value);
}

// The managed name of the UI component class a native object is or derives from ("Engine.UI.Button"
// for a class derived from Button); empty for anything else (ui_calls.cpp).
std::string_view UIBaseTypeName(Engine::Object const& object);

inline Domain* CallerDomain()
{
    return Domain::FromRaw(mono_domain_get());
}

// The managed proxy of an engine object for the calling domain; null for none.
inline MonoObject* ProxyOf(Engine::Object* object)
{
    Domain* domain = CallerDomain();
    if (!object || !domain)
        return nullptr;
    auto proxy = Marshal::Proxy(*domain, object->GetId());
    if (!proxy) {
        Internal::RaisePending(proxy.GetError());
        return nullptr;
    }
    return proxy.Value();
}

}

namespace Interp::Internal {

// Each adds its classes' calls to the one table (engine_binding.cpp calls them all).
void RegisterEngineCalls();
void RegisterRoutineCalls();
void RegisterQueryCalls();
void RegisterPhysicsCalls();
void RegisterAudioCalls();
void RegisterRenderCalls();
void RegisterApplicationCalls();
// With those of the UI events and the event system (ui_event_calls.cpp).
void RegisterUICalls();
void RegisterUIEventCalls();
void RegisterTweenCalls();
// Before a domain unloads: removes its managed listeners from the native events they were attached
// to, and stops the routines its code started.
void DetachDomainListeners(Domain& domain);
void StopDomainRoutines(Domain& domain);
// Engine.Input (input_calls.cpp).
void RegisterInputCalls();
// TextAsset and the template object (asset_calls.cpp).
void RegisterAssetCalls();
// Engine.PlayerPrefs (player_prefs_calls.cpp).
void RegisterPlayerPrefsCalls();

}
