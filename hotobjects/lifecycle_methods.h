#pragma once

#include "platform/engine/ui/event_data.h"
#include "platform/interp/type.h"

#include <array>

namespace Velmor::Core {

// The parameterless lifecycle methods of an interpreted class (and its one-parameter UI event
// handlers), each the one FindMethod(name, 0) (or FindMethod(name, 1)) finds (the class's own first, then its bases'), resolved in one walk the first time a class is
// asked for and kept: classes stay for the process. Main thread.
struct LifecycleMethods {
    Interp::Method Awake;
    Interp::Method OnEnable;
    Interp::Method Start;
    Interp::Method FixedUpdate;
    Interp::Method Update;
    Interp::Method LateUpdate;
    Interp::Method OnDisable;
    Interp::Method OnDestroy;
    // The UI event handlers by kind ("OnPointerClick" for PointerClick ...), each taking the event's
    // data, and the kinds there are handlers for.
    std::array<Interp::Method, Engine::UI::kEventTriggerTypeCount> uiEvents;
    Engine::UI::EventMask uiEventMask = 0;

    // All none for none.
    static LifecycleMethods const& Of(Interp::Type type);
};

}
