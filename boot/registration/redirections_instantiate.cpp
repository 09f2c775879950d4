#include "boot/registration/redirections.h"

#include "boot/init_velmor.h"
#include "host/hotcode/app_domain.h"
#include "host/log/log.h"
#include "hotobjects/class_bind.h"
#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_carrier.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/math_types.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/interp/domain.h"

namespace Velmor::Core::Redirections {

namespace {

using Interp::Value;

constexpr std::string_view kCloneWarning = "复制了热更脚本组件，引擎随后会警告不能用new关键字创建脚本组件，该警告可忽略";
constexpr std::string_view kNoAwake = "不包含Awake方法，无法激活，已跳过";

// The arguments after the object to clone, by form.
struct Shape {
    enum Kind { Plain, Parent, Placed } kind = Plain;
    Engine::Transform* parent = nullptr;
    bool worldSpace = false;
    Engine::Vector3 position {};
    Engine::Quaternion rotation {};
};

Engine::Transform* TransformOf(Value const& value)
{
    auto id = value.AsEngineObject();
    return id ? dynamic_cast<Engine::Transform*>(Engine::Object::Find(*id)) : nullptr;
}

Shape ShapeOf(std::vector<Value> const& arguments)
{
    Shape shape;
    if (arguments.size() >= 3 && arguments[1].AsStruct<Engine::Vector3>()) {
        shape.kind = Shape::Placed;
        shape.position = *arguments[1].AsStruct<Engine::Vector3>();
        shape.rotation = arguments[2].AsStruct<Engine::Quaternion>().value_or(Engine::Quaternion {});
        if (arguments.size() >= 4)
            shape.parent = TransformOf(arguments[3]);
    } else if (arguments.size() >= 2) {
        shape.kind = Shape::Parent;
        shape.parent = TransformOf(arguments[1]);
        shape.worldSpace = arguments.size() >= 3 && arguments[2].AsBool().value_or(false);
    }
    return shape;
}

Engine::SceneObject* CloneObject(Engine::SceneObject& source, Shape const& shape)
{
    if (shape.kind == Shape::Placed)
        return Engine::Object::Instantiate(&source, shape.position, shape.rotation, shape.parent);
    return Engine::Object::Instantiate(&source, shape.parent, shape.worldSpace ? Engine::Object::InWorldSpace::Yes : Engine::Object::InWorldSpace::No);
}

// The engine's own clone: a scene object, or a component's object with the clone's component at
// the same place.
Value EngineClone(Value const& original, Shape const& shape)
{
    auto id = original.AsEngineObject();
    Engine::Object* object = id ? Engine::Object::Find(*id) : nullptr;
    auto* component = dynamic_cast<Engine::Component*>(object);
    Engine::SceneObject* source = component ? component->gameObject() : dynamic_cast<Engine::SceneObject*>(object);
    if (!source)
        return Value();
    Engine::SceneObject* clone = CloneObject(*source, shape);
    if (!clone || !component)
        return clone ? Value(clone->GetId()) : Value();
    auto originals = source->GetAllComponents();
    auto copies = clone->GetAllComponents();
    for (size_t i = 0; i < originals.size() && i < copies.size(); i++) {
        if (originals[i] == component)
            return Value(copies[i]->GetId());
    }
    return Value();
}

std::vector<Engine::Component*> HierarchyCarriers(Engine::SceneObject& root, Interp::Domain& domain)
{
    std::vector<Engine::Component*> carriers;
    root.ForEachInHierarchy([&](Engine::SceneObject* object) {
        for (auto* carrier : CarriersOf(*object, domain))
            carriers.push_back(carrier);
    },
        Engine::Object::FindInactive::Include);
    return carriers;
}

ComponentAdapter::Adaptor* AsComponentAdaptor(Engine::Component& carrier)
{
    return dynamic_cast<ComponentAdapter::Adaptor*>(&carrier);
}

// Binds the binding components of a hierarchy that carries no interpreted object yet, in the three
// passes a scene load runs.
void BindHierarchy(Engine::SceneObject& root)
{
    std::vector<ClassBind*> bindings;
    root.ForEachInHierarchy([&](Engine::SceneObject* object) {
        for (auto* binding : object->GetComponents<ClassBind>())
            bindings.push_back(binding);
    },
        Engine::Object::FindInactive::Include);
    if (!bindings.empty())
        ClassBindMgr::DoBind(bindings);
}

// A template's copy: its objects built as a scene load builds them, then its bindings bound.
Value InstantiateTemplate(Engine::TemplateObject const& original, Shape const& shape)
{
    Engine::SceneObject* made = shape.kind == Shape::Placed
        ? original.Instantiate(shape.position, shape.rotation, shape.parent)
        : original.Instantiate(shape.parent, shape.worldSpace ? Engine::Object::InWorldSpace::Yes : Engine::Object::InWorldSpace::No);
    if (!made)
        return Value();
    Engine::Ref<Engine::SceneObject> copy(made);
    BindHierarchy(*made);
    return copy ? Value(copy->GetId()) : Value();
}

}

Interp::Result<Value> DoInstantiate(Engine::SceneObject& source, Engine::SceneObject& clone, Interp::Domain& domain, Interp::Type requested)
{
    auto cloneCarriers = HierarchyCarriers(clone, domain);
    if (cloneCarriers.empty()) {
        BindHierarchy(clone);
        return Value(clone.GetId());
    }
    // The classes of binding components were bound in the source; their copies come below.
    clone.ForEachInHierarchy([&](Engine::SceneObject* object) {
        if (CarriersOf(*object, domain).empty())
            return;
        for (auto* binding : object->GetComponents<ClassBind>())
            Engine::Object::DestroyImmediate(binding);
    },
        Engine::Object::FindInactive::Include);
    auto sourceCarriers = HierarchyCarriers(source, domain);
    Interp::Type vbehaviour = domain.FindType("Velmor.Core.VBehaviour");
    Value result;
    for (size_t i = 0; i < cloneCarriers.size() && i < sourceCarriers.size(); i++) {
        Engine::Ref<Engine::Component> cloneCarrier(cloneCarriers[i]);
        Engine::Component& sourceCarrier = *sourceCarriers[i];
        Log::PrintWarning(kCloneWarning);
        Interp::Instance original = CarriedInstance(sourceCarrier, domain);
        auto copied = TRY(domain.Clone(original));
        Interp::Instance copy = copied;
        Interp::Type type = copy.GetType();
        if (!cloneCarrier)
            continue;
        if (auto* cloneAdaptor = AsComponentAdaptor(*cloneCarrier.Get()); AsComponentAdaptor(sourceCarrier) && cloneAdaptor) {
            if (vbehaviour && vbehaviour.IsAssignableFrom(type)) {
                if (auto reset = type.FindMethod("ResetVBehaviour", 1)) {
                    Value object(cloneCarrier->gameObject()->GetId());
                    TRY(domain.Invoke(*reset, Value(copy), std::span<Value const>(&object, 1)));
                }
            }
            cloneAdaptor->Reset();
            cloneAdaptor->SetAppDomain(&domain);
            cloneAdaptor->SetILInstance(copy);
        } else if (domain.EngineIdOf(original) == sourceCarrier.GetId()) {
            // The copy's host object is the clone's carrier.
            TRY(domain.BindEngineObject(cloneCarrier->GetId(), copy));
        }
        if (AsComponentAdaptor(*cloneCarrier.Get())) {
            static_cast<Engine::ScriptComponent*>(cloneCarrier.Get())->Awake();
        } else if (auto awake = type.FindMethod("Awake", 0)) {
            if (auto ran = domain.Invoke(*awake, Value(copy)); !ran)
                Engine::Debug::LogError(ran.GetError().FullText());
        } else {
            Engine::Debug::LogError(original.GetType().FullName() + std::string(kNoAwake));
        }
        if (requested && result.IsNone() && type == requested)
            result = Value(copy);
    }
    return requested ? result : Value(clone.GetId());
}

namespace {

Interp::Result<Value> Clone(Interp::RedirectionCall& call, bool generic)
{
    if (call.arguments.empty())
        return Interp::Error::Managed("System.NotSupportedException", "Velmor不支持这种Instantiate");
    Value const& original = call.arguments[0];
    Shape shape = ShapeOf(call.arguments);
    if (auto id = original.AsEngineObject()) {
        if (auto* templ = dynamic_cast<Engine::TemplateObject*>(Engine::Object::Find(*id))) {
            // Typed as the template, the copy (a scene object) could not be returned.
            if (generic && !call.typeArguments.empty() && call.typeArguments[0].FullName() == "Engine.TemplateObject")
                return Interp::Error::Managed("System.ArgumentException", "Instantiate<TemplateObject> cannot return a template's copy, which is a SceneObject: call Instantiate(TemplateObject)");
            return InstantiateTemplate(*templ, shape);
        }
    }
    Interp::Domain* boot = AppDomain::Current();
    Interp::Domain& domain = boot ? *boot : call.domain;
    bool isSceneObject = false;
    if (auto id = original.AsEngineObject())
        isSceneObject = dynamic_cast<Engine::SceneObject*>(Engine::Object::Find(*id)) != nullptr;
    Interp::Instance const* instance = original.AsInstance();
    bool isHot = instance && instance->GetType().IsHot();
    bool hostTypeArgument = generic && !call.typeArguments.empty() && !call.typeArguments[0].IsHot();
    bool aware = hostTypeArgument ? isSceneObject : (isHot || isSceneObject);
    if (!aware)
        return EngineClone(original, shape);
    Engine::SceneObject* source = SceneObjectOf(call.domain, original);
    if (!source)
        return Value();
    Engine::SceneObject* clone = CloneObject(*source, shape);
    if (!clone)
        return Value();
    return DoInstantiate(*source, *clone, domain, isHot ? instance->GetType() : Interp::Type());
}

// Every interpreted instance of `type` carried in the active objects of the loaded scenes.
std::vector<Value> HotObjects(Interp::Domain& domain, Interp::Type type)
{
    std::vector<Value> found;
    for (auto* script : Engine::Object::FindObjectsOfType<Engine::ScriptComponent>()) {
        Interp::Instance instance = CarriedInstance(*script, domain);
        if (instance && type.IsAssignableFrom(instance.GetType()))
            found.emplace_back(instance);
    }
    return found;
}

std::vector<Value> EngineObjects(Interp::Domain& domain, Interp::Type type)
{
    std::vector<Value> found;
    auto add = [&](Engine::Object* object) {
        auto managed = domain.ToInstance(Value(object->GetId()));
        if (managed && type.IsAssignableFrom(managed.Value().GetType()))
            found.emplace_back(object->GetId());
    };
    for (auto* object : Engine::Object::FindObjectsOfType<Engine::SceneObject>()) {
        add(object);
        for (auto* component : object->GetAllComponents())
            add(component);
    }
    return found;
}

Interp::Result<Value> Find(Interp::RedirectionCall& call, Interp::Type type, bool all, Interp::Type arrayType)
{
    if (!type)
        return Value();
    Interp::Domain* boot = AppDomain::Current();
    Interp::Domain& domain = boot ? *boot : call.domain;
    std::vector<Value> found = type.IsHot() ? HotObjects(domain, type) : EngineObjects(domain, type);
    if (!all)
        return found.empty() ? Value() : found.front();
    auto array = TRY(call.domain.CreateArray(arrayType ? arrayType : type, found));
    return Value(array);
}

Interp::Type TypeArgument(Interp::RedirectionCall& call)
{
    return call.typeArguments.size() == 1 ? call.typeArguments[0] : Interp::Type();
}

Interp::Type ReflectedArgument(Interp::RedirectionCall& call)
{
    Interp::Instance const* reflected = call.arguments.empty() ? nullptr : call.arguments[0].AsInstance();
    return reflected ? Interp::Type::FromReflection(*reflected) : Interp::Type();
}

}

void InstallInstantiate(Interp::Domain& domain)
{
    for (char const* parameters : { "(Engine.Object)", "(Engine.Object,Engine.Transform)", "(Engine.Object,Engine.Transform,System.Boolean)",
             "(Engine.Object,Engine.Vector3,Engine.Quaternion)", "(Engine.Object,Engine.Vector3,Engine.Quaternion,Engine.Transform)" })
        domain.RegisterRedirection(std::string("Engine.Object::Instantiate") + parameters, [](Interp::RedirectionCall& call) { return Clone(call, false); });
    for (char const* parameters : { "(Engine.TemplateObject)", "(Engine.TemplateObject,Engine.Transform)", "(Engine.TemplateObject,Engine.Transform,System.Boolean)",
             "(Engine.TemplateObject,Engine.Vector3,Engine.Quaternion)", "(Engine.TemplateObject,Engine.Vector3,Engine.Quaternion,Engine.Transform)" })
        domain.RegisterRedirection(std::string("Engine.Object::Instantiate") + parameters, [](Interp::RedirectionCall& call) { return Clone(call, false); });
    for (char const* parameters : { "(T)", "(T,Engine.Transform)", "(T,Engine.Transform,System.Boolean)", "(T,Engine.Vector3,Engine.Quaternion)",
             "(T,Engine.Vector3,Engine.Quaternion,Engine.Transform)" })
        domain.RegisterRedirection(std::string("Engine.Object::Instantiate`1") + parameters, [](Interp::RedirectionCall& call) { return Clone(call, true); });

    domain.RegisterRedirection("Engine.Object::FindObjectsOfType`1()", [](Interp::RedirectionCall& call) -> Interp::Result<Value> {
        Interp::Type type = TypeArgument(call);
        return type ? Find(call, type, true, type) : Value();
    });
    domain.RegisterRedirection("Engine.Object::FindObjectsOfType(System.Type)", [](Interp::RedirectionCall& call) {
        return Find(call, ReflectedArgument(call), true, call.domain.FindType("Engine.Object"));
    });
    domain.RegisterRedirection("Engine.Object::FindObjectOfType`1()", [](Interp::RedirectionCall& call) -> Interp::Result<Value> {
        Interp::Type type = TypeArgument(call);
        return type ? Find(call, type, false, type) : Value();
    });
    domain.RegisterRedirection("Engine.Object::FindObjectOfType(System.Type)", [](Interp::RedirectionCall& call) {
        return Find(call, ReflectedArgument(call), false, Interp::Type());
    });
}

}
