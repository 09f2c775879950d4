#include "boot/registration/registrations.h"

#include "boot/registration/callback_types.h"
#include "platform/interp/domain.h"

#include <array>

namespace Velmor::Core {

namespace {

using Interp::Instance;
using Interp::Value;
using Engine::ObjectId;

// A converter wraps the generic callable of the target's own signature into the target type.
template<typename Target, typename Signature>
void Convert(Interp::Domain& domain)
{
    domain.RegisterDelegateConvertor<Target, Signature>([](std::function<Signature> act) { return Target { std::move(act) }; });
}

constexpr std::array kRows = {
    RegistrationRow { "predicate on a string", [](Interp::Domain& d) { Convert<StringPredicate, bool(std::string)>(d); } },
    RegistrationRow { "thread entry with one argument", [](Interp::Domain& d) { Convert<ParameterizedThreadStart, void(Value)>(d); } },
    RegistrationRow { "web-socket message handler", [](Interp::Domain& d) { Convert<WebSocketMessageHandler, void(Value, Instance)>(d); } },
    RegistrationRow { "engine event callback with a string", [](Interp::Domain& d) { Convert<EngineEventCallback<std::string>, void(std::string)>(d); } },
    RegistrationRow { "engine event callback with a bool", [](Interp::Domain& d) { Convert<EngineEventCallback<bool>, void(bool)>(d); } },
    RegistrationRow { "thread-pool work callback", [](Interp::Domain& d) { Convert<WaitCallback, void(Value)>(d); } },
    RegistrationRow { "engine event callback without arguments", [](Interp::Domain& d) { Convert<EngineEventCallback<>, void()>(d); } },
    RegistrationRow { "engine event callback with a float", [](Interp::Domain& d) { Convert<EngineEventCallback<float>, void(float)>(d); } },
    RegistrationRow { "unhandled-exception handler", [](Interp::Domain& d) { Convert<UnhandledExceptionHandler, void(Value, Instance)>(d); } },
    RegistrationRow { "predicate on an engine object", [](Interp::Domain& d) { Convert<EngineObjectPredicate, bool(ObjectId)>(d); } },
    RegistrationRow { "predicate on an interpreted instance", [](Interp::Domain& d) { Convert<InstancePredicate, bool(Instance)>(d); } },
    RegistrationRow { "engine event callback with an int", [](Interp::Domain& d) { Convert<EngineEventCallback<int32_t>, void(int32_t)>(d); } },
    RegistrationRow { "callback with a JSON value", [](Interp::Domain& d) { Convert<JsonValueCallback, void(Instance)>(d); } },
    RegistrationRow { "engine event callback without arguments, again", [](Interp::Domain& d) { Convert<EngineEventCallback<>, void()>(d); } },
    RegistrationRow { "thread entry without argument", [](Interp::Domain& d) { Convert<ThreadStart, void()>(d); } },
    RegistrationRow { "predicate on an iterator adaptor object", [](Interp::Domain& d) { Convert<IteratorAdaptorPredicate, bool(Instance)>(d); } },
    RegistrationRow { "predicate on a component adaptor object", [](Interp::Domain& d) { Convert<ComponentAdaptorPredicate, bool(ObjectId)>(d); } },
    RegistrationRow { "timer tick handler", [](Interp::Domain& d) { Convert<TimerElapsedHandler, void(Value, Instance)>(d); } },
    RegistrationRow { "predicate on a key/value pair", [](Interp::Domain& d) { Convert<KeyValuePredicate, bool(Instance)>(d); } },
    RegistrationRow { "unobserved-task-exception handler", [](Interp::Domain& d) { Convert<UnobservedTaskExceptionHandler, void(Value, Instance)>(d); } },
    RegistrationRow { "predicate on a scene object", [](Interp::Domain& d) { Convert<SceneObjectPredicate, bool(ObjectId)>(d); } },
};

}

void RegisterDelegateConvertor::Register(Interp::Domain& appdomain)
{
    for (auto const& row : kRows)
        row.add(appdomain);
}

std::span<RegistrationRow const> RegisterDelegateConvertor::Rows()
{
    return kRows;
}

}
