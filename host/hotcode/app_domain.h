#pragma once

namespace Interp {
class Domain;
}

namespace Velmor::Core {

// The interpreter domain of the run: the last boot's (InitVelmor.Appdomain), or that of a tool that
// loaded the hot assembly itself. The hot-object services reach the interpreted code through it, so
// it lives below them. Null before the first boot; never disposed. Main thread.
class AppDomain {
public:
    static Interp::Domain* Current();
    static void Set(Interp::Domain* domain);
};

}
