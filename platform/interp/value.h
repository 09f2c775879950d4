#pragma once

#include "platform/core/object_id.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"

#include <concepts>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace Interp {

enum class ValueKind : uint8_t {
    None,
    Bool,
    Char,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    String,
    // An engine object, by its handle: managed code sees the engine's proxy of it.
    EngineObject,
    // Any other managed object (interpreted instances, delegates, arrays, boxed non-blittable structs).
    Instance,
    // A blittable managed struct (the engine value types), copied as its bytes.
    Struct,
};

// A blittable struct value: its bytes in the managed layout. `type` is the managed struct (none until
// a domain resolves it for a value made in C++); `cppType` the C++ type bound to it by a value type
// binder (none when no binder is known).
struct StructValue {
    Type type;
    std::optional<std::type_index> cppType;
    std::vector<std::byte> bytes;
};

// A value crossing the bridge: what arguments, results, fields and properties hold. Numbers keep their
// managed kind (an int field reads as Int32) so that boxing for an `object` parameter picks the right
// type; passing a number to a parameter of another numeric type converts it.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool v)
        : _storage(v)
    {
    }
    Value(char16_t v)
        : _storage(v)
    {
    }
    Value(int8_t v)
        : _storage(v)
    {
    }
    Value(uint8_t v)
        : _storage(v)
    {
    }
    Value(int16_t v)
        : _storage(v)
    {
    }
    Value(uint16_t v)
        : _storage(v)
    {
    }
    Value(int32_t v)
        : _storage(v)
    {
    }
    Value(uint32_t v)
        : _storage(v)
    {
    }
    Value(int64_t v)
        : _storage(v)
    {
    }
    Value(uint64_t v)
        : _storage(v)
    {
    }
    Value(float v)
        : _storage(v)
    {
    }
    Value(double v)
        : _storage(v)
    {
    }
    Value(std::string v)
        : _storage(std::move(v))
    {
    }
    Value(char const* v)
        : _storage(std::string(v))
    {
    }
    Value(std::string_view v)
        : _storage(std::string(v))
    {
    }
    Value(Instance v);
    Value(Velmor::ObjectId v);
    // An engine handle (anything with GetId()), as its object id.
    template<typename Handle>
        requires requires(Handle const& h) { { h.GetId() } -> std::convertible_to<Velmor::ObjectId>; }
    Value(Handle const& handle)
        : Value(handle.GetId())
    {
    }
    Value(StructValue v)
        : _storage(std::move(v))
    {
    }

    // A blittable C++ struct; a domain finds its managed type through its value type binder.
    template<typename T>
    static Value FromStruct(T const& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        StructValue s { {}, std::type_index(typeid(T)), std::vector<std::byte>(sizeof(T)) };
        std::memcpy(s.bytes.data(), &value, sizeof(T));
        return Value(std::move(s));
    }

    // What the value holds; a number is any kind from Char to Double.
    ValueKind Kind() const { return ValueKind(_storage.index()); }
    bool IsNone() const { return Kind() == ValueKind::None; }
    bool IsNumber() const { return Kind() >= ValueKind::Char && Kind() <= ValueKind::Double; }

    // The held value of that kind, or none (or null) for another kind; pointers stay valid while the
    // Value lives unchanged.
    std::optional<bool> AsBool() const;
    // Any number converted to T (C++ conversion rules); none for other kinds.
    template<typename T>
    std::optional<T> AsNumber() const
    {
        static_assert(std::is_arithmetic_v<T>);
        return std::visit([](auto const& v) -> std::optional<T> {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>)
                return static_cast<T>(v);
            else
                return std::nullopt;
        },
            _storage);
    }
    std::string const* AsString() const { return std::get_if<std::string>(&_storage); }
    Instance const* AsInstance() const { return std::get_if<Instance>(&_storage); }
    std::optional<Velmor::ObjectId> AsEngineObject() const;
    StructValue const* AsStruct() const { return std::get_if<StructValue>(&_storage); }
    // The struct as T when a binder bound T to its managed type (or it was made from a T).
    template<typename T>
    std::optional<T> AsStruct() const
    {
        StructValue const* s = AsStruct();
        if (!s || !s->cppType || *s->cppType != std::type_index(typeid(T)) || s->bytes.size() != sizeof(T))
            return std::nullopt;
        T value;
        std::memcpy(&value, s->bytes.data(), sizeof(T));
        return value;
    }

    // Debugging text: "None", "Int32 3", "String \"a\"", ...
    std::string Describe() const;

    // Same kind and value; instances by reference, structs by type and bytes.
    friend bool operator==(Value const& a, Value const& b);

private:
    struct EngineHandle {
        Velmor::ObjectId id;
        friend bool operator==(EngineHandle, EngineHandle) = default;
    };
    // Order matches ValueKind.
    std::variant<std::monostate, bool, char16_t, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t,
        int64_t, uint64_t, float, double, std::string, EngineHandle, Instance, StructValue>
        _storage;
};

// Conversions between C++ types and Values, for typed callables (delegates) and typed helpers.
template<typename T>
struct ValueTraits {
    static Value To(T const& value)
    {
        if constexpr (std::is_same_v<T, Value>)
            return value;
        else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string> || std::is_same_v<T, Instance>
            || std::is_same_v<T, Velmor::ObjectId>)
            return Value(value);
        else
            return Value::FromStruct(value);
    }
    static std::optional<T> From(Value const& value)
    {
        if constexpr (std::is_same_v<T, Value>)
            return value;
        else if constexpr (std::is_same_v<T, bool>)
            return value.AsBool();
        else if constexpr (std::is_arithmetic_v<T>)
            return value.AsNumber<T>();
        else if constexpr (std::is_same_v<T, std::string>)
            return value.IsNone() ? std::optional<std::string>(std::string()) : value.AsString() ? std::optional<std::string>(*value.AsString()) : std::nullopt;
        else if constexpr (std::is_same_v<T, Instance>)
            return value.IsNone() ? std::optional<Instance>(Instance()) : value.AsInstance() ? std::optional<Instance>(*value.AsInstance()) : std::nullopt;
        else if constexpr (std::is_same_v<T, Velmor::ObjectId>)
            return value.IsNone() ? std::optional<Velmor::ObjectId>(Velmor::ObjectId {}) : value.AsEngineObject();
        else
            return value.AsStruct<T>();
    }
};

}
