/*
 * Finds the interpreted instance behind an engine component and collects the components of a scene
 * object that are carriers, with small helpers that read an instance's domain, hash and type name
 * and attach a thread to the runtime.
 */
#include "hotobjects/hot_carrier.h"

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/cross_binding_adaptor.h"
#include "platform/interp/domain.h"
#include "platform/interp/runtime.h"

#include <algorithm>

namespace Velmor::Core {

Interp::Instance CarriedInstance(Engine::Component& component, Interp::Domain& domain)
{
    if (auto* carrier = dynamic_cast<IHotCarrier*>(&component))
        return carrier->HotInstance();
    // A component that is no IHotCarrier is looked up by its engine id. The managed object counts
    // only when its type is hot, so a failed lookup and an ordinary engine component both give an
    // empty instance.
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
        // A carrier class of an adaptor is a carrier even while it holds nothing (a fresh clone's).
        bool carrierClass = std::any_of(domain.CrossBindingAdaptors().begin(), domain.CrossBindingAdaptors().end(),
            [&](auto const& adaptor) { return adaptor->AdaptorTypeName() == component->TypeName(); });
        if (carrierClass || dynamic_cast<IHotCarrier*>(component) || CarriedInstance(*component, domain))
            carriers.push_back(component);
    }
    return carriers;
}

void EnsureThreadAttached()
{
    // The early return also keeps the thread_local below from being built, since it is constructed
    // only when control reaches its declaration. On a newly attached thread it is destroyed at
    // thread end.
    if (!Interp::Runtime::IsStarted() || Interp::Runtime::IsThreadAttached())
        return;
    // Only threads the runtime does not know: detaching a managed thread at its end would finalize
    // it twice.
    thread_local Interp::Runtime::ThreadAttachment attachment;
}

Interp::Domain* DomainOf(Interp::Instance const& instance)
{
    return instance.GetDomain();
}

int32_t StableHash(Interp::Instance const& instance)
{
    return instance.Hash();
}

std::string HotTypeName(Interp::Instance const& instance)
{
    return instance ? instance.GetType().FullName() : std::string();
}

}
