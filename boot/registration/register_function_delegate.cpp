#include "boot/registration/registrations.h"

#include "platform/engine/objects/object.h"
#include "platform/interp/domain.h"

#include <array>

namespace Velmor::Core {

namespace {

using Interp::Instance;
using Interp::Value;
using Engine::ObjectId;

// Types as in register_method_delegate.cpp; type handles, parameter descriptions, tasks, lists and
// sequences are managed objects (Instance), adaptor objects their managed objects too, except the
// component adaptor, an engine object (its handle).
constexpr std::array kRows = {
    RegistrationRow { "function (string) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(std::string)>(); } },
    RegistrationRow { "function (object) -> string", [](Interp::Domain& d) { d.RegisterFunctionDelegate<std::string(Value)>(); } },
    RegistrationRow { "function (parameter description) -> string", [](Interp::Domain& d) { d.RegisterFunctionDelegate<std::string(Instance)>(); } },
    RegistrationRow { "function () -> task of interpreted instance", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Instance()>(); } },
    RegistrationRow { "function (engine object) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(ObjectId)>(); } },
    RegistrationRow { "function () -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool()>(); } },
    RegistrationRow { "function (parameter description) -> type handle", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Instance(Instance)>(); } },
    RegistrationRow { "function (type handle) -> string", [](Interp::Domain& d) { d.RegisterFunctionDelegate<std::string(Instance)>(); } },
    RegistrationRow { "function (object) -> type handle", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Instance(Value)>(); } },
    RegistrationRow { "function () -> object", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Value()>(); } },
    RegistrationRow { "function (list of interpreted instance) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(Instance)>(); } },
    RegistrationRow { "function (list of interpreted instance) -> sequence of interpreted instance", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Instance(Instance)>(); } },
    RegistrationRow { "function () -> float", [](Interp::Domain& d) { d.RegisterFunctionDelegate<float()>(); } },
    RegistrationRow { "function () -> task", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Instance()>(); } },
    RegistrationRow { "function (iterator adaptor object) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(Instance)>(); } },
    RegistrationRow { "function (iterator adaptor object) -> string", [](Interp::Domain& d) { d.RegisterFunctionDelegate<std::string(Instance)>(); } },
    RegistrationRow { "function (component adaptor object) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(ObjectId)>(); } },
    RegistrationRow { "function (interpreted instance) -> string", [](Interp::Domain& d) { d.RegisterFunctionDelegate<std::string(Instance)>(); } },
    RegistrationRow { "function (key/value pair) -> interpreted instance", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Instance(Instance)>(); } },
    RegistrationRow { "function (key/value pair) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(Instance)>(); } },
    RegistrationRow { "function (key/value pair) -> string", [](Interp::Domain& d) { d.RegisterFunctionDelegate<std::string(Instance)>(); } },
    RegistrationRow { "function (type handle) -> type handle", [](Interp::Domain& d) { d.RegisterFunctionDelegate<Instance(Instance)>(); } },
    RegistrationRow { "function (component adaptor object) -> string", [](Interp::Domain& d) { d.RegisterFunctionDelegate<std::string(ObjectId)>(); } },
    RegistrationRow { "function (scene object) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(ObjectId)>(); } },
};

}

void RegisterFunctionDelegate::Register(Interp::Domain& appdomain)
{
    for (auto const& row : kRows)
        row.add(appdomain);
}

std::span<RegistrationRow const> RegisterFunctionDelegate::Rows()
{
    return kRows;
}

}
