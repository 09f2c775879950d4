/*
 * Converts between the bridge's Value and what Mono works with: objects, boxed values and raw
 * argument pointers. FromObject brings managed results out, while ToObject, ToArgument and
 * TargetObject send values in and share the same helpers for primitives and structs. Engine
 * objects cross as ids, and Proxy finds or creates the managed object that stands for an id in a
 * domain. The object pointers returned are raw, so they must be used or put in a handle before
 * anything else can allocate.
 */
#include "platform/interp/marshal.h"

#include "platform/interp/object_binding.h"
#include "platform/interp/bridge_internal.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace Interp {

namespace {

template<typename T>
T const& Unboxed(MonoObject* object)
{
    return *static_cast<T const*>(mono_object_unbox(object));
}

// Primitive element kinds by their boxed class.
Value FromPrimitive(int kind, void const* data)
{
    // The argument serves only to choose T. Copying the bytes avoids any demand on the alignment
    // or the declared type of the data.
    auto read = [data]<typename T>(T) {
        T v;
        std::memcpy(&v, data, sizeof v);
        return v;
    };
    switch (kind) {
    case MONO_TYPE_BOOLEAN:
        return Value(read(uint8_t {}) != 0);
    case MONO_TYPE_CHAR:
        return Value(read(char16_t {}));
    case MONO_TYPE_I1:
        return Value(read(int8_t {}));
    case MONO_TYPE_U1:
        return Value(read(uint8_t {}));
    case MONO_TYPE_I2:
        return Value(read(int16_t {}));
    case MONO_TYPE_U2:
        return Value(read(uint16_t {}));
    case MONO_TYPE_I4:
        return Value(read(int32_t {}));
    case MONO_TYPE_U4:
        return Value(read(uint32_t {}));
    // A native int is read as eight bytes, which relies on a 64-bit process.
    case MONO_TYPE_I8:
    case MONO_TYPE_I:
        return Value(read(int64_t {}));
    case MONO_TYPE_U8:
    case MONO_TYPE_U:
        return Value(read(uint64_t {}));
    case MONO_TYPE_R4:
        return Value(read(float {}));
    case MONO_TYPE_R8:
        return Value(read(double {}));
    default:
        return Value();
    }
}

// Relies on Mono's numbering, where boolean, char, the sized integers and the two float kinds are
// consecutive; the native ints lie outside that range and are tested separately.
bool IsPrimitiveKind(int kind)
{
    return (kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8) || kind == MONO_TYPE_I || kind == MONO_TYPE_U;
}

// Writes `value` as a primitive of `kind` into `out`; false when it is no number (or no bool for a
// boolean).
bool WritePrimitive(Value const& value, int kind, void* out)
{
    // The type of v decides how many bytes are written, so each case below must convert to exactly
    // the width of its kind.
    auto write = [out](auto v) {
        std::memcpy(out, &v, sizeof v);
        return true;
    };
    if (kind == MONO_TYPE_BOOLEAN) {
        auto b = value.AsBool();
        return b && write(uint8_t(*b ? 1 : 0));
    }
    // The cases below dereference the result of AsNumber without a test and depend on this check.
    if (!value.IsNumber())
        return false;
    switch (kind) {
    case MONO_TYPE_CHAR:
        return write(*value.AsNumber<char16_t>());
    case MONO_TYPE_I1:
        return write(*value.AsNumber<int8_t>());
    case MONO_TYPE_U1:
        return write(*value.AsNumber<uint8_t>());
    case MONO_TYPE_I2:
        return write(*value.AsNumber<int16_t>());
    case MONO_TYPE_U2:
        return write(*value.AsNumber<uint16_t>());
    case MONO_TYPE_I4:
        return write(*value.AsNumber<int32_t>());
    case MONO_TYPE_U4:
        return write(*value.AsNumber<uint32_t>());
    case MONO_TYPE_I8:
    case MONO_TYPE_I:
        return write(*value.AsNumber<int64_t>());
    case MONO_TYPE_U8:
    case MONO_TYPE_U:
        return write(*value.AsNumber<uint64_t>());
    case MONO_TYPE_R4:
        return write(*value.AsNumber<float>());
    case MONO_TYPE_R8:
        return write(*value.AsNumber<double>());
    default:
        return false;
    }
}

MonoClass* ClassOfKind(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Bool:
        return mono_get_boolean_class();
    case ValueKind::Char:
        return mono_get_char_class();
    case ValueKind::SByte:
        return mono_get_sbyte_class();
    case ValueKind::Byte:
        return mono_get_byte_class();
    case ValueKind::Int16:
        return mono_get_int16_class();
    case ValueKind::UInt16:
        return mono_get_uint16_class();
    case ValueKind::Int32:
        return mono_get_int32_class();
    case ValueKind::UInt32:
        return mono_get_uint32_class();
    case ValueKind::Int64:
        return mono_get_int64_class();
    case ValueKind::UInt64:
        return mono_get_uint64_class();
    case ValueKind::Single:
        return mono_get_single_class();
    case ValueKind::Double:
        return mono_get_double_class();
    default:
        return nullptr;
    }
}

