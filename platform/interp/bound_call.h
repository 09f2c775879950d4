#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"

#include <cstdint>

namespace Interp {

class Value;

// A parameterless method bound to its target, for calls made again and again (each frame's Update).
// It pins its target, so the object cannot move and the call needs no handle lookup; the target stays
// alive while the BoundCall lives. Move-only. Main thread.
class BoundCall {
public:
    BoundCall() = default;
    // Binds `method` (instance or static, no parameters; a virtual method resolved on the target's
    // class) to `target` (none for a static method).
    static Result<BoundCall> Create(Domain& domain, Value const& target, Method method);
    ~BoundCall();
    BoundCall(BoundCall&& other) noexcept;
    BoundCall& operator=(BoundCall&& other) noexcept;
    BoundCall(BoundCall const&) = delete;
    BoundCall& operator=(BoundCall const&) = delete;

    // No call bound (default made, or moved from); the method bound.
    bool IsNone() const { return _thunk == nullptr; }
    Method GetMethod() const { return _method; }
    // Calls the method; its result, if any, is dropped. A managed exception comes back as the error.
    Result<void> Invoke() const;

private:
    MonoDomain* _domain = nullptr;
    Method _method;
    uint32_t _pin = 0;
    MonoObject* _target = nullptr;
    void* _thunk = nullptr;
};

}
