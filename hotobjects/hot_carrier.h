#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/instance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Component;
class SceneObject;
}

namespace Velmor::Core {

// What every carrier of an interpreted object offers (the component carrier, the non-component
// carrier, and any other cross-binding adaptor component): the instance it holds, possibly none.
class IHotCarrier {
public:
    virtual ~IHotCarrier() = default;
    virtual Interp::Instance const& HotInstance() const = 0;
    virtual Interp::Domain* HotDomain() const = 0;
};

// The interpreted instance a component carries, none for a component that is no carrier: a carrier
// of this layer holds it, the component of any other cross-binding adaptor is bound to it in `domain`.
Interp::Instance CarriedInstance(Engine::Component& component, Interp::Domain& domain);
// Every carrier of a scene object, in component order (an empty one of this layer included: a
// clone's carrier is empty until its copy is set). Main thread.
std::vector<Engine::Component*> CarriersOf(Engine::SceneObject& object, Interp::Domain& domain);

// Attaches the calling thread to the runtime unless it is known to it already (the main thread, a
// managed thread, or one attached before); it stays attached until it ends. Any thread.
void EnsureThreadAttached();

// The domain a managed object lives in, or null for none. Main thread.
Interp::Domain* DomainOf(Interp::Instance const& instance);
// A hash of the object that stays the same when the collector moves it; 0 for none.
int32_t StableHash(Interp::Instance const& instance);
// The full name of the instance's class; empty for none.
std::string HotTypeName(Interp::Instance const& instance);

}
