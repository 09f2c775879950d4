#include "host/registration/hot_object_hooks.h"

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/tasks/main_thread.h"

namespace Velmor::Core {

HotObjectHooks& Hooks()
{
    static HotObjectHooks hooks;
    return hooks;
}

Interp::Instance CarriedInstance(Engine::Component& component, Interp::Domain& domain)
{
    if (Hooks().carriedInstance)
        return Hooks().carriedInstance(component, domain);
    // A carrier's interpreted component is the managed object bound to the carrier's id.
    auto instance = domain.ToInstance(Interp::Value(component.GetId()));
    if (!instance || !instance.Value().GetType().IsHot())
        return {};
    return instance.Value();
}

std::vector<Engine::Component*> CarriersOf(Engine::SceneObject& object, Interp::Domain& domain)
{
    std::vector<Engine::Component*> carriers;
    for (Engine::Component* component : object.GetAllComponents()) {
        if (component == object.transform())
            continue;
        // A carrier may be empty for a moment (a clone's, before its copy is set).
        if (Hooks().isCarrier ? Hooks().isCarrier(*component) : bool(CarriedInstance(*component, domain)))
            carriers.push_back(component);
    }
    return carriers;
}

void QueueOnMainThread(std::function<void()> work)
{
    if (Hooks().queueOnMainThread)
        Hooks().queueOnMainThread(std::move(work));
    else
        Tasks::MainThread::Post(std::move(work));
}

}