Error CannotPass(Value const& value, MonoType* type)
{
    return Error::Managed("System.ArgumentException", "cannot pass " + value.Describe() + " as " + Type::FromMonoType(type).FullName());
}

// The managed struct a Struct value stands for, resolving a C++-made one through the binders.
Result<MonoClass*> StructClass(Domain& domain, StructValue const& s)
{
    // A managed type that is already known wins; the C++ type is looked up only without one, and
    // the answer depends on the binders of this domain.
    if (s.type)
        return s.type.Raw();
    if (s.cppType) {
        if (Type bound = domain.BoundValueType(*s.cppType))
            return bound.Raw();
        return Error::Managed("System.ArgumentException", std::string("no value type binder for ") + s.cppType->name());
    }
    return Error::Managed("System.ArgumentException", "struct value of unknown type");
}

}

// Accepts any object whose class is or derives from the engine object class. The result can be a
// none id, which differs from no result: the object is of the right class but names no engine
// object, so callers must test for both.
std::optional<Velmor::ObjectId> Marshal::EngineId(MonoObject* object)
{
    Internal::BridgeMethods const& bridge = Internal::Bridge();
    if (!object || !bridge.engineObject || !mono_object_isinst(object, bridge.engineObject))
        return std::nullopt;
    int64_t packed = 0;
    mono_field_get_value(object, bridge.engineId, &packed);
    return Velmor::ObjectId::FromPacked(uint64_t(packed));
}

// Picks the most independent form an object allows: null, text, number, struct bytes or engine id,
// and a strong handle only when none of these fits. The order matters, because value types must be
// dealt with before the engine id lookup, which is meant for reference objects.
Value Marshal::FromObject(Domain& domain, MonoObject* object)
{
    if (!object)
        return Value();
    MonoClass* klass = mono_object_get_class(object);
    if (klass == mono_get_string_class())
        return Value(Internal::ToUtf8(reinterpret_cast<MonoString*>(object)));
    if (mono_class_is_valuetype(klass)) {
        // The underlying type of an enumeration is its integer type, so an int-based enum value 3
        // comes out as the Int32 number 3 and loses its enum class.
        MonoType* type = mono_type_get_underlying_type(mono_class_get_type(klass));
        int kind = mono_type_get_type(type);
        if (IsPrimitiveKind(kind))
            return FromPrimitive(kind, mono_object_unbox(object));
        Type t(klass);
        if (t.IsBlittable()) {
            // The bytes are copied out, so the Value does not depend on the box staying alive or
            // in place. Structs that are not blittable stay boxed behind a handle instead.
            StructValue s { t, std::nullopt, std::vector<std::byte>(t.ValueSize()) };
            std::memcpy(s.bytes.data(), mono_object_unbox(object), s.bytes.size());
            s.cppType = domain._valueTypes.CppTypeOf(klass);
            return Value(std::move(s));
        }
        return Value(Instance(object));
    }
    // Objects whose class comes from a hot image skip the id lookup and stay instances, even when
    // the class derives from the engine object class.
    if (!Internal::IsHotImage(mono_class_get_image(klass))) {
        if (auto id = EngineId(object); id && !id->IsNone())
            return Value(*id);
    }
    return Value(Instance(object));
}

