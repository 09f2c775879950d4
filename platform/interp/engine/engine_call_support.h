#pragma once

// Shared pieces of the engine's internal calls (engine_*_calls.cpp): the guard that turns a C++
// exception into the managed exception raised on return, and the lookups of engine objects and their
// proxies for the calling domain. Main thread; internal to the bridge.

#include "platform/engine/objects/object.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/appdomain.h>

#include <exception>
#include <type_traits>

namespace Interp::EngineCalls {

// Runs `body`; a C++ exception becomes a pending managed System.Exception (`fallback` when it carries
// no text) and the call returns a default value, so nothing unwinds through managed frames.
template<typename F>
auto Guarded(F&& body, char const* fallback = "an engine call failed") -> decltype(body())
{
    using R = decltype(body());
    try {
        return body();
    } catch (std::exception const& e) {
        Internal::RaisePending(Error::Managed("System.Exception", e.what()));
    } catch (...) {
        Internal::RaisePending(Error::Managed("System.Exception", fallback));
    }
    if constexpr (!std::is_void_v<R>)
        return R {};
}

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
