/*
 * Decides whether a managed method can stand behind a callable of a given C++ signature. A shape
 * has to be registered first; Check then compares the method's parameters and result with it, one
 * by one, through Fits. Both refusals carry the managed signature in their message.
 */
#include "platform/interp/delegate_shapes.h"

#include "platform/interp/instance.h"
#include "platform/interp/value.h"
#include "platform/interp/value_type_binders.h"

#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>

#include <algorithm>
#include <string>

namespace Interp {

namespace {

// Whether a managed parameter or result type fits the C++ type of a delegate shape.
bool Fits(ValueTypeBinders const& valueTypes, std::type_index cpp, Type managed)
{
    struct Primitive {
        std::type_index cpp;
        int kind;
    };
    // The pairs are exact and nothing widens: an int32_t takes MONO_TYPE_I4 but not MONO_TYPE_I8.
    static Primitive const primitives[] = {
        { typeid(bool), MONO_TYPE_BOOLEAN },
        { typeid(char16_t), MONO_TYPE_CHAR },
        { typeid(int8_t), MONO_TYPE_I1 },
        { typeid(uint8_t), MONO_TYPE_U1 },
        { typeid(int16_t), MONO_TYPE_I2 },
        { typeid(uint16_t), MONO_TYPE_U2 },
        { typeid(int32_t), MONO_TYPE_I4 },
        { typeid(uint32_t), MONO_TYPE_U4 },
        { typeid(int64_t), MONO_TYPE_I8 },
        { typeid(uint64_t), MONO_TYPE_U8 },
        { typeid(float), MONO_TYPE_R4 },
        { typeid(double), MONO_TYPE_R8 },
    };
    // A method without a result has no return type here, so void pairs only with a None type.
    if (cpp == std::type_index(typeid(void)))
        return managed.IsNone();
    if (managed.IsNone())
        return false;
    // The underlying type sees through enums: an enum stored as a 32-bit int gives MONO_TYPE_I4
    // and fits int32_t.
    int kind = mono_type_get_type(mono_type_get_underlying_type(managed.RawType()));
    for (Primitive const& p : primitives) {
        if (p.cpp == cpp)
            return kind == p.kind;
    }
    if (cpp == std::type_index(typeid(std::string)))
        return kind == MONO_TYPE_STRING;
    // Value takes what is left, structs included; Instance and ObjectId take reference types only.
    if (cpp == std::type_index(typeid(Value)) || cpp == std::type_index(typeid(Instance)) || cpp == std::type_index(typeid(Velmor::ObjectId)))
        return !managed.IsValueType() || cpp == std::type_index(typeid(Value));
    if (Type bound = valueTypes.BoundType(cpp))
        return bound == managed;
    return false;
}

}

void DelegateShapes::Add(DelegateShape shape)
{
    if (!Has(shape))
        _shapes.push_back(std::move(shape));
}

bool DelegateShapes::Has(DelegateShape const& shape) const
{
    return std::find(_shapes.begin(), _shapes.end(), shape) != _shapes.end();
}

Result<Method> DelegateShapes::Check(DelegateShape const& shape, Method method, std::string_view what, ValueTypeBinders const& valueTypes) const
{
    if (method.IsNone())
        return Error::Managed("System.ArgumentNullException", std::string("no method for the ") + std::string(what));
    auto parameters = method.ParameterTypes();
    // Built ahead of the checks because both errors quote it, for example
    // "(System.Int32,System.String) -> System.Void".
    std::string managedShape = "(";
    for (size_t i = 0; i < parameters.size(); i++)
        managedShape += (i ? "," : "") + parameters[i].FullName();
    managedShape += ") -> " + (method.ReturnsVoid() ? std::string("System.Void") : method.ReturnType().FullName());
    if (!Has(shape))
        return Error::Managed("System.InvalidOperationException", "no delegate signature registered for the shape of " + method.Key() + " " + managedShape);
    // The counts are compared first, so the loop below cannot index past the shape's parameters.
    bool fits = parameters.size() == shape.parameters.size() && Fits(valueTypes, shape.result, method.ReturnType());
    for (size_t i = 0; fits && i < parameters.size(); i++)
        fits = Fits(valueTypes, shape.parameters[i], parameters[i]);
    if (!fits)
        return Error::Managed("System.InvalidCastException", method.Key() + " " + managedShape + " does not fit the callable's shape");
    return method;
}

}
