#pragma once

#include "platform/engine/fwd.h"
#include "platform/engine/objects/object.h"
#include "platform/interp/fwd.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"
#include "platform/tasks/task.h"

namespace Velmor::Core {

// The steps both carriers take when they activate their interpreted object. Main thread.
class CarrierActivation {
public:
    // Waits (1 ms delays) while the game plays and the carrier's scene object is inactive. True when
    // the activation goes on: the carrier lives, is not destroyed (`destroyed`, its own flag, is read
    // only while it lives) and the game plays.
    static Tasks::Task<bool> WaitForActiveObject(Engine::Ref<Engine::Component> carrier, bool const& destroyed);

    // Calls a parameterless method of the activation; false when it failed, the error (a null
    // reference included) logged against `context` with its interpreted stack.
    static bool Call(Interp::Domain& domain, Interp::Method method, Interp::Instance const& instance, Engine::Object* context);
};

}
