#pragma once

#include "platform/engine/objects/object.h"
#include "platform/interp/instance.h"
#include "platform/interp/value.h"

#include <functional>
#include <string>
#include <utility>

namespace Velmor::Core {

// Host callback types that are not the generic action and function shapes. A managed delegate
// becomes one of them through its delegate converter (Interp::Domain::ConvertDelegate): the
// interpreter first makes the generic callable of the same parameters, which the converter wraps.
// The tag keeps callback types of one signature apart.
template<typename Tag, typename Signature>
struct HostCallback {
    std::function<Signature> invoke;

    template<typename... Args>
    auto operator()(Args&&... args) const
    {
        return invoke(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return bool(invoke); }
};

namespace CallbackTags {
struct StringPredicate;
struct ParameterizedThreadStart;
struct WebSocketMessage;
struct EngineEvent;
struct WaitCallback;
struct UnhandledException;
struct EnginePredicate;
struct InstancePredicate;
struct JsonCallback;
struct ThreadStart;
struct IteratorPredicate;
struct ComponentAdaptorPredicate;
struct TimerElapsed;
struct PairPredicate;
struct UnobservedTaskException;
struct SceneObjectPredicate;
}

// "Parameters -> result" of each target, in the interpreter's value types: object is an Interp::Value,
// engine objects are their handles, other managed objects (event data, interpreted instances, key/value
// pairs, JSON values) Interp::Instance.
using StringPredicate = HostCallback<CallbackTags::StringPredicate, bool(std::string)>;
using ParameterizedThreadStart = HostCallback<CallbackTags::ParameterizedThreadStart, void(Interp::Value)>;
using WebSocketMessageHandler = HostCallback<CallbackTags::WebSocketMessage, void(Interp::Value, Interp::Instance)>;
// The engine's UI event callbacks (button clicks, value changes).
template<typename... Args>
using EngineEventCallback = HostCallback<CallbackTags::EngineEvent, void(Args...)>;
using WaitCallback = HostCallback<CallbackTags::WaitCallback, void(Interp::Value)>;
using UnhandledExceptionHandler = HostCallback<CallbackTags::UnhandledException, void(Interp::Value, Interp::Instance)>;
using EngineObjectPredicate = HostCallback<CallbackTags::EnginePredicate, bool(Engine::ObjectId)>;
using InstancePredicate = HostCallback<CallbackTags::InstancePredicate, bool(Interp::Instance)>;
using JsonValueCallback = HostCallback<CallbackTags::JsonCallback, void(Interp::Instance)>;
using ThreadStart = HostCallback<CallbackTags::ThreadStart, void()>;
using IteratorAdaptorPredicate = HostCallback<CallbackTags::IteratorPredicate, bool(Interp::Instance)>;
using ComponentAdaptorPredicate = HostCallback<CallbackTags::ComponentAdaptorPredicate, bool(Engine::ObjectId)>;
using TimerElapsedHandler = HostCallback<CallbackTags::TimerElapsed, void(Interp::Value, Interp::Instance)>;
using KeyValuePredicate = HostCallback<CallbackTags::PairPredicate, bool(Interp::Instance)>;
using UnobservedTaskExceptionHandler = HostCallback<CallbackTags::UnobservedTaskException, void(Interp::Value, Interp::Instance)>;
using SceneObjectPredicate = HostCallback<CallbackTags::SceneObjectPredicate, bool(Engine::ObjectId)>;

}
