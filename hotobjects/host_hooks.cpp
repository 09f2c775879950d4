/*
 * Connects the host to the hot-object layer by storing one lambda per service in the shared hook
 * table. The host then deals in engine components, scene objects and interpreted instances, while
 * the lambdas convert these to and from the carrier and binding types of this layer. Component
 * types and adaptor factories are registered under their names in the same call.
 */
#include "hotobjects/host_hooks.h"

#include "hotobjects/class_bind.h"
#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/class_bind_non_component_adapter.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_carrier.h"
#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/loom.h"
#include "hotobjects/tools.h"
#include "host/host_error.h"
#include "host/registration/adaptor_list.h"
#include "host/registration/hot_object_hooks.h"
#include "platform/engine/component_registry.h"

namespace Velmor::Core {

void InstallHotObjectHooks()
{
    HotObjectHooks& hooks = Hooks();
    hooks.lifeCycleInitialize = [] { LifeCycleMgr::Initialize(); };
    hooks.loomInitialize = [] { Loom::Initialize(); };
    // The hook returns nothing, so a failed call leaves as a HostError carrying the error's full
    // text.
    hooks.invokeHotMethod = [](std::string_view typeName, std::string_view methodName) {
        if (auto ran = Tools::InvokeHotMethod(typeName, methodName); !ran)
            throw HostError(HostErrorKind::InvalidOperation, ran.GetError().FullText());
    };
    hooks.loomStop = [] { Loom::Stop(); };
    hooks.lifeCycleReset = [] {
        // Null before the scheduler is created and after it is destroyed; there is nothing to
        // reset then.
        if (auto* scheduler = LifeCycleMgr::Instance())
            scheduler->Reset();
    };
    hooks.queueOnMainThread = [](std::function<void()> work) { Loom::QueueOnMainThread(std::move(work)); };
    hooks.addComponentAdaptor = [](Engine::SceneObject& object, Interp::Domain& domain, Interp::Type type) -> Interp::Result<Interp::Instance> {
        auto added = TRY(ComponentAdapter::AddTo(object, domain, type));
        return added->ILInstance();
    };
    // A component that is no carrier gives an empty instance, not an error.
    hooks.carriedInstance = [](Engine::Component& component, Interp::Domain&) -> Interp::Instance {
        auto* carrier = dynamic_cast<IHotCarrier*>(&component);
        return carrier ? carrier->HotInstance() : Interp::Instance();
    };
    hooks.isCarrier = [](Engine::Component& component) { return dynamic_cast<IHotCarrier*>(&component) != nullptr; };
    hooks.isComponentAdaptor = [](Engine::Component& component) { return dynamic_cast<ComponentAdapter::Adaptor*>(&component) != nullptr; };
    hooks.resetComponentAdaptor = [](Engine::Component& component, Interp::Domain& domain, Interp::Instance const& instance) {
        if (auto* adaptor = dynamic_cast<ComponentAdapter::Adaptor*>(&component)) {
            // Reset() has to come first: run later, it would put the carrier back to unbound and
            // drop both new values.
            adaptor->Reset();
            adaptor->SetAppDomain(&domain);
            adaptor->SetILInstance(instance);
        }
    };
    hooks.classBindInstantiate = [] { ClassBindMgr::Instantiate(); };
    hooks.classBindsOf = [](Engine::SceneObject& object) {
        std::vector<Engine::Component*> bindings;
        for (auto* bind : object.GetComponents<ClassBind>())
            bindings.push_back(bind);
        return bindings;
    };
    hooks.classBindDoBind = [](std::vector<Engine::Component*> const& bindings) {
        std::vector<ClassBind*> binds;
        for (auto* binding : bindings) {
            // The host holds bindings as plain components; entries that are not a ClassBind are
            // dropped here.
            if (auto* bind = dynamic_cast<ClassBind*>(binding))
                binds.push_back(bind);
        }
        ClassBindMgr::DoBind(binds);
    };
    // Clones of scene objects get carriers of their own, which the cloning redirection fills.
    if (!Engine::ComponentRegistry::Find("ComponentAdapter.Adaptor"))
        Engine::ComponentRegistry::Register<ComponentAdapter::Adaptor>("ComponentAdapter.Adaptor");
    // The name may be taken already, since RegisterHotObjectComponentTypes() registers the same
    // type.
    if (!Engine::ComponentRegistry::Find("Velmor.Core.ClassBind"))
        ClassBind::RegisterComponentType();
    // Each call of a factory makes a new adaptor, so no two callers share one.
    AdaptorList::SetAdaptor("ComponentAdapter", [] () -> std::shared_ptr<Interp::CrossBindingAdaptor> { return std::make_shared<ComponentAdapter>(); });
    AdaptorList::SetAdaptor("ClassBindNonComponentAdapter", [] () -> std::shared_ptr<Interp::CrossBindingAdaptor> { return std::make_shared<ClassBindNonComponentAdapter>(); });
}

}
