#pragma once

// Conversions between Values and managed data; bridge internals.

#include "platform/interp/domain.h"
#include "platform/interp/fwd.h"
#include "platform/interp/result.h"
#include "platform/interp/value.h"

#include <cstddef>

namespace Interp {

class Marshal {
public:
    // Storage of one argument while a call is prepared. Lives on the native stack, so the collector
    // (which scans native stacks conservatively) sees any object pointer in it.
    struct Slot {
        alignas(16) std::byte bytes[64];
    };
    static constexpr size_t kMaxArguments = 16;

    // The Value of a managed object: boxed numbers and enumerations become numbers, strings strings,
    // engine proxies engine objects, boxed blittable structs Struct values, anything else an Instance.
    static Value FromObject(Domain& domain, MonoObject* object);
    // A managed object for a value, boxing numbers and structs; checked against `expected` when given.
    static Result<MonoObject*> ToObject(Domain& domain, Value const& value, MonoClass* expected);
    // What a parameter (or field) of `type` receives for `value`: a pointer into `slot` for value
    // types, the object pointer itself for reference types (Mono's calling convention for
    // mono_runtime_invoke and field stores).
    static Result<void*> ToArgument(Domain& domain, Value const& value, MonoType* type, Slot& slot);
    // The target object of an instance call: an Instance's object or an engine object's proxy.
    static Result<MonoObject*> TargetObject(Domain& domain, Value const& target);
    // The engine proxy of an id, made when the domain has none alive; null for a gone object.
    static Result<MonoObject*> Proxy(Domain& domain, Velmor::ObjectId id);
    static std::optional<Velmor::ObjectId> EngineId(MonoObject* object);
};

}
