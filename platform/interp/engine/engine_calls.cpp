// Internal calls of the engine binding assemblies (Engine.dll, Velmor.Core.dll), forwarding to the
// C++ engine. The table's guard makes a C++ exception the managed exception raised on return, never
// an unwind through managed frames.

#include "platform/engine/log/debug.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/objects/transform.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/engine/engine_exception_info.h"
#include "platform/interp/framework_log.h"
#include "platform/interp/marshal.h"
#include "platform/tasks/main_thread.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace Interp {

namespace {

// Shared by SetHandler, which assigns through the reference, and Write, which calls it. As a local
// static it is constructed on first use, so it does not depend on the order in which globals are
// initialized. An empty function means that no handler is set.
std::function<void(FrameworkLogLevel, std::string_view)>& LogHandler()
{
    static std::function<void(FrameworkLogLevel, std::string_view)> handler;
    return handler;
}

using namespace EngineCalls;

// An exception nobody caught on a thread of the scripts' own: Mono would end the process here. The
// exception goes to the engine's log with its stack, on the main thread, and only this thread ends.
[[noreturn]] void EndThreadOnUnhandledException(MonoObject* exception, void*)
{
    // Converted on the throwing thread into plain C++ data, so the task posted below carries no
    // managed reference.
    auto info = ToExceptionInfo(Internal::ErrorFromException(exception));
    if (Tasks::MainThread::IsMainThread()) {
        // Outside every guarded call: the runtime cannot go on.
        Engine::Debug::LogException(info);
        // _Exit runs no exit handlers or destructors and need not flush stdio buffers, so the log
        // lines just written could be lost without this flush.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    Tasks::MainThread::Post([info] { Engine::Debug::LogException(info); });
    mono_thread_exit();
    // Not reached when mono_thread_exit ends the thread; it keeps the promise of [[noreturn]]
    // should that call ever come back.
    std::abort();
}

// Turns a managed argument into the value type that engine messages carry, by trying one kind
// after another and returning on the first match. Null, or a call from outside a known domain,
// gives an empty value.
Engine::NotificationValue ToNotification(MonoObject* object)
{
    Domain* domain = CallerDomain();
    if (!object || !domain)
        return {};
    Value value = Marshal::FromObject(*domain, object);
    if (auto b = value.AsBool())
        return *b;
    // Single and double are taken before the integer branch, which reads an int64_t and has no
    // room for the fraction of 2.5. A single is widened to double.
    if (value.Kind() == ValueKind::Single || value.Kind() == ValueKind::Double)
        return *value.AsNumber<double>();
    if (value.IsNumber())
        return *value.AsNumber<int64_t>();
    if (std::string const* s = value.AsString())
        return *s;
    // Only the id decides this branch. If its object has been destroyed, Find gives null and the
    // message carries a null reference rather than the empty value.
    if (auto id = value.AsEngineObject())
        return Engine::Ref<Engine::Object>(Engine::Object::Find(*id));
    if (auto v = value.AsStruct<Engine::Vector2>())
        return *v;
    if (auto v = value.AsStruct<Engine::Vector3>())
        return *v;
    // Strings, numbers, engine objects and the two vector types are covered above; a value of
    // another kind reaches the receiver as an empty value, with no error.
    return {};
}

// Engine.Object

MonoBoolean ObjectIsAlive(int64_t packed)
{
    // Uses Find and not Require: a dead object is an ordinary answer here and must not raise an
    // exception.
    return Find(packed) != nullptr;
}

MonoString* ObjectGetName(int64_t packed)
{
    Engine::Object* object = Require(packed);
    return object ? Internal::NewString(mono_domain_get(), object->name) : nullptr;
}

void ObjectSetName(int64_t packed, MonoString* name)
{
    if (Engine::Object* object = Require(packed))
        object->name = Internal::ToUtf8(name);
}

void ObjectDestroy(int64_t packed, float delaySeconds)
{
    // Destroying an object that is already gone does nothing. The same holds for the two calls
    // below, which also use Find so that no missing-reference exception is raised.
    if (Engine::Object* object = Find(packed))
        Engine::Object::Destroy(object, delaySeconds);
}

void ObjectDestroyImmediate(int64_t packed)
{
    if (Engine::Object* object = Find(packed))
        Engine::Object::DestroyImmediateWhenIdle(object);
}

void ObjectDontDestroyOnLoad(int64_t packed)
{
    if (Engine::Object* object = Find(packed))
        Engine::Object::DontDestroyOnLoad(object);
}

// Engine.SceneObject

int64_t SceneObjectCreate(MonoString* name)
{
    // Hands back the packed id, unlike the find call below, which returns a proxy. The id is the
    // same number the other calls take as `packed`.
    return int64_t(Engine::SceneObject::Create(Internal::ToUtf8(name))->GetId().Packed());
}

MonoObject* SceneObjectFind(MonoString* name)
{
    // No match is not an error: ProxyOf turns a null object into a null proxy without raising
    // anything.
    return ProxyOf(Engine::SceneObject::Find(Internal::ToUtf8(name)));
}

MonoBoolean SceneObjectActiveSelf(int64_t packed)
{
    auto* object = Require<Engine::SceneObject>(packed);
    return MonoBoolean(object && object->activeSelf());
}

MonoBoolean SceneObjectActiveInHierarchy(int64_t packed)
{
    auto* object = Require<Engine::SceneObject>(packed);
    return MonoBoolean(object && object->activeInHierarchy());
}

void SceneObjectSetActive(int64_t packed, MonoBoolean active)
{
    if (auto* object = Require<Engine::SceneObject>(packed))
        object->SetActive(active);
}

MonoObject* SceneObjectTransform(int64_t packed)
{
    auto* object = Require<Engine::SceneObject>(packed);
    return object ? ProxyOf(object->transform()) : nullptr;
}

MonoObject* SceneObjectAddComponent(int64_t packed, MonoString* typeName)
{
    auto* object = Require<Engine::SceneObject>(packed);
    return object ? ProxyOf(object->AddComponent(Internal::ToUtf8(typeName))) : nullptr;
}

MonoObject* SceneObjectComponentByName(int64_t packed, MonoString* typeName)
{
    auto* object = Require<Engine::SceneObject>(packed);
    return object ? ProxyOf(object->GetComponent(Internal::ToUtf8(typeName))) : nullptr;
}

MonoArray* SceneObjectAllComponents(int64_t packed)
{
    auto* object = Require<Engine::SceneObject>(packed);
    Domain* domain = CallerDomain();
    MonoClass* componentClass = Internal::Bridge().engineComponent;
    // A missing object has already raised its exception in Require; a missing domain or component
    // class just gives null.
    if (!object || !domain || !componentClass)
        return nullptr;
    auto components = object->GetAllComponents();
    MonoArray* array = mono_array_new(domain->Raw(), componentClass, components.size());
    for (size_t i = 0; i < components.size(); i++) {
        MonoObject* proxy = ProxyOf(components[i]);
        // Stored through Mono's macro because a reference written into a managed array needs the
        // collector's write barrier. If ProxyOf fails, its slot stays null and the exception is
        // pending, while the loop goes on, so indexes still match the component list.
        mono_array_setref(array, i, proxy);
    }
    return array;
}

void SceneObjectSendMessage(int64_t packed, int32_t kind, MonoString* methodName, MonoObject* value, int32_t options)
{
    auto* object = Require<Engine::SceneObject>(packed);
    if (!object)
        return;
    Engine::NotificationArgs args;
    // A null argument sends the message with an empty argument list. A non-null one adds exactly
    // one entry, even when ToNotification has no matching type and yields an empty value.
    if (value)
        args.values.push_back(ToNotification(value));
    std::string name = Internal::ToUtf8(methodName);
    auto option = Engine::SendMessageOptions(options);
    // 1 sends upwards, 2 broadcasts, and any other number sends to this object alone.
    if (kind == 1)
        object->SendMessageUpwards(name, args, option);
    else if (kind == 2)
        object->BroadcastMessage(name, args, option);
    else
        object->SendMessage(name, args, option);
}

// Engine.Component, Behaviour, ScriptComponent

MonoObject* ComponentGameObject(int64_t packed)
{
    auto* component = Require<Engine::Component>(packed);
    return component ? ProxyOf(component->gameObject()) : nullptr;
}

MonoBoolean BehaviourGetEnabled(int64_t packed)
{
    auto* behaviour = Require<Engine::Behaviour>(packed);
    return MonoBoolean(behaviour && behaviour->enabled());
}

void BehaviourSetEnabled(int64_t packed, MonoBoolean enabled)
{
    if (auto* behaviour = Require<Engine::Behaviour>(packed))
        behaviour->SetEnabled(enabled);
}

MonoBoolean BehaviourActiveAndEnabled(int64_t packed)
{
    auto* behaviour = Require<Engine::Behaviour>(packed);
    return MonoBoolean(behaviour && behaviour->isActiveAndEnabled());
}

void ScriptInvoke(int64_t packed, MonoString* methodName, float delaySeconds, float repeatRate)
{
    if (auto* script = Require<Engine::ScriptComponent>(packed))
        script->InvokeRepeating(Internal::ToUtf8(methodName), delaySeconds, repeatRate);
}

void ScriptCancelInvoke(int64_t packed, MonoString* methodName)
{
    auto* script = Require<Engine::ScriptComponent>(packed);
    if (!script)
        return;
    // Null and empty names differ: null selects the overload without a name, while an empty string
    // is still passed on as a name. ScriptIsInvoking makes the same distinction.
    if (methodName)
        script->CancelInvoke(Internal::ToUtf8(methodName));
    else
        script->CancelInvoke();
}

MonoBoolean ScriptIsInvoking(int64_t packed, MonoString* methodName)
{
    auto* script = Require<Engine::ScriptComponent>(packed);
    if (!script)
        return MonoBoolean(false);
    return MonoBoolean(methodName ? script->IsInvoking(Internal::ToUtf8(methodName)) : script->IsInvoking());
}

// Engine.Transform; the `which` numbers are Transform.cs's constants.

void TransformGetVector(int64_t packed, int32_t which, Engine::Vector3* out)
{
    auto* transform = Require<Engine::Transform>(packed);
    // `out` is not written on this path; the caller's vector keeps what it held, and the pending
    // exception tells that the read failed.
    if (!transform)
        return;
    // 0 and 1 read the stored local values and 2 the world position. 4 is the anchored position,
    // and 3 has no case of its own: it reaches the default together with unknown numbers and reads
    // the lossy scale.
    switch (which) {
    case 0:
        *out = transform->localPosition;
        break;
    case 1:
        *out = transform->localScale;
        break;
    case 2:
        *out = transform->position();
        break;
    case 4: {
        // The anchored position has two components, so (10, 20) comes back as (10, 20, 0). A
        // transform that is not a RectTransform gives the zero vector instead of an error.
        auto* rect = dynamic_cast<Engine::RectTransform*>(transform);
        *out = rect ? Engine::Vector3 { rect->anchoredPosition.x, rect->anchoredPosition.y, 0 } : Engine::Vector3 {};
        break;
    }
    default:
        *out = transform->lossyScale();
        break;
    }
}

void TransformSetVector(int64_t packed, int32_t which, Engine::Vector3 const* value)
{
    auto* transform = Require<Engine::Transform>(packed);
    if (!transform)
        return;
    // Takes the same numbers as TransformGetVector, but 3 can only be read: it reaches the last
    // branch, fails the test for 4 and changes nothing. Setting 4 on a plain transform is ignored
    // likewise, and on a RectTransform the z of the value is dropped.
    if (which == 0)
        transform->localPosition = *value;
    else if (which == 1)
        transform->localScale = *value;
    else if (which == 2)
        transform->SetPosition(*value);
    else if (auto* rect = dynamic_cast<Engine::RectTransform*>(transform); rect && which == 4)
        rect->anchoredPosition = { value->x, value->y };
}

void TransformGetRotation(int64_t packed, int32_t which, Engine::Quaternion* out)
{
    // 0 is the local rotation and any other number the world rotation, the same split as in
    // TransformSetRotation. A missing transform leaves `out` unwritten.
    if (auto* transform = Require<Engine::Transform>(packed))
        *out = which == 0 ? transform->localRotation : transform->rotation();
}

void TransformSetRotation(int64_t packed, int32_t which, Engine::Quaternion const* value)
{
    auto* transform = Require<Engine::Transform>(packed);
    if (!transform)
        return;
    // The local rotation is stored directly, while the world rotation goes through the setter of
    // the transform.
    if (which == 0)
        transform->localRotation = *value;
    else
        transform->SetRotation(*value);
}

MonoObject* TransformParent(int64_t packed)
{
    auto* transform = Require<Engine::Transform>(packed);
    return transform ? ProxyOf(transform->parent()) : nullptr;
}

void TransformSetParent(int64_t packed, int64_t parent, MonoBoolean worldPositionStays)
{
    auto* transform = Require<Engine::Transform>(packed);
    if (!transform)
        return;
    // Parent 0 asks for no parent, and null is passed on. A nonzero handle that finds no transform
    // raises the exception and stops below, so a stale parent does not detach the child.
    Engine::Transform* newParent = parent ? Require<Engine::Transform>(parent) : nullptr;
    if (parent && !newParent)
        return;
    transform->SetParent(newParent, worldPositionStays ? Engine::Transform::WorldPositionStays::Yes : Engine::Transform::WorldPositionStays::No);
}

int32_t TransformChildCount(int64_t packed)
{
    auto* transform = Require<Engine::Transform>(packed);
    return transform ? int32_t(transform->childCount()) : 0;
}

MonoObject* TransformChild(int64_t packed, int32_t index)
{
    auto* transform = Require<Engine::Transform>(packed);
    return transform ? ProxyOf(transform->GetChild(index)) : nullptr;
}

MonoObject* TransformFind(int64_t packed, MonoString* path)
{
    auto* transform = Require<Engine::Transform>(packed);
    return transform ? ProxyOf(transform->Find(Internal::ToUtf8(path))) : nullptr;
}

// Engine.Debug

// Scripts log from threads of their own too; the engine's log is the main thread's, so their lines
// are handed over to it.
template<typename F>
void OnMainThread(F&& write)
{
    // On the main thread the line is written before this returns. From another thread the callable
    // may run after the caller has gone on, so it must own what it uses: capture by value, never
    // by reference.
    if (Tasks::MainThread::IsMainThread())
        write();
    else
        Tasks::MainThread::Post(std::forward<F>(write));
}

void DebugWrite(int32_t level, MonoString* message, int64_t context)
{
    // The text is copied to UTF-8 in the capture, on the calling thread, so no managed string
    // crosses over. The context travels as an id and is looked up only when the line is written,
    // since engine objects belong to the main thread. If the object is gone by then, the line is
    // logged with a null context.
    OnMainThread([level, text = Internal::ToUtf8(message), context] {
        Engine::Debug::logger().Log(Engine::LogType(level), text, context ? Find(context) : nullptr);
    });
}

void DebugWriteException(MonoObject* exception, int64_t context)
{
    // Logging a null exception is allowed and becomes an error line, so the conversion below only
    // sees a real exception.
    if (!exception) {
        OnMainThread([context] { Engine::Debug::LogError("Null", context ? Find(context) : nullptr); });
        return;
    }
    // As in DebugWrite, the managed object is turned into plain data before the hand-over and the
    // context is resolved after it.
    OnMainThread([info = ToExceptionInfo(Internal::ErrorFromException(exception)), context] {
        Engine::Debug::LogException(info, context ? Find(context) : nullptr);
    });
}

// Engine.Time; the `which` numbers are Time.cs's constants.

float TimeGet(int32_t which)
{
    // 8 is the number TimeSet uses for the maximum delta time. Here it has no case and is served
    // by the default, so an unknown number reads that value too.
    switch (which) {
    case 0:
        return Engine::Time::deltaTime();
    case 1:
        return Engine::Time::unscaledDeltaTime();
    case 2:
        return Engine::Time::fixedDeltaTime();
    case 3:
        return Engine::Time::time();
    case 4:
        return Engine::Time::unscaledTime();
    case 5:
        return Engine::Time::timeScale();
    case 6:
        return Engine::Time::realtimeSinceStartup();
    case 7:
        return Engine::Time::fixedTime();
    default:
        return Engine::Time::maximumDeltaTime();
    }
}

void TimeSet(int32_t which, float value)
{
    // Only 2, 5 and 8 can be set. The other numbers name values that can only be read, and setting
    // them is silently ignored.
    if (which == 2)
        Engine::Time::SetFixedDeltaTime(value);
    else if (which == 5)
        Engine::Time::SetTimeScale(value);
    else if (which == 8)
        Engine::Time::SetMaximumDeltaTime(value);
}

int64_t TimeFrameCount()
{
    return Engine::Time::frameCount();
}

// Velmor.Core.Log

void LogWrite(int32_t level, MonoString* message)
{
    OnMainThread([level, text = Internal::ToUtf8(message)] { FrameworkLog::Write(FrameworkLogLevel(level), text); });
}

}

// Copies the error and its inner errors by recursion, which ends at the error without an inner
// one. An error that wraps a second, which wraps a third, gives three nested infos. The result
// shares nothing with the managed exception, which is what lets the callers above pass it between
// threads.
Engine::ExceptionInfo ToExceptionInfo(Error const& error)
{
    Engine::ExceptionInfo info;
    // The log gets a type name even when the error carries none.
    info.typeName = error.typeName.empty() ? "System.Exception" : error.typeName;
    info.message = error.message;
    info.stackTrace = error.stackTrace;
    for (auto const& [key, value] : error.data)
        info.data.emplace(key, value);
    if (error.inner)
        info.innerException = std::make_shared<Engine::ExceptionInfo>(ToExceptionInfo(*error.inner));
    return info;
}

void FrameworkLog::SetHandler(std::function<void(FrameworkLogLevel, std::string_view)> handler)
{
    // Setting an empty function removes the handler, and Write goes back to stderr.
    LogHandler() = std::move(handler);
}

void FrameworkLog::Write(FrameworkLogLevel level, std::string_view message)
{
    // Runs on whichever thread calls it. Script lines arrive on the main thread because LogWrite
    // goes through OnMainThread; a direct native caller gets no such hand-over.
    if (LogHandler())
        LogHandler()(level, message);
    else
        std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
}

namespace Internal {

void RegisterEngineCalls()
{
    // Replaces Mono's default handling of unhandled exceptions, which would end the process.
    mono_install_unhandled_exception_hook(&EndThreadOnUnhandledException, nullptr);
    InternalCalls::Add<&ObjectIsAlive>("Engine.Object::IsAlive");
    InternalCalls::Add<&ObjectGetName>("Engine.Object::GetName");
    InternalCalls::Add<&ObjectSetName>("Engine.Object::SetName");
    InternalCalls::Add<&ObjectDestroy>("Engine.Object::DestroyNative");
    InternalCalls::Add<&ObjectDestroyImmediate>("Engine.Object::DestroyImmediateNative");
    InternalCalls::Add<&ObjectDontDestroyOnLoad>("Engine.Object::DontDestroyOnLoadNative");

    InternalCalls::Add<&SceneObjectCreate>("Engine.SceneObject::Create");
    InternalCalls::Add<&SceneObjectFind>("Engine.SceneObject::FindNative");
    InternalCalls::Add<&SceneObjectActiveSelf>("Engine.SceneObject::GetActiveSelf");
    InternalCalls::Add<&SceneObjectActiveInHierarchy>("Engine.SceneObject::GetActiveInHierarchy");
    InternalCalls::Add<&SceneObjectSetActive>("Engine.SceneObject::SetActiveNative");
    InternalCalls::Add<&SceneObjectTransform>("Engine.SceneObject::GetTransform");
    InternalCalls::Add<&SceneObjectAddComponent>("Engine.SceneObject::AddComponentNative");
    InternalCalls::Add<&SceneObjectComponentByName>("Engine.SceneObject::GetComponentByName");
    InternalCalls::Add<&SceneObjectAllComponents>("Engine.SceneObject::GetAllComponents");
    InternalCalls::Add<&SceneObjectSendMessage>("Engine.SceneObject::SendMessageNative");

    InternalCalls::Add<&ComponentGameObject>("Engine.Component::GetGameObject");
    InternalCalls::Add<&BehaviourGetEnabled>("Engine.Behaviour::GetEnabled");
    InternalCalls::Add<&BehaviourSetEnabled>("Engine.Behaviour::SetEnabled");
    InternalCalls::Add<&BehaviourActiveAndEnabled>("Engine.Behaviour::GetActiveAndEnabled");
    InternalCalls::Add<&ScriptInvoke>("Engine.ScriptComponent::InvokeNative");
    InternalCalls::Add<&ScriptCancelInvoke>("Engine.ScriptComponent::CancelInvokeNative");
    InternalCalls::Add<&ScriptIsInvoking>("Engine.ScriptComponent::IsInvokingNative");

    InternalCalls::Add<&TransformGetVector>("Engine.Transform::GetVector");
    InternalCalls::Add<&TransformSetVector>("Engine.Transform::SetVector");
    InternalCalls::Add<&TransformGetRotation>("Engine.Transform::GetRotation");
    InternalCalls::Add<&TransformSetRotation>("Engine.Transform::SetRotationNative");
    InternalCalls::Add<&TransformParent>("Engine.Transform::GetParent");
    InternalCalls::Add<&TransformSetParent>("Engine.Transform::SetParentNative");
    InternalCalls::Add<&TransformChildCount>("Engine.Transform::GetChildCount");
    InternalCalls::Add<&TransformChild>("Engine.Transform::GetChildNative");
    InternalCalls::Add<&TransformFind>("Engine.Transform::FindNative");

    // The three logging calls, here and at the end, are the ones added for any thread. They can
    // be, because they convert their arguments first and reach the log through OnMainThread. The
    // other calls touch engine state directly, so moving one to this form would need the same
    // hand-over.
    InternalCalls::AddAnyThread<&DebugWrite>("Engine.Debug::Write");
    InternalCalls::AddAnyThread<&DebugWriteException>("Engine.Debug::WriteException");

    InternalCalls::Add<&TimeGet>("Engine.Time::Get");
    InternalCalls::Add<&TimeSet>("Engine.Time::Set");
    InternalCalls::Add<&TimeFrameCount>("Engine.Time::GetFrameCount");

    InternalCalls::AddAnyThread<&LogWrite>("Velmor.Core.Log::Write");
}

}

}
