// Internal calls of the engine binding assemblies (Engine.dll, Velmor.Core.dll), forwarding to the
// C++ engine. Each is guarded: a C++ exception becomes the managed exception raised on return, never
// an unwind through managed frames.

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/script_component.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/engine/engine_exception_info.h"
#include "platform/interp/framework_log.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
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

using namespace EngineCalls;

Engine::NotificationValue ToNotification(MonoObject* object)
{
    Domain* domain = CallerDomain();
    if (!object || !domain)
        return {};
    Value value = Marshal::FromObject(*domain, object);
    if (auto b = value.AsBool())
        return *b;
    if (value.Kind() == ValueKind::Single || value.Kind() == ValueKind::Double)
        return *value.AsNumber<double>();
    if (value.IsNumber())
        return *value.AsNumber<int64_t>();
    if (std::string const* s = value.AsString())
        return *s;
    if (auto id = value.AsEngineObject())
        return Engine::Ref<Engine::Object>(Engine::Object::Find(*id));
    if (auto v = value.AsStruct<Engine::Vector2>())
        return *v;
    if (auto v = value.AsStruct<Engine::Vector3>())
        return *v;
    return {};
}

// Engine.Object

MonoBoolean ObjectIsAlive(int64_t packed)
{
    return Find(packed) != nullptr;
}

MonoString* ObjectGetName(int64_t packed)
{
    return Guarded([&]() -> MonoString* {
        Engine::Object* object = Require(packed);
        return object ? Internal::NewString(mono_domain_get(), object->name) : nullptr;
    });
}

void ObjectSetName(int64_t packed, MonoString* name)
{
    Guarded([&] {
        if (Engine::Object* object = Require(packed))
            object->name = Internal::ToUtf8(name);
    });
}

void ObjectDestroy(int64_t packed, float delaySeconds)
{
    Guarded([&] {
        if (Engine::Object* object = Find(packed))
            Engine::Object::Destroy(object, delaySeconds);
    });
}

void ObjectDestroyImmediate(int64_t packed)
{
    Guarded([&] {
        if (Engine::Object* object = Find(packed))
            Engine::Object::DestroyImmediate(object);
    });
}

void ObjectDontDestroyOnLoad(int64_t packed)
{
    Guarded([&] {
        if (Engine::Object* object = Find(packed))
            Engine::Object::DontDestroyOnLoad(object);
    });
}

// Engine.SceneObject

int64_t SceneObjectCreate(MonoString* name)
{
    return Guarded([&] { return int64_t(Engine::SceneObject::Create(Internal::ToUtf8(name))->GetId().Packed()); });
}

MonoObject* SceneObjectFind(MonoString* name)
{
    return Guarded([&] { return ProxyOf(Engine::SceneObject::Find(Internal::ToUtf8(name))); });
}

MonoBoolean SceneObjectActiveSelf(int64_t packed)
{
    return Guarded([&] {
        auto* object = Require<Engine::SceneObject>(packed);
        return MonoBoolean(object && object->activeSelf());
    });
}

MonoBoolean SceneObjectActiveInHierarchy(int64_t packed)
{
    return Guarded([&] {
        auto* object = Require<Engine::SceneObject>(packed);
        return MonoBoolean(object && object->activeInHierarchy());
    });
}

void SceneObjectSetActive(int64_t packed, MonoBoolean active)
{
    Guarded([&] {
        if (auto* object = Require<Engine::SceneObject>(packed))
            object->SetActive(active);
    });
}

MonoObject* SceneObjectTransform(int64_t packed)
{
    return Guarded([&]() -> MonoObject* {
        auto* object = Require<Engine::SceneObject>(packed);
        return object ? ProxyOf(object->transform()) : nullptr;
    });
}

MonoObject* SceneObjectAddComponent(int64_t packed, MonoString* typeName)
{
    return Guarded([&]() -> MonoObject* {
        auto* object = Require<Engine::SceneObject>(packed);
        return object ? ProxyOf(object->AddComponent(Internal::ToUtf8(typeName))) : nullptr;
    });
}

MonoObject* SceneObjectComponentByName(int64_t packed, MonoString* typeName)
{
    return Guarded([&]() -> MonoObject* {
        auto* object = Require<Engine::SceneObject>(packed);
        return object ? ProxyOf(object->GetComponent(Internal::ToUtf8(typeName))) : nullptr;
    });
}

