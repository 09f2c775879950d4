#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"

#include <string_view>
#include <typeindex>
#include <vector>

namespace Interp {

class ValueTypeBinders;

// The C++ signature a managed delegate or method may become a callable of: parameter types and result.
struct DelegateShape {
    std::vector<std::type_index> parameters;
    std::type_index result;
    friend bool operator==(DelegateShape const&, DelegateShape const&) = default;

    template<typename Signature>
    static DelegateShape Of() { return Builder<Signature>::Build(); }

private:
    template<typename Signature>
    struct Builder;
    template<typename R, typename... Args>
    struct Builder<R(Args...)> {
        static DelegateShape Build() { return { { std::type_index(typeid(Args))... }, std::type_index(typeid(R)) }; }
    };
};

// A domain's registered delegate shapes. Main thread.
class DelegateShapes {
public:
    // Registering a shape again changes nothing.
    void Add(DelegateShape shape);
    bool Has(DelegateShape const& shape) const;
    // Checks a callable of `shape` can be made for `method` (the shape registered, every parameter and
    // the result fitting, structs through `valueTypes`); the method to call. `what` names the callable
    // in messages.
    Result<Method> Check(DelegateShape const& shape, Method method, std::string_view what, ValueTypeBinders const& valueTypes) const;

private:
    std::vector<DelegateShape> _shapes;
};

}
