/*
 * Records which managed struct stands for which C++ type, after checking that the two can share
 * bytes, and answers lookups in both directions from two maps.
 */
#include "platform/interp/value_type_binders.h"

#include <string>

namespace Interp {

Result<void> ValueTypeBinders::Bind(std::type_index cppType, size_t size, Type type, std::string_view managedTypeName)
{
    // Tested first, since the checks below ask the type about itself.
    if (!type)
        return Error::Managed("System.TypeLoadException", "no value type " + std::string(managedTypeName));
    if (!type.IsValueType() || !type.IsBlittable())
        return Error::Managed("System.ArgumentException", std::string(managedTypeName) + " is not a blittable struct");
    // The sizes must match exactly: a 16-byte struct for a 12-byte C++ type fails, with both
    // numbers in the message.
    if (type.ValueSize() != size)
        return Error::Managed("System.ArgumentException", std::string(managedTypeName) + " holds " + std::to_string(type.ValueSize()) + " bytes, the C++ type " + std::to_string(size));
    _byCpp.insert_or_assign(cppType, type.Raw());
    _byManaged.insert_or_assign(type.Raw(), cppType);
    return {};
}

Type ValueTypeBinders::BoundType(std::type_index cppType) const
{
    auto it = _byCpp.find(cppType);
    return it == _byCpp.end() ? Type() : Type(it->second);
}

std::optional<std::type_index> ValueTypeBinders::CppTypeOf(MonoClass* valueType) const
{
    auto it = _byManaged.find(valueType);
    if (it == _byManaged.end())
        return std::nullopt;
    return it->second;
}

}
