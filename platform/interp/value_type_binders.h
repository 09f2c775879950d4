#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"

#include <optional>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace Interp {

// A domain's value type binders: which blittable managed struct holds the bytes of which C++ type,
// both ways. Main thread.
class ValueTypeBinders {
public:
    // Binds `cppType` (of `size` bytes) to `type`, the struct found for `managedTypeName`. Fails when
    // the type is none, not a blittable struct, or of another size. Binding again replaces.
    Result<void> Bind(std::type_index cppType, size_t size, Type type, std::string_view managedTypeName);
    // The managed struct bound to a C++ type, or none.
    Type BoundType(std::type_index cppType) const;
    // The C++ type bound to a managed struct, if any.
    std::optional<std::type_index> CppTypeOf(MonoClass* valueType) const;

private:
    std::unordered_map<std::type_index, MonoClass*> _byCpp;
    std::unordered_map<MonoClass*, std::type_index> _byManaged;
};

}
