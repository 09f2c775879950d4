#pragma once

#include "platform/interp/type.h"

namespace Velmor::Core {

// The parameterless lifecycle methods of an interpreted class, each the one FindMethod(name, 0)
// finds (the class's own first, then its bases'), resolved in one walk the first time a class is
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

    // All none for none.
    static LifecycleMethods const& Of(Interp::Type type);
};

}
