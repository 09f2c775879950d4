#pragma once

#include "platform/interp/instance.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"

#include <functional>
#include <string_view>
#include <vector>

namespace Engine {
class Component;
class SceneObject;
class ScriptComponent;
}

namespace Interp {
class Domain;
class Type;
}

namespace Velmor::Core {

// What the boot, the redirections and the hot reload need from the hot-object services (the
// scheduler, the main-thread queue, the carriers, class binding). Those live in the layer above the
// host and fill these in when they start; a hook left empty skips the step it serves, and the
// carrier hooks fall back to the bridge's own view (a component whose managed object is an
// interpreted instance is its carrier). Main thread.
struct HotObjectHooks {
    // Boot: LifeCycleMgr.Initialize, Loom.Initialize, ClassBindMgr.Instantiate.
    std::function<void()> lifeCycleInitialize;
    std::function<void()> loomInitialize;
    std::function<void()> classBindInstantiate;
    // Tools.InvokeHotMethod (full type name, method name); empty: the domain's own static call.
    std::function<void(std::string_view typeName, std::string_view methodName)> invokeHotMethod;
    // HotReload: Loom.Stop, LifeCycleMgr.Instance.Reset.
    std::function<void()> loomStop;
    std::function<void()> lifeCycleReset;
    // Loom.QueueOnMainThread; empty: the engine's main-thread queue.
    std::function<void(std::function<void()>)> queueOnMainThread;
    // Adds a ComponentAdapter.Adaptor to the object carrying a new instance of `type` (its host object
    // the carrier), runs the parameterless constructor and the activation entry; the instance.
    std::function<Interp::Result<Interp::Instance>(Engine::SceneObject& object, Interp::Domain& domain, Interp::Type type)> addComponentAdaptor;
    // The interpreted instance a component carries, none for other components.
    std::function<Interp::Instance(Engine::Component& component, Interp::Domain& domain)> carriedInstance;
    // Whether a script component carries an interpreted object (any adaptor's carrier).
    std::function<bool(Engine::Component& component)> isCarrier;
    // Whether a carrier is a ComponentAdapter.Adaptor (not the carrier class of another adaptor).
    std::function<bool(Engine::Component& carrier)> isComponentAdaptor;
    // Resets a ComponentAdapter.Adaptor for a new instance, then gives it `instance` (cloning).
    std::function<void(Engine::Component& carrier, Interp::Domain& domain, Interp::Instance const& instance)> resetComponentAdaptor;
    // ClassBindMgr.DoBind on the binding components of a clone; whether a scene object holds one.
    std::function<void(std::vector<Engine::Component*> const& bindings)> classBindDoBind;
    std::function<std::vector<Engine::Component*>(Engine::SceneObject& object)> classBindsOf;
};

HotObjectHooks& Hooks();

// The carried instance of a component through the hook, else the bridge's view.
Interp::Instance CarriedInstance(Engine::Component& component, Interp::Domain& domain);
// Every carrier of a scene object, in component order (an empty one included).
std::vector<Engine::Component*> CarriersOf(Engine::SceneObject& object, Interp::Domain& domain);
// Hands work to the main-thread queue (Loom when present).
void QueueOnMainThread(std::function<void()> work);

}
