// Internal calls of the engine binding assemblies (Engine.dll, Velmor.Core.dll), forwarding to the
// C++ engine. None may let a C++ exception unwind into managed frames.

#include "platform/engine/object.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/framework_log.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <exception>

namespace Interp {

namespace {

std::function<void(FrameworkLogLevel, std::string_view)>& LogHandler()
{
    static std::function<void(FrameworkLogLevel, std::string_view)> handler;
    return handler;
}

// Calls `body` and turns a C++ exception into a pending managed one: the internal call returns
// `fallback` normally and the exception is raised on the managed side. `fallback` has to convert
// to the type `body` returns.
template<typename F>
auto Guarded(F&& body, decltype(body()) fallback) -> decltype(body())
{
    try {
        return body();
    } catch (std::exception const& e) {
        Internal::RaisePending(Error::Managed("System.Exception", e.what()));
    } catch (...) {
        Internal::RaisePending(Error::Managed("System.Exception", "an engine call failed"));
    }
    return fallback;
}

MonoBoolean ObjectIsAlive(int64_t packed)
{
    return Engine::Object::Find(Engine::ObjectId::FromPacked(uint64_t(packed))) != nullptr;
}

// Gives null for an object that no longer exists, rather than an exception.
MonoString* ObjectGetName(int64_t packed)
{
    return Guarded([&]() -> MonoString* {
        Engine::Object* object = Engine::Object::Find(Engine::ObjectId::FromPacked(uint64_t(packed)));
        return object ? Internal::NewString(mono_domain_get(), object->name) : nullptr;
    },
        nullptr);
}

void ObjectSetName(int64_t packed, MonoString* name)
{
    // Guarded needs a value to return, so a body without a result returns a 0 that is dropped.
    Guarded([&]() {
        // Naming an object that has gone does nothing.
        if (Engine::Object* object = Engine::Object::Find(Engine::ObjectId::FromPacked(uint64_t(packed))))
            object->name = Internal::ToUtf8(name);
        return 0;
    },
        0);
}

void LogWrite(int32_t level, MonoString* message)
{
    Guarded([&]() {
        FrameworkLog::Write(FrameworkLogLevel(level), Internal::ToUtf8(message));
        return 0;
    },
        0);
}

}

// An empty function brings back the output to stderr.
void FrameworkLog::SetHandler(std::function<void(FrameworkLogLevel, std::string_view)> handler)
{
    LogHandler() = std::move(handler);
}

// An exception from the handler passes through here; for managed callers, the Guarded in LogWrite
// catches it.
void FrameworkLog::Write(FrameworkLogLevel level, std::string_view message)
{
    // The view need not end in a zero, hence the explicit length in the stderr format.
    if (LogHandler())
        LogHandler()(level, message);
    else
        std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
}

namespace Internal {

// The casts drop the C++ signatures, so the compiler cannot tell when one no longer matches its
// managed declaration.
void RegisterEngineCalls()
{
    mono_add_internal_call("Engine.Object::IsAlive", reinterpret_cast<void const*>(&ObjectIsAlive));
    mono_add_internal_call("Engine.Object::GetName", reinterpret_cast<void const*>(&ObjectGetName));
    mono_add_internal_call("Engine.Object::SetName", reinterpret_cast<void const*>(&ObjectSetName));
    mono_add_internal_call("Velmor.Core.Log::Write", reinterpret_cast<void const*>(&LogWrite));
}

}

}