MonoArray* SceneObjectAllComponents(int64_t packed)
{
    return Guarded([&]() -> MonoArray* {
        auto* object = Require<Engine::SceneObject>(packed);
        Domain* domain = CallerDomain();
        MonoClass* componentClass = Internal::Bridge().engineComponent;
        if (!object || !domain || !componentClass)
            return nullptr;
        auto components = object->GetAllComponents();
        MonoArray* array = mono_array_new(domain->Raw(), componentClass, components.size());
        for (size_t i = 0; i < components.size(); i++) {
            MonoObject* proxy = ProxyOf(components[i]);
            mono_array_setref(array, i, proxy);
        }
        return array;
    });
}

void SceneObjectSendMessage(int64_t packed, int32_t kind, MonoString* methodName, MonoObject* value, int32_t options)
{
    Guarded([&] {
        auto* object = Require<Engine::SceneObject>(packed);
        if (!object)
            return;
        Engine::NotificationArgs args;
        if (value)
            args.values.push_back(ToNotification(value));
        std::string name = Internal::ToUtf8(methodName);
        auto option = Engine::SendMessageOptions(options);
        if (kind == 1)
            object->SendMessageUpwards(name, args, option);
        else if (kind == 2)
            object->BroadcastMessage(name, args, option);
        else
            object->SendMessage(name, args, option);
    });
}

// Engine.Component, Behaviour, ScriptComponent

MonoObject* ComponentGameObject(int64_t packed)
{
    return Guarded([&]() -> MonoObject* {
        auto* component = Require<Engine::Component>(packed);
        return component ? ProxyOf(component->gameObject()) : nullptr;
    });
}

MonoBoolean BehaviourGetEnabled(int64_t packed)
{
    return Guarded([&] {
        auto* behaviour = Require<Engine::Behaviour>(packed);
        return MonoBoolean(behaviour && behaviour->enabled());
    });
}

void BehaviourSetEnabled(int64_t packed, MonoBoolean enabled)
{
    Guarded([&] {
        if (auto* behaviour = Require<Engine::Behaviour>(packed))
            behaviour->SetEnabled(enabled);
    });
}

MonoBoolean BehaviourActiveAndEnabled(int64_t packed)
{
    return Guarded([&] {
        auto* behaviour = Require<Engine::Behaviour>(packed);
        return MonoBoolean(behaviour && behaviour->isActiveAndEnabled());
    });
}

void ScriptInvoke(int64_t packed, MonoString* methodName, float delaySeconds, float repeatRate)
{
    Guarded([&] {
        if (auto* script = Require<Engine::ScriptComponent>(packed))
            script->InvokeRepeating(Internal::ToUtf8(methodName), delaySeconds, repeatRate);
    });
}

void ScriptCancelInvoke(int64_t packed, MonoString* methodName)
{
    Guarded([&] {
        auto* script = Require<Engine::ScriptComponent>(packed);
        if (!script)
            return;
        if (methodName)
            script->CancelInvoke(Internal::ToUtf8(methodName));
        else
            script->CancelInvoke();
    });
}

MonoBoolean ScriptIsInvoking(int64_t packed, MonoString* methodName)
{
    return Guarded([&] {
        auto* script = Require<Engine::ScriptComponent>(packed);
        if (!script)
            return MonoBoolean(false);
        return MonoBoolean(methodName ? script->IsInvoking(Internal::ToUtf8(methodName)) : script->IsInvoking());
    });
}

// Engine.Transform; the `which` numbers are Transform.cs's constants.

void TransformGetVector(int64_t packed, int32_t which, Engine::Vector3* out)
{
    Guarded([&] {
        auto* transform = Require<Engine::Transform>(packed);
        if (!transform)
            return;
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
            auto* rect = dynamic_cast<Engine::RectTransform*>(transform);
            *out = rect ? Engine::Vector3 { rect->anchoredPosition.x, rect->anchoredPosition.y, 0 } : Engine::Vector3 {};
            break;
        }
        default:
            *out = transform->lossyScale();
            break;
        }
    });
}

