#pragma once

namespace Interp {
class Domain;
}

namespace Velmor::Interface {

// A registration class: registers something (adaptors, delegates, binders, redirections) with an
// interpreter domain. Found and run by LoadOstrel::InitializeOstrel; each run makes a new instance
// through the class's parameterless factory. Main thread.
class IRegisterHelper {
public:
    virtual ~IRegisterHelper() = default;
    // Registers with `appdomain`; an error raised here ends the discovery and reaches its caller.
    virtual void Register(Interp::Domain& appdomain) = 0;
};

}
