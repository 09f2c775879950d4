/*
 * Connects the bridge to the engine by installing one ObjectBinding that answers for engine
 * objects and prepares each domain. Installing first fills the shared call table, group by group,
 * and then publishes the binding. From then on the binding registers the value types of a domain
 * handed to it, tells whether an object id is still alive and picks the managed class that stands
 * for it. On unbinding it drops the listeners and routines that belong to the domain. Objects are
 * looked up by id on each question, so none are held here.
 */
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/math_types.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/objects/transform.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_binding.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/engine/ui_event_data.h"
#include "platform/interp/object_binding.h"
#include "platform/interp/type.h"

#include <mono/metadata/class.h>

namespace Interp {

namespace {

Result<void> RegisterEngineValueTypes(Domain& domain)
{
    // The engine value types cross the bridge as their C++ structs in every domain.
    Result<void> bound[] = {
        domain.RegisterValueTypeBinder<Engine::Vector2>("Engine.Vector2"),
        domain.RegisterValueTypeBinder<Engine::Vector3>("Engine.Vector3"),
        domain.RegisterValueTypeBinder<Engine::Vector4>("Engine.Vector4"),
        domain.RegisterValueTypeBinder<Engine::Quaternion>("Engine.Quaternion"),
        domain.RegisterValueTypeBinder<Engine::Color>("Engine.Color"),
        domain.RegisterValueTypeBinder<Engine::Rect>("Engine.Rect"),
        domain.RegisterValueTypeBinder<Engine::Matrix4x4>("Engine.Matrix4x4"),
        domain.RegisterValueTypeBinder<Engine::LayerMask>("Engine.LayerMask"),
        domain.RegisterValueTypeBinder<EventDataObjects>("Engine.UI.EventDataObjects"),
        domain.RegisterValueTypeBinder<EventDataState>("Engine.UI.EventDataState"),
    };
    // The array has already run every registration, in order, before the first result is looked
    // at. A failure of the second binder therefore does not keep the others from being registered,
    // and the earliest error in the list is the one returned.
    for (auto& result : bound)
        TRY(std::move(result));
    return {};
}


// The proxy class of an engine object: a binding class named as the object's type when there is one
// (a game component bound later), else the class of the nearest engine kind; null when the object
// is gone.
MonoClass* EngineProxyClass(Domain& domain, Velmor::ObjectId id)
{
    Engine::Object* found = Engine::Object::Find(id);
    if (!found)
        return nullptr;
    Engine::Object& object = *found;
    Internal::BridgeMethods const& bridge = Internal::Bridge();
    Type named = domain.FindType(object.TypeName());
    // A class found by name alone is not enough. It must derive from the engine's managed base
    // object, must not be hot and must not be abstract, since an abstract class cannot be
    // instantiated as a proxy. A class that fails a test falls through to the engine kinds below.
    if (named && !named.IsHot() && mono_class_is_subclass_of(named.Raw(), bridge.engineObject, false) && !named.IsAbstract())
        return named.Raw();
    // A template object shares its engine name with the scene object.
    if (dynamic_cast<Engine::TemplateObject*>(&object)) {
        if (Type templ = domain.FindType("Engine.TemplateObject"))
            return templ.Raw();
    }
    // A native class derived from a UI component (a binder, a widget) shows as that component.
    if (std::string_view base = EngineCalls::UIBaseTypeName(object); !base.empty()) {
        if (Type ui = domain.FindType(base); ui && !ui.IsHot())
            return ui.Raw();
    }
    // dynamic_cast also succeeds for derived classes, so the narrower kind has to be tested before
    // the wider one. With Component moved ahead of ScriptComponent, a script would get the plain
    // component proxy. Whatever matches none of them ends as the base object class.
    if (dynamic_cast<Engine::SceneObject*>(&object))
        return bridge.engineSceneObject;
    if (dynamic_cast<Engine::Transform*>(&object))
        return bridge.engineTransform;
    if (dynamic_cast<Engine::ScriptComponent*>(&object))
        return bridge.engineScriptComponent;
    if (dynamic_cast<Engine::Behaviour*>(&object))
        return bridge.engineBehaviour;
    if (dynamic_cast<Engine::Component*>(&object))
        return bridge.engineComponent;
    return bridge.engineObject;
}

class EngineObjectBinding final : public ObjectBinding {
public:
    Result<void> BindDomain(Domain& domain) override { return RegisterEngineValueTypes(domain); }
    void UnbindDomain(Domain& domain) override
    {
        // Listeners and routines both lead back into the domain's managed code, so they have to go
        // while that code is still loaded.
        Internal::DetachDomainListeners(domain);
        Internal::StopDomainRoutines(domain);
    }
    bool Exists(Velmor::ObjectId id) const override { return Engine::Object::Find(id) != nullptr; }
    Type ProxyClass(Domain& domain, Velmor::ObjectId id) const override { return Type(EngineProxyClass(domain, id)); }
};

}

void InstallEngineBinding()
{
    // Static, because the installed pointer refers to it after this function returns. Its address
    // also serves as the mark that installation is done.
    static EngineObjectBinding binding;
    if (ObjectBinding::Installed() == &binding)
        return;
    Internal::RegisterEngineCalls();
    Internal::RegisterRoutineCalls();
    Internal::RegisterQueryCalls();
    Internal::RegisterPhysicsCalls();
    Internal::RegisterAudioCalls();
    Internal::RegisterRenderCalls();
    Internal::RegisterApplicationCalls();
    Internal::RegisterUICalls();
    Internal::RegisterTweenCalls();
    Internal::RegisterInputCalls();
    Internal::RegisterAssetCalls();
    Internal::RegisterPlayerPrefsCalls();
    // Installed last: the check at the top then skips the registrations only after all of them
    // have run.
    ObjectBinding::Install(&binding);
}

}
