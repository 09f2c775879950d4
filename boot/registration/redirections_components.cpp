#include "boot/registration/redirections.h"

#include "boot/init_velmor.h"
#include "host/log/log.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_carrier.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"

namespace Velmor::Core::Redirections {

namespace {

using Interp::Value;

Interp::Error NullReference()
{
    return Interp::Error::Managed("System.NullReferenceException", "Object reference not set to an instance of an object");
}

Interp::Domain& DomainOf(Interp::RedirectionCall& call)
{
    // Added and found components are the boot's domain's; a tool's stand-alone domain has no boot.
    Interp::Domain* boot = InitVelmor::Appdomain();
    return boot ? *boot : call.domain;
}

Value ProxyOf(Engine::Component* component)
{
    return component ? Value(component->GetId()) : Value();
}

// The interpreted instances carried on the object whose class is `type` or derives from it.
std::vector<Interp::Instance> HotComponents(Interp::Domain& domain, Engine::SceneObject& object, Interp::Type type)
{
    std::vector<Interp::Instance> found;
    for (Engine::Component* carrier : CarriersOf(object, domain)) {
        Interp::Instance instance = CarriedInstance(*carrier, domain);
        if (instance && type.IsAssignableFrom(instance.GetType()))
            found.push_back(std::move(instance));
    }
    return found;
}

// The native components of the object whose managed view is of `type`.
std::vector<Value> HostComponents(Interp::Domain& domain, Engine::SceneObject& object, Interp::Type type)
{
    std::vector<Value> found;
    for (Engine::Component* component : object.GetAllComponents()) {
        auto managed = domain.ToInstance(Value(component->GetId()));
        if (managed && type.IsAssignableFrom(managed.Value().GetType()))
            found.push_back(Value(managed.Value()));
    }
    return found;
}

Interp::Result<Value> Activate(Interp::Domain& domain, Interp::Instance const& instance, Interp::Type type)
{
    if (auto awake = type.FindMethod("Awake", 0)) {
        TRY(domain.Invoke(*awake, Value(instance)));
    } else {
        Log::PrintError(type.FullName() + "不包含Awake方法，无法激活，已跳过");
    }
    return Value(instance);
}

// Why an interpreted type cannot be added as a component; empty when it can. Refused before any
// carrier is added, so a failed call leaves nothing behind.
std::string_view NotAddable(Interp::Domain& domain, Interp::Type type)
{
    if (type.IsInterface())
        return "it is an interface";
    if (type.IsAbstract())
        return "it is abstract";
    // A generic definition keeps the compiler's arity mark in its name; its instances list their
    // arguments instead.
    if (!type.IsGenericInstance() && type.FullName().find('`') != std::string::npos)
        return "it is an open generic type";
    Interp::Type component = domain.FindType("Engine.Component");
    if (component && !component.IsAssignableFrom(type))
        return "it is not a component";
    return {};
}

}

// Adds a component of `type` to the object: a native one for a host type, else a carrier with a new
// interpreted instance.
Interp::Result<Value> DoAddComponent(Interp::Type type, Engine::SceneObject& object, Interp::Domain& domain)
{
    if (!type.IsHot())
        return ProxyOf(object.AddComponent(type.FullName()));
    Interp::Domain* boot = InitVelmor::Appdomain();
    Interp::Type hot = (boot ? *boot : domain).FindHotType(type.FullName());
    if (!hot)
        return Interp::Error::Managed("System.Collections.Generic.KeyNotFoundException", "The given key '" + type.FullName() + "' was not present in the dictionary.");
    if (std::string_view why = NotAddable(domain, hot); !why.empty())
        return Interp::Error::Managed("System.ArgumentException", "AddComponent cannot add " + hot.FullName() + ": " + std::string(why));
    // A base class with a carrier class of its own (another cross-binding adaptor than the component
    // adaptor) is carried by that class.
    Interp::CrossBindingAdaptor* adaptor = domain.FindCrossBindingAdaptor(hot);
    if (adaptor && adaptor->AdaptorTypeName() != "ComponentAdapter.Adaptor" && adaptor->BaseTypeName() != "Engine.ScriptComponent") {
        if (!Engine::ComponentRegistry::Find(adaptor->AdaptorTypeName())) {
            Log::PrintError(hot.FullName() + ", need to generate adapter");
            return Value();
        }
        auto instance = TRY(domain.CreateUninitialized(hot));
        Engine::Component* carrier = object.AddComponent(adaptor->AdaptorTypeName());
        if (!carrier)
            return Value();
        TRY(domain.BindEngineObject(carrier->GetId(), instance));
        if (auto constructor = hot.FindConstructor(0)) {
            TRY(domain.Invoke(*constructor, Value(instance)));
        }
        return Activate(domain, instance, hot);
    }
    auto added = TRY(ComponentAdapter::AddTo(object, domain, hot));
    return Value(added->ILInstance());
}

void InstallComponents(Interp::Domain& domain)
{
    domain.RegisterRedirection("Engine.SceneObject::AddComponent`1()", [](Interp::RedirectionCall& call) -> Interp::Result<Value> {
        Engine::SceneObject* object = call.arguments.empty() ? nullptr : SceneObjectOf(call.domain, call.arguments[0]);
        if (!object || !call.arguments[0].AsEngineObject())
            return NullReference();
        if (call.typeArguments.size() != 1)
            return Value();
        return DoAddComponent(call.typeArguments[0], *object, DomainOf(call));
    });
    domain.RegisterRedirection("Engine.SceneObject::AddComponent(System.Type)", [](Interp::RedirectionCall& call) -> Interp::Result<Value> {
        Engine::SceneObject* object = call.arguments.empty() ? nullptr : SceneObjectOf(call.domain, call.arguments[0]);
        if (!object || call.arguments.size() < 2 || !call.arguments[1].AsInstance())
            return NullReference();
        Interp::Type type = Interp::Type::FromReflection(*call.arguments[1].AsInstance());
        if (!type)
            return NullReference();
        Interp::Domain& target = DomainOf(call);
        if (type.IsHot() && !target.FindHotType(type.FullName()))
            return Interp::Error::Managed("System.Collections.Generic.KeyNotFoundException", "The given key '" + type.FullName() + "' was not present in the dictionary.");
        return DoAddComponent(type, *object, target);
    });

    auto getComponent = [](Interp::RedirectionCall& call) -> Interp::Result<Value> {
        if (call.arguments.empty() || call.arguments[0].IsNone())
            return NullReference();
        if (call.typeArguments.size() != 1)
            return Value();
        Engine::SceneObject* object = SceneObjectOf(call.domain, call.arguments[0]);
        if (!object)
            return Value();
        Interp::Type type = call.typeArguments[0];
        Interp::Domain& target = DomainOf(call);
        if (!type.IsHot()) {
            auto found = HostComponents(target, *object, type);
            return found.empty() ? Value() : found.front();
        }
        auto found = HotComponents(target, *object, type);
        return found.empty() ? Value() : Value(found.front());
    };
    domain.RegisterRedirection("Engine.SceneObject::GetComponent`1()", getComponent);
    domain.RegisterRedirection("Engine.Component::GetComponent`1()", getComponent);

    auto getComponents = [](Interp::RedirectionCall& call) -> Interp::Result<Value> {
        if (call.arguments.empty() || call.arguments[0].IsNone())
            return NullReference();
        if (call.typeArguments.size() != 1)
            return Value();
        Engine::SceneObject* object = SceneObjectOf(call.domain, call.arguments[0]);
        Interp::Type type = call.typeArguments[0];
        if (!object)
            return type.IsHot() ? Value() : Value();
        Interp::Domain& target = DomainOf(call);
        std::vector<Value> values;
        if (type.IsHot()) {
            for (auto& instance : HotComponents(target, *object, type))
                values.emplace_back(std::move(instance));
        } else {
            values = HostComponents(target, *object, type);
        }
        auto array = TRY(target.CreateArray(type, values));
        return Value(array);
    };
    domain.RegisterRedirection("Engine.SceneObject::GetComponents`1()", getComponents);
    domain.RegisterRedirection("Engine.Component::GetComponents`1()", getComponents);

    auto getComponentByName = [](Interp::RedirectionCall& call) -> Interp::Result<Value> {
        if (call.arguments.empty() || call.arguments[0].IsNone())
            return NullReference();
        Engine::SceneObject* object = SceneObjectOf(call.domain, call.arguments[0]);
        if (!object)
            return Value();
        std::string name = call.arguments.size() > 1 && call.arguments[1].AsString() ? *call.arguments[1].AsString() : std::string();
        if (Engine::Component* native = object->GetComponent(name))
            return ProxyOf(native);
        Interp::Domain& target = DomainOf(call);
        for (Interp::Type type : target.HotTypes()) {
            std::string full = type.FullName();
            if (full.size() >= name.size() && !name.empty() && full.compare(full.size() - name.size(), name.size(), name) == 0) {
                auto found = HotComponents(target, *object, type);
                return found.empty() ? Value() : Value(found.front());
            }
        }
        return Value();
    };
    domain.RegisterRedirection("Engine.SceneObject::GetComponent(System.String)", getComponentByName);
    domain.RegisterRedirection("Engine.Component::GetComponent(System.String)", getComponentByName);
}

}
