#pragma once

#include "boot/i_register_helper.h"

#include <span>
#include <string_view>

namespace Interp {
class Domain;
}

// The framework's registration classes (namespace Velmor.Core), run by LoadOstrel::InitializeOstrel in
// this order after the project's own (project/). Each registers with one new domain; none keeps
// state of its own except where said. Main thread, during the boot, before interpreted code runs.
namespace Velmor::Core {

// One row of a registration table: what it registers, as text, and the registration itself.
struct RegistrationRow {
    std::string_view text;
    void (*add)(Interp::Domain& domain);
};

// Every cross-binding adaptor of the host, in the order they were added (see AddAdaptor); an adaptor
// the domain refuses is skipped without a message.
class RegisterAdaptors final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

// The delegate converters: managed delegates become the host callback types of callback_types.h.
class RegisterDelegateConvertor final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
    static std::span<RegistrationRow const> Rows();
};

// The function delegate shapes.
class RegisterFunctionDelegate final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
    static std::span<RegistrationRow const> Rows();
};

// The serialisation libraries' own interpreter hooks. This host ships none of those libraries
// (protocol buffers, a JSON mapper for interpreted types, a compact object serialiser), so there is
// nothing to call; the class keeps its place in the order.
class RegisterLibraries final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

// The JSON mapper's exporters and importers (process-wide; running them again replaces them with
// equal ones): 32-bit floats, and every element type of Velmor.Core.BindableProperty. The
// tamper-resistant value types are not part of this host, so their 28 rows are absent.
class RegisterJsonMapper final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

// The method (action) delegate shapes.
class RegisterMethodDelegate final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
    static std::span<RegistrationRow const> Rows();
};

// The engine-method redirections (redirections.h).
class RegisterMethodRedirection final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
};

// The value type binders: vector3, quaternion, vector2. The tamper-resistant integer of the list is
// not part of this host.
class RegisterValueTypeBinder final : public Velmor::Interface::IRegisterHelper {
public:
    void Register(Interp::Domain& appdomain) override;
    static std::span<RegistrationRow const> Rows();
};

}
