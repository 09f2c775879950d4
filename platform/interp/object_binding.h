#pragma once

#include "platform/core/object_id.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"

namespace Interp {

class Domain;

// What the bridge asks about the native objects it proxies and the value types it copies. The bridge
// knows no engine type: the side that does (interp/engine) answers, installed by the composition root
// before the first domain is made. Main thread.
class ObjectBinding {
public:
    virtual ~ObjectBinding() = default;

    // Binds what every new domain needs (the value types that cross as their C++ structs).
    virtual Result<void> BindDomain(Domain& domain) = 0;
    // Lets go of everything the native side holds of a domain about to be unloaded (managed
    // listeners on native events, running managed routines).
    virtual void UnbindDomain(Domain& domain) = 0;
    // Whether a native object with this id lives.
    virtual bool Exists(Velmor::ObjectId id) const = 0;
    // The managed class a live object's proxy has in `domain`; an empty type when it is gone.
    virtual Type ProxyClass(Domain& domain, Velmor::ObjectId id) const = 0;

    // The one binding; null until one is installed, and then no native object crosses.
    static ObjectBinding* Installed();
    // Installs `binding` (which outlives the runtime); installing the same one again does nothing.
    static void Install(ObjectBinding* binding);
};

}