void TransformSetVector(int64_t packed, int32_t which, Engine::Vector3 const* value)
{
    Guarded([&] {
        auto* transform = Require<Engine::Transform>(packed);
        if (!transform)
            return;
        if (which == 0)
            transform->localPosition = *value;
        else if (which == 1)
            transform->localScale = *value;
        else if (which == 2)
            transform->SetPosition(*value);
        else if (auto* rect = dynamic_cast<Engine::RectTransform*>(transform); rect && which == 4)
            rect->anchoredPosition = { value->x, value->y };
    });
}

void TransformGetRotation(int64_t packed, int32_t which, Engine::Quaternion* out)
{
    Guarded([&] {
        if (auto* transform = Require<Engine::Transform>(packed))
            *out = which == 0 ? transform->localRotation : transform->rotation();
    });
}

void TransformSetRotation(int64_t packed, int32_t which, Engine::Quaternion const* value)
{
    Guarded([&] {
        auto* transform = Require<Engine::Transform>(packed);
        if (!transform)
            return;
        if (which == 0)
            transform->localRotation = *value;
        else
            transform->SetRotation(*value);
    });
}

MonoObject* TransformParent(int64_t packed)
{
    return Guarded([&]() -> MonoObject* {
        auto* transform = Require<Engine::Transform>(packed);
        return transform ? ProxyOf(transform->parent()) : nullptr;
    });
}

void TransformSetParent(int64_t packed, int64_t parent, MonoBoolean worldPositionStays)
{
    Guarded([&] {
        auto* transform = Require<Engine::Transform>(packed);
        if (!transform)
            return;
        Engine::Transform* newParent = parent ? Require<Engine::Transform>(parent) : nullptr;
        if (parent && !newParent)
            return;
        transform->SetParent(newParent, worldPositionStays ? Engine::Transform::WorldPositionStays::Yes : Engine::Transform::WorldPositionStays::No);
    });
}

int32_t TransformChildCount(int64_t packed)
{
    return Guarded([&] {
        auto* transform = Require<Engine::Transform>(packed);
        return transform ? int32_t(transform->childCount()) : 0;
    });
}

MonoObject* TransformChild(int64_t packed, int32_t index)
{
    return Guarded([&]() -> MonoObject* {
        auto* transform = Require<Engine::Transform>(packed);
        return transform ? ProxyOf(transform->GetChild(index)) : nullptr;
    });
}

MonoObject* TransformFind(int64_t packed, MonoString* path)
{
    return Guarded([&]() -> MonoObject* {
        auto* transform = Require<Engine::Transform>(packed);
        return transform ? ProxyOf(transform->Find(Internal::ToUtf8(path))) : nullptr;
    });
}

// Engine.Debug

void DebugWrite(int32_t level, MonoString* message, int64_t context)
{
    Guarded([&] {
        Engine::Debug::logger().Log(Engine::LogType(level), Internal::ToUtf8(message), context ? Find(context) : nullptr);
    });
}

void DebugWriteException(MonoObject* exception, int64_t context)
{
    Guarded([&] {
        if (!exception) {
            Engine::Debug::LogError("Null", context ? Find(context) : nullptr);
            return;
        }
        Engine::Debug::LogException(ToExceptionInfo(Internal::ErrorFromException(exception)), context ? Find(context) : nullptr);
    });
}

// Engine.Time; the `which` numbers are Time.cs's constants.

float TimeGet(int32_t which)
{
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
    Guarded([&] {
        if (which == 2)
            Engine::Time::SetFixedDeltaTime(value);
        else if (which == 5)
            Engine::Time::SetTimeScale(value);
        else if (which == 8)
            Engine::Time::SetMaximumDeltaTime(value);
    });
}

int64_t TimeFrameCount()
{
    return Engine::Time::frameCount();
}

// Velmor.Core.Log

void LogWrite(int32_t level, MonoString* message)
{
    Guarded([&] { FrameworkLog::Write(FrameworkLogLevel(level), Internal::ToUtf8(message)); });
}

void Add(char const* name, void const* function)
{
    mono_add_internal_call(name, function);
}

}

Engine::ExceptionInfo ToExceptionInfo(Error const& error)
{
    Engine::ExceptionInfo info;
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
    LogHandler() = std::move(handler);
}

void FrameworkLog::Write(FrameworkLogLevel level, std::string_view message)
{
    if (LogHandler())
        LogHandler()(level, message);
    else
        std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
}

