#include "boot/registration/redirections.h"

#include "hotobjects/hot_carrier.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/notification_args.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "host/log/managed_error.h"

#include <array>

namespace Velmor::Core::Redirections {

namespace {

enum class Direction { Self, Upwards, Broadcast };

Engine::NotificationValue ToNotificationValue(Interp::Value const& value)
{
    if (auto b = value.AsBool())
        return *b;
    if (value.Kind() == Interp::ValueKind::Single || value.Kind() == Interp::ValueKind::Double)
        return *value.AsNumber<double>();
    if (value.IsNumber())
        return *value.AsNumber<int64_t>();
    if (auto const* s = value.AsString())
        return *s;
    if (auto id = value.AsEngineObject())
        return Engine::Ref<Engine::Object>(Engine::Object::Find(*id));
    return {};
}

Engine::NotificationArgs ToNotification(Interp::Value const* value)
{
    Engine::NotificationArgs args;
    if (value && !value->IsNone())
        args.values.push_back(ToNotificationValue(*value));
    return args;
}

void LogException(Interp::Error const& error)
{
    Engine::Debug::LogException(Velmor::Core::ToExceptionInfo(error));
}

// The arguments after the receiver: name, then a value and/or a send-option by overload.
Interp::RedirectionHandler Handler(Direction direction, bool hasValue, bool hasOption)
{
    return [=](Interp::RedirectionCall& call) -> Interp::Result<Interp::Value> {
        if (call.arguments.size() < 2)
            return Interp::Value();
        Engine::SceneObject* object = SceneObjectOf(call.domain, call.arguments[0]);
        if (!object)
            return Interp::Value();
        std::string name = call.arguments[1].AsString() ? *call.arguments[1].AsString() : std::string();
        Interp::Value const* value = hasValue && call.arguments.size() > 2 ? &call.arguments[2] : nullptr;
        // The option comes last; it acts only on the engine's own delivery below.
        auto options = Engine::SendMessageOptions::DontRequireReceiver;
        if (hasOption && call.arguments.size() > (hasValue ? 3u : 2u))
            options = Engine::SendMessageOptions(call.arguments[hasValue ? 3 : 2].AsNumber<int32_t>().value_or(int32_t(options)));
        char const* what = direction == Direction::Self ? "SendMessage" : direction == Direction::Upwards ? "SendMessageUpwards" : "BroadcastMessage";
        Engine::Debug::LogWarning(std::string(what) + "方法被重定向了，会尝试调用热更+本地脚本的'" + name + "'方法，如果本地没对应，会报错，可忽略");
        Engine::Ref<Engine::SceneObject> held(object);
        TRY(DoSendMessageOnHotCode(call.domain, *object, name, value));
        if (!held)
            return Interp::Value();
        // The engine's own delivery to native scripts.
        Engine::NotificationArgs args = ToNotification(value);
        if (direction == Direction::Self)
            object->SendMessage(name, args, options);
        else if (direction == Direction::Upwards)
            object->SendMessageUpwards(name, args, options);
        else
            object->BroadcastMessage(name, args, options);
        if (!held)
            return Interp::Value();
        std::vector<Engine::Ref<Engine::SceneObject>> targets;
        if (direction == Direction::Upwards) {
            for (Engine::Transform* parent = object->transform()->parent(); parent; parent = parent->parent())
                targets.emplace_back(parent->gameObject());
        } else if (direction == Direction::Broadcast) {
            object->ForEachInHierarchy([&](Engine::SceneObject* each) { targets.emplace_back(each); }, Engine::Object::FindInactive::Include);
        }
        for (auto const& target : targets) {
            if (!target)
                continue;
            if (auto sent = DoSendMessageOnHotCode(call.domain, *target.Get(), name, value); !sent)
                LogException(sent.GetError());
        }
        return Interp::Value();
    };
}

}

Engine::SceneObject* SceneObjectOf(Interp::Domain& domain, Interp::Value const& receiver)
{
    std::optional<Engine::ObjectId> id = receiver.AsEngineObject();
    if (!id) {
        if (Interp::Instance const* instance = receiver.AsInstance())
            id = domain.EngineIdOf(*instance);
    }
    if (!id)
        return nullptr;
    Engine::Object* object = Engine::Object::Find(*id);
    if (auto* sceneObject = dynamic_cast<Engine::SceneObject*>(object))
        return sceneObject;
    if (auto* component = dynamic_cast<Engine::Component*>(object))
        return component->gameObject();
    return nullptr;
}

Interp::Result<void> DoSendMessageOnHotCode(Interp::Domain& domain, Engine::SceneObject& object, std::string_view name, Interp::Value const* value)
{
    if (!object.activeSelf())
        return {};
    Engine::Ref<Engine::SceneObject> held(&object);
    for (Engine::Component* carrier : CarriersOf(object, domain)) {
        Engine::Ref<Engine::Component> heldCarrier(carrier);
        Interp::Instance instance = CarriedInstance(*carrier, domain);
        if (!instance)
            continue;
        Interp::Type type = instance.GetType();
        Interp::Value target(instance);
        if (value) {
            if (auto method = type.FindMethod(name, 1)) {
                TRY(domain.Invoke(*method, target, std::span<Interp::Value const>(value, 1)));
            }
        }
        if (auto method = type.FindMethod(name, 0)) {
            TRY(domain.Invoke(*method, target));
        }
        if (!held)
            break;
    }
    return {};
}

void InstallMessages(Interp::Domain& domain)
{
    struct Form {
        char const* parameters;
        bool hasValue;
        bool hasOption;
    };
    constexpr std::array forms = {
        Form { "(System.String)", false, false },
        Form { "(System.String,System.Object)", true, false },
        Form { "(System.String,Engine.SendMessageOptions)", false, true },
        Form { "(System.String,System.Object,Engine.SendMessageOptions)", true, true },
    };
    struct Kind {
        char const* name;
        Direction direction;
    };
    constexpr std::array kinds = {
        Kind { "SendMessage", Direction::Self },
        Kind { "SendMessageUpwards", Direction::Upwards },
        Kind { "BroadcastMessage", Direction::Broadcast },
    };
    for (char const* receiver : { "Engine.SceneObject::", "Engine.Component::" }) {
        for (auto const& kind : kinds) {
            for (auto const& form : forms)
                domain.RegisterRedirection(std::string(receiver) + kind.name + form.parameters, Handler(kind.direction, form.hasValue, form.hasOption));
        }
    }
}

}