// A successful null means that there is no object to stand for: no binding is installed, the
// engine object is gone, or it has no proxy class. Errors are kept for a missing binding assembly
// or a failed creation, so callers must tell the two apart.
Result<MonoObject*> Marshal::Proxy(Domain& domain, Velmor::ObjectId id)
{
    ObjectBinding* binding = ObjectBinding::Installed();
    // Existence is tested before the cache, so a destroyed engine object reads as null even if its
    // proxy can still be found.
    if (!binding || !binding->Exists(id))
        return static_cast<MonoObject*>(nullptr);
    if (MonoObject* alive = domain._proxies.Find(id))
        return alive;
    Internal::BridgeMethods const& bridge = Internal::Bridge();
    if (!bridge.engineObject)
        return Error::Bridge("the engine binding assembly is not loaded");
    MonoClass* klass = binding->ProxyClass(domain, id).Raw();
    if (!klass)
        return static_cast<MonoObject*>(nullptr);
    // This allocates without running a constructor, so the id has to be written into the field by
    // hand. The proxy is cached only afterwards, which means that a cached proxy has its id set.
    MonoObject* proxy = mono_object_new(domain.Raw(), klass);
    if (!proxy)
        return Error::Managed("System.TypeLoadException", "cannot create a proxy of " + Type(klass).FullName());
    int64_t packed = int64_t(id.Packed());
    mono_field_set_value(proxy, bridge.engineId, &packed);
    domain._proxies.Set(id, proxy);
    return proxy;
}

// Builds the object by the kind of the value, then checks it against the expected class at the
// end. Null passes for any expected class, and without an expected class no check is made.
Result<MonoObject*> Marshal::ToObject(Domain& domain, Value const& value, MonoClass* expected)
{
    MonoObject* object = nullptr;
    switch (value.Kind()) {
    case ValueKind::None:
        return object;
    case ValueKind::String:
        object = reinterpret_cast<MonoObject*>(Internal::NewString(domain.Raw(), *value.AsString()));
        break;
    case ValueKind::EngineObject: {
        object = TRY(Proxy(domain, *value.AsEngineObject()));
        break;
    }
    case ValueKind::Instance:
        object = value.AsInstance()->Get();
        break;
    case ValueKind::Struct: {
        auto klass = TRY(StructClass(domain, *value.AsStruct()));
        // Boxing copies as many bytes as the class needs, whatever the vector holds, so a shorter
        // vector would be read past its end.
        if (Type(klass).ValueSize() != value.AsStruct()->bytes.size())
            return Error::Managed("System.ArgumentException", "struct value of the wrong size for " + Type(klass).FullName());
        object = mono_value_box(domain.Raw(), klass, const_cast<std::byte*>(value.AsStruct()->bytes.data()));
        break;
    }
    default: {
        // Numbers box as the expected primitive or enumeration when there is one, else as their own kind.
        MonoClass* box = ClassOfKind(value.Kind());
        // An Int32 value 3 becomes a boxed enum for an enum parameter and a boxed 3.0 for a
        // double. For System.Object it stays a boxed Int32, since that class is no value type. A
        // struct that is no primitive leaves the box unchanged, and the final class check decides.
        if (expected && mono_class_is_valuetype(expected)) {
            int kind = mono_type_get_type(mono_type_get_underlying_type(mono_class_get_type(expected)));
            if (IsPrimitiveKind(kind))
                box = expected;
        }
        int kind = mono_type_get_type(mono_type_get_underlying_type(mono_class_get_type(box)));
        Slot slot;
        if (!WritePrimitive(value, kind, slot.bytes))
            return CannotPass(value, mono_class_get_type(box));
        object = mono_value_box(domain.Raw(), box, slot.bytes);
        break;
    }
    }
    if (object && expected && !mono_object_isinst(object, expected))
        return CannotPass(value, mono_class_get_type(expected));
    return object;
}

