#include "boot/registration/registrations.h"

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/interp/domain.h"

#include <array>

namespace Velmor::Core {

namespace {

using Interp::Instance;
using Interp::Value;
using Engine::ObjectId;

// object: Value; engine objects (scene objects, transforms, UI components): their handles; other
// managed objects (event data, lists, arrays, interpreted instances, delegates): Instance.
constexpr std::array kRows = {
    RegistrationRow { "action (object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value>(); } },
    RegistrationRow { "action (object, object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value, Value>(); } },
    RegistrationRow { "action (object, object, object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value, Value, Value>(); } },
    RegistrationRow { "action (object, object, object, object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value, Value, Value, Value>(); } },
    RegistrationRow { "action (64-bit int)", [](Interp::Domain& d) { d.RegisterMethodDelegate<int64_t>(); } },
    RegistrationRow { "action (object, web-socket message event data)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value, Instance>(); } },
    RegistrationRow { "action (object, timer event data)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value, Instance>(); } },
    RegistrationRow { "action (array of object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Instance>(); } },
    RegistrationRow { "action (socket event)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Instance>(); } },
    RegistrationRow { "action (engine object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId>(); } },
    RegistrationRow { "action (object), again", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value>(); } },
    RegistrationRow { "function (interpreted instance) -> bool", [](Interp::Domain& d) { d.RegisterFunctionDelegate<bool(Instance)>(); } },
    RegistrationRow { "action (list of engine object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Instance>(); } },
    RegistrationRow { "action (dictionary from string to engine object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Instance>(); } },
    RegistrationRow { "action (bool)", [](Interp::Domain& d) { d.RegisterMethodDelegate<bool>(); } },
    RegistrationRow { "action (float)", [](Interp::Domain& d) { d.RegisterMethodDelegate<float>(); } },
    RegistrationRow { "action (object, unhandled-exception event data)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value, Instance>(); } },
    RegistrationRow { "action (bool), again", [](Interp::Domain& d) { d.RegisterMethodDelegate<bool>(); } },
    RegistrationRow { "action (bool, scene object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<bool, ObjectId>(); } },
    RegistrationRow { "action (int, int)", [](Interp::Domain& d) { d.RegisterMethodDelegate<int32_t, int32_t>(); } },
    RegistrationRow { "action (string)", [](Interp::Domain& d) { d.RegisterMethodDelegate<std::string>(); } },
    RegistrationRow { "action (interpreted instance)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Instance>(); } },
    RegistrationRow { "action (scene object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId>(); } },
    RegistrationRow { "action (UI component base, engine object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId, ObjectId>(); } },
    RegistrationRow { "action (transform, engine object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId, ObjectId>(); } },
    RegistrationRow { "action (scene object), again", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId>(); } },
    RegistrationRow { "action (int)", [](Interp::Domain& d) { d.RegisterMethodDelegate<int32_t>(); } },
    RegistrationRow { "action (scene object, action ())", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId, Instance>(); } },
    RegistrationRow { "action (scene object, pointer event data)", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId, Instance>(); } },
    RegistrationRow { "action (object, unobserved-task-exception event data)", [](Interp::Domain& d) { d.RegisterMethodDelegate<Value, Instance>(); } },
    RegistrationRow { "action (64-bit int, 64-bit int)", [](Interp::Domain& d) { d.RegisterMethodDelegate<int64_t, int64_t>(); } },
    RegistrationRow { "action (bool, bool)", [](Interp::Domain& d) { d.RegisterMethodDelegate<bool, bool>(); } },
    RegistrationRow { "action (float, float)", [](Interp::Domain& d) { d.RegisterMethodDelegate<float, float>(); } },
    RegistrationRow { "action (string, string)", [](Interp::Domain& d) { d.RegisterMethodDelegate<std::string, std::string>(); } },
    RegistrationRow { "action (scene object, scene object)", [](Interp::Domain& d) { d.RegisterMethodDelegate<ObjectId, ObjectId>(); } },
    RegistrationRow { "action (int, int), again", [](Interp::Domain& d) { d.RegisterMethodDelegate<int32_t, int32_t>(); } },
};

}

void RegisterMethodDelegate::Register(Interp::Domain& appdomain)
{
    // The parameterless action is the shape every engine UI callback is made from.
    appdomain.RegisterMethodDelegate<>();
    for (auto const& row : kRows)
        row.add(appdomain);
}

std::span<RegistrationRow const> RegisterMethodDelegate::Rows()
{
    return kRows;
}

}