namespace Internal {

void RegisterEngineCalls()
{
    Add("Engine.Object::IsAlive", reinterpret_cast<void const*>(&ObjectIsAlive));
    Add("Engine.Object::GetName", reinterpret_cast<void const*>(&ObjectGetName));
    Add("Engine.Object::SetName", reinterpret_cast<void const*>(&ObjectSetName));
    Add("Engine.Object::DestroyNative", reinterpret_cast<void const*>(&ObjectDestroy));
    Add("Engine.Object::DestroyImmediateNative", reinterpret_cast<void const*>(&ObjectDestroyImmediate));
    Add("Engine.Object::DontDestroyOnLoadNative", reinterpret_cast<void const*>(&ObjectDontDestroyOnLoad));

    Add("Engine.SceneObject::Create", reinterpret_cast<void const*>(&SceneObjectCreate));
    Add("Engine.SceneObject::FindNative", reinterpret_cast<void const*>(&SceneObjectFind));
    Add("Engine.SceneObject::GetActiveSelf", reinterpret_cast<void const*>(&SceneObjectActiveSelf));
    Add("Engine.SceneObject::GetActiveInHierarchy", reinterpret_cast<void const*>(&SceneObjectActiveInHierarchy));
    Add("Engine.SceneObject::SetActiveNative", reinterpret_cast<void const*>(&SceneObjectSetActive));
    Add("Engine.SceneObject::GetTransform", reinterpret_cast<void const*>(&SceneObjectTransform));
    Add("Engine.SceneObject::AddComponentNative", reinterpret_cast<void const*>(&SceneObjectAddComponent));
    Add("Engine.SceneObject::GetComponentByName", reinterpret_cast<void const*>(&SceneObjectComponentByName));
    Add("Engine.SceneObject::GetAllComponents", reinterpret_cast<void const*>(&SceneObjectAllComponents));
    Add("Engine.SceneObject::SendMessageNative", reinterpret_cast<void const*>(&SceneObjectSendMessage));

    Add("Engine.Component::GetGameObject", reinterpret_cast<void const*>(&ComponentGameObject));
    Add("Engine.Behaviour::GetEnabled", reinterpret_cast<void const*>(&BehaviourGetEnabled));
    Add("Engine.Behaviour::SetEnabled", reinterpret_cast<void const*>(&BehaviourSetEnabled));
    Add("Engine.Behaviour::GetActiveAndEnabled", reinterpret_cast<void const*>(&BehaviourActiveAndEnabled));
    Add("Engine.ScriptComponent::InvokeNative", reinterpret_cast<void const*>(&ScriptInvoke));
    Add("Engine.ScriptComponent::CancelInvokeNative", reinterpret_cast<void const*>(&ScriptCancelInvoke));
    Add("Engine.ScriptComponent::IsInvokingNative", reinterpret_cast<void const*>(&ScriptIsInvoking));

    Add("Engine.Transform::GetVector", reinterpret_cast<void const*>(&TransformGetVector));
    Add("Engine.Transform::SetVector", reinterpret_cast<void const*>(&TransformSetVector));
    Add("Engine.Transform::GetRotation", reinterpret_cast<void const*>(&TransformGetRotation));
    Add("Engine.Transform::SetRotationNative", reinterpret_cast<void const*>(&TransformSetRotation));
    Add("Engine.Transform::GetParent", reinterpret_cast<void const*>(&TransformParent));
    Add("Engine.Transform::SetParentNative", reinterpret_cast<void const*>(&TransformSetParent));
    Add("Engine.Transform::GetChildCount", reinterpret_cast<void const*>(&TransformChildCount));
    Add("Engine.Transform::GetChildNative", reinterpret_cast<void const*>(&TransformChild));
    Add("Engine.Transform::FindNative", reinterpret_cast<void const*>(&TransformFind));

    Add("Engine.Debug::Write", reinterpret_cast<void const*>(&DebugWrite));
    Add("Engine.Debug::WriteException", reinterpret_cast<void const*>(&DebugWriteException));

    Add("Engine.Time::Get", reinterpret_cast<void const*>(&TimeGet));
    Add("Engine.Time::Set", reinterpret_cast<void const*>(&TimeSet));
    Add("Engine.Time::GetFrameCount", reinterpret_cast<void const*>(&TimeFrameCount));

    Add("Velmor.Core.Log::Write", reinterpret_cast<void const*>(&LogWrite));
}

}

}
