// Internal calls behind Engine.Object's cloning and finding when no domain redirects them: the
// engine's own clone and search over the engine objects' managed views.

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <exception>

namespace Interp {

namespace {

using namespace EngineCalls;

// Clones a template, a scene object or a component and returns the proxy of the matching result.
// Form 2 places the clone by position and rotation; every other form uses the parent and
// `worldSpace`. The two pointers are read for form 2 only, so they must be valid there and may be
// null otherwise.
MonoObject* CloneCall(int64_t packed, int32_t form, int64_t parentPacked, MonoBoolean worldSpace, Engine::Vector3* position, Engine::Quaternion* rotation)
{
    try {
        Engine::Object* original = Engine::Object::Find(Engine::ObjectId::FromPacked(uint64_t(packed)));
        auto* parent = parentPacked ? dynamic_cast<Engine::Transform*>(Engine::Object::Find(Engine::ObjectId::FromPacked(uint64_t(parentPacked)))) : nullptr;
        if (auto* templ = dynamic_cast<Engine::TemplateObject*>(original)) {
            Engine::SceneObject* made = form == 2
                ? templ->Instantiate(*position, *rotation, parent)
                : templ->Instantiate(parent, worldSpace ? Engine::Object::InWorldSpace::Yes : Engine::Object::InWorldSpace::No);
            return made ? ProxyOf(made) : nullptr;
        }
        auto* component = dynamic_cast<Engine::Component*>(original);
        Engine::SceneObject* source = component ? component->gameObject() : dynamic_cast<Engine::SceneObject*>(original);
        // Also reached when the original no longer exists: each dynamic_cast of a null pointer
        // gives null, so a dead id ends in this argument error.
        if (!source) {
            Internal::RaisePending(Error::Managed("System.ArgumentException", "only scene objects, components and templates can be cloned"));
            return nullptr;
        }
        // A component cannot be cloned alone, so its whole scene object is cloned and the matching
        // component is picked out below.
        Engine::SceneObject* clone = form == 2
            ? Engine::Object::Instantiate(source, *position, *rotation, parent)
            : Engine::Object::Instantiate(source, parent, worldSpace ? Engine::Object::InWorldSpace::Yes : Engine::Object::InWorldSpace::No);
        if (!clone)
            return nullptr;
        if (!component)
            return ProxyOf(clone);
        // A cloned component is the clone's component at the same place.
        auto originals = source->GetAllComponents();
        auto copies = clone->GetAllComponents();
        // Relies on both lists having the same order: if the original is third in its object,
        // index 2 is returned from the copies. The second bound guards against a shorter list of
        // copies, in which case the result is null.
        for (size_t i = 0; i < originals.size() && i < copies.size(); i++) {
            if (originals[i] == component)
                return ProxyOf(copies[i]);
        }
        return nullptr;
    } catch (std::exception const& e) {
        Internal::RaisePending(Error::Managed("System.Exception", e.what()));
    }
    return nullptr;
}

MonoArray* FindCall(MonoReflectionType* reflection)
{
    try {
        Domain* domain = CallerDomain();
        MonoClass* objectClass = Internal::Bridge().engineObject;
        // A missing domain or base class is reported with the same exception as a null type.
        if (!domain || !reflection || !objectClass) {
            Internal::RaisePending(Error::Managed("System.ArgumentNullException", "type"));
            return nullptr;
        }
        Type type = Type::FromMonoType(mono_reflection_type_get_type(reflection));
        // The vector keeps its elements on the native heap, where Mono's collector does not look
        // for plain object pointers. Hence the Instance wrapper while later proxies are still
        // being made.
        std::vector<Instance> found;
        auto add = [&](Engine::Object* object) {
            MonoObject* proxy = ProxyOf(object);
            // The test is made on the managed proxy, so classes known only to scripts can be
            // searched for. Derived classes match too: asking for the component base class returns
            // components of every kind.
            if (proxy && mono_object_isinst(proxy, type.Raw()))
                found.emplace_back(proxy);
        };
        // Only scene objects and their components are visited, so an asset such as an audio clip
        // is not found this way.
        for (auto* object : Engine::Object::FindObjectsOfType<Engine::SceneObject>()) {
            add(object);
            for (auto* component : object->GetAllComponents())
                add(component);
        }
        // The element class is the engine's base object, whatever type was asked for. No match
        // gives an array of length 0; null is returned only together with a pending exception.
        MonoArray* array = mono_array_new(domain->Raw(), objectClass, found.size());
        for (size_t i = 0; i < found.size(); i++)
            mono_array_setref(array, i, found[i].Get());
        return array;
    } catch (std::exception const& e) {
        Internal::RaisePending(Error::Managed("System.Exception", e.what()));
    }
    return nullptr;
}

}

namespace Internal {

void RegisterQueryCalls()
{
    InternalCalls::Add<&CloneCall>("Engine.Object::CloneNative");
    InternalCalls::Add<&FindCall>("Engine.Object::FindNative");
}

}

}
