#pragma once

#include "boot/i_register_helper.h"

// The project's own registration classes (namespace Velmor.Helper), run first by the registration
// discovery: the place where a game adds its delegate converters, delegate shapes and value type
// binders. Main thread, during the boot.
namespace Velmor::Helper {

class DelegateConvertorRegister final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

class FunctionDelegateRegister final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

// Action (2D collider), action (vector3), action (string, byte array).
class MethodDelegateRegister final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

class ValueTypeBinderRegister final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

}
