#include "boot/registration/registrations.h"

#include "host/host_error.h"
#include "platform/engine/math_types.h"
#include "platform/interp/domain.h"

#include <array>

namespace Velmor::Core {

namespace {

template<typename T>
void Bind(Interp::Domain& domain, std::string_view managedType)
{
    // The managed struct's operators are JIT-compiled methods of the struct itself, so binding the
    // layout is all it takes for values to stay unboxed and their operations native.
    if (auto bound = domain.RegisterValueTypeBinder<T>(managedType); !bound)
        throw HostError(HostErrorKind::InvalidOperation, bound.GetError().FullText());
}

constexpr std::array kRows = {
    RegistrationRow { "vector3", [](Interp::Domain& d) { Bind<Engine::Vector3>(d, "Engine.Vector3"); } },
    RegistrationRow { "quaternion", [](Interp::Domain& d) { Bind<Engine::Quaternion>(d, "Engine.Quaternion"); } },
    RegistrationRow { "vector2", [](Interp::Domain& d) { Bind<Engine::Vector2>(d, "Engine.Vector2"); } },
};

}

void RegisterValueTypeBinder::Register(Interp::Domain& appdomain)
{
    for (auto const& row : kRows)
        row.add(appdomain);
}

std::span<RegistrationRow const> RegisterValueTypeBinder::Rows()
{
    return kRows;
}

}