// Gives the pointer form that Mono's invoke takes: the address of the data for a value type, the
// object itself for a reference type. For value types the pointer leads into the slot, so the slot
// must outlive the invocation, and each argument needs its own.
Result<void*> Marshal::ToArgument(Domain& domain, Value const& value, MonoType* type, Slot& slot)
{
    if (mono_type_is_byref(type))
        return Error::Managed("System.NotSupportedException", "by-reference parameters are not supported");
    MonoType* underlying = mono_type_get_underlying_type(type);
    int kind = mono_type_get_type(underlying);
    if (IsPrimitiveKind(kind)) {
        if (!WritePrimitive(value, kind, slot.bytes))
            return CannotPass(value, type);
        return static_cast<void*>(slot.bytes);
    }
    MonoClass* klass = mono_class_from_mono_type(type);
    // A generic instance can be a class or a struct, so the kind alone does not settle it: a
    // List<int> goes on to ToObject, a KeyValuePair is copied into the slot.
    if (kind == MONO_TYPE_VALUETYPE || (kind == MONO_TYPE_GENERICINST && mono_class_is_valuetype(klass))) {
        Type t(klass);
        size_t size = t.ValueSize();
        // Must come before the copies and the memset below, which trust the size to fit the slot.
        if (size > sizeof slot.bytes)
            return Error::Managed("System.NotSupportedException", "struct too large to pass: " + t.FullName());
        if (StructValue const* s = value.AsStruct()) {
            auto structClass = TRY(StructClass(domain, *s));
            // The class must match exactly, not just the size: two different structs of 12 bytes
            // each are not interchangeable.
            if (structClass != klass || s->bytes.size() != size)
                return CannotPass(value, type);
            std::memcpy(slot.bytes, s->bytes.data(), size);
            return static_cast<void*>(slot.bytes);
        }
        if (Instance const* instance = value.AsInstance()) {
            MonoObject* boxed = instance->Get();
            if (mono_object_get_class(boxed) != klass)
                return CannotPass(value, type);
            std::memcpy(slot.bytes, mono_object_unbox(boxed), size);
            return static_cast<void*>(slot.bytes);
        }
        // No value passes the struct's default, with all its bytes zero.
        if (value.IsNone()) {
            std::memset(slot.bytes, 0, size);
            return static_cast<void*>(slot.bytes);
        }
        return CannotPass(value, type);
    }
    if (kind == MONO_TYPE_VAR || kind == MONO_TYPE_MVAR || kind == MONO_TYPE_PTR || kind == MONO_TYPE_FNPTR || kind == MONO_TYPE_TYPEDBYREF)
        return Error::Managed("System.NotSupportedException", "cannot pass a value as " + Type::FromMonoType(type).FullName());
    // What remains are reference types, where a null result is a valid argument and ToObject
    // checks that the object fits the parameter's class.
    auto object = TRY(ToObject(domain, value, klass));
    return static_cast<void*>(object);
}

// Finds the object to call a method on. Unlike an argument, a target may not be a vanished engine
// object, so a null proxy becomes an error here.
Result<MonoObject*> Marshal::TargetObject(Domain& domain, Value const& target)
{
    if (Instance const* instance = target.AsInstance())
        return instance->Get();
    if (auto id = target.AsEngineObject()) {
        auto proxy = Proxy(domain, *id);
        if (!proxy)
            return proxy;
        if (!proxy.Value())
            return Error::Managed("System.NullReferenceException", "the engine object no longer exists");
        return proxy;
    }
    if (target.IsNone())
        return Error::Managed("System.NullReferenceException", "Object reference not set to an instance of an object");
    // Text, numbers and structs become new objects of their own kind, so changes that a method
    // makes to a boxed struct stay in the box and do not reach the Value.
    return ToObject(domain, target, nullptr);
}

}
