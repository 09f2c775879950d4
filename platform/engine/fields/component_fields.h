#pragma once

#include "platform/engine/fields/component_registry.h"
#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstring>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The one way a component declares its stored fields. A component type lists its fields once, in a
// function template `Fields(IO& io, T& c)` beside the type (found by argument-dependent lookup), and
// the same list reads scene files and copies and writes them back:
//
//     template<typename IO> void Fields(IO& io, Camera& c)
//     {
//         io("orthographicSize", c.orthographicSize);
//         io("backgroundColor", c.backgroundColor);
//     }
//     RegisterComponent<Camera>("Engine.Camera");
//
// Reading checks every value against its field's type and refuses a stored field that the list does
// not name, so a misspelt field fails the load instead of being ignored; the scene builder adds the
// object and the component to the message. A stored null keeps the field's default.
namespace Engine {

// A stored value that does not fit its field. `path` is the field ("color", "calls[2].method"),
// filled in on the way out; `problem` says what is wrong with it.
struct FieldError : std::runtime_error {
    FieldError(std::string what)
        : std::runtime_error(what)
        , problem(std::move(what))
    {
    }
    std::string path;
    std::string problem;
    // "field \"path\": problem".
    std::string Message() const { return "field \"" + path + "\": " + problem; }
};

// How a value of type T is stored: `static void Read(nlohmann::json const&, T&, FieldReader&)`
// (throws FieldError; never sees null) and `static nlohmann::json Write(T const&, FieldWriter&)`.
// Specialise it for a type of your own beside that type.
template<typename T, typename = void>
struct FieldCodec;

class FieldReading;

// A type whose stored form is a JSON object of its own `Fields` list.
template<typename T>
concept FieldRecord = requires(FieldReading& io, T& value) { Fields(io, value); };

// Reads the fields `Fields` names from a stored object. Main thread.
class FieldReading {
public:
    FieldReading(nlohmann::json const& fields, FieldReader& reader)
        : _fields(fields)
        , _reader(reader)
    {
    }

    template<typename T>
    void operator()(char const* name, T& value)
    {
        if (auto const* stored = Take(name))
            Guard(name, [&] { FieldCodec<T>::Read(*stored, value, _reader); });
    }
    // A field stored under several names, older spellings first; the last one present wins.
    template<typename T>
    void operator()(std::initializer_list<char const*> names, T& value)
    {
        for (auto const* name : names)
            (*this)(name, value);
    }
    // A field set through the component's setter (its change not notified); `set` may throw
    // FieldError for a value outside the field's range.
    template<typename T, typename Get, typename Set>
    void Property(char const* name, Get&&, Set&& set)
    {
        if (auto const* stored = Take(name)) {
            Guard(name, [&] {
                T value {};
                FieldCodec<T>::Read(*stored, value, _reader);
                set(std::move(value));
            });
        }
    }
    // A field with a stored form of its own: `read(stored, reader)` gets the non-null value and throws
    // FieldError when it does not fit.
    template<typename Read, typename Write>
    void Custom(char const* name, Read&& read, Write&&)
    {
        if (auto const* stored = Take(name))
            Guard(name, [&] { read(*stored, _reader); });
    }

    FieldReader& reader() { return _reader; }

    // Throws for the first stored field that no call above named.
    void RejectUnread() const
    {
        for (auto const& [key, value] : _fields.items()) {
            bool named = false;
            for (auto seen : _seen)
                named = named || seen == key;
            if (!named) {
                FieldError error("no such field");
                error.path = key;
                throw error;
            }
        }
    }

private:
    nlohmann::json const* Take(char const* name)
    {
        _seen.push_back(name);
        auto it = _fields.find(name);
        return it == _fields.end() || it->is_null() ? nullptr : &*it;
    }
    template<typename F>
    static void Guard(std::string_view name, F&& read)
    {
        try {
            read();
        } catch (FieldError& error) {
            std::string inner = std::move(error.path);
            error.path = std::string(name);
            if (!inner.empty())
                error.path += (inner.front() == '[' ? "" : ".") + inner;
            throw;
        }
    }

    nlohmann::json const& _fields;
    FieldReader& _reader;
    std::vector<std::string_view> _seen;
};

// Writes the fields `Fields` names into a stored object. Main thread.
class FieldWriting {
public:
    FieldWriting(nlohmann::json& fields, FieldWriter& writer)
        : _fields(fields)
        , _writer(writer)
    {
    }

    template<typename T>
    void operator()(char const* name, T const& value)
    {
        _fields[name] = FieldCodec<T>::Write(value, _writer);
    }
    // Written under the current name, the last one.
    template<typename T>
    void operator()(std::initializer_list<char const*> names, T const& value)
    {
        (*this)(*(names.end() - 1), value);
    }
    template<typename T, typename Get, typename Set>
    void Property(char const* name, Get&& get, Set&&)
    {
        _fields[name] = FieldCodec<T>::Write(T(get()), _writer);
    }
    template<typename Read, typename Write>
    void Custom(char const* name, Read&&, Write&& write)
    {
        _fields[name] = write(_writer);
    }

    FieldWriter& writer() { return _writer; }

private:
    nlohmann::json& _fields;
    FieldWriter& _writer;
};

// Reads `value`'s fields from `stored`, refusing fields it does not have; throws FieldError.
template<FieldRecord T>
void ReadRecord(nlohmann::json const& stored, T& value, FieldReader& reader)
{
    if (!stored.is_object())
        throw FieldError("must be an object");
    FieldReading io(stored, reader);
    Fields(io, value);
    io.RejectUnread();
}

template<FieldRecord T>
nlohmann::json WriteRecord(T const& value, FieldWriter& writer)
{
    auto stored = nlohmann::json::object();
    FieldWriting io(stored, writer);
    Fields(io, const_cast<T&>(value));
    return stored;
}

// Registers a component type by name with its `Fields` list. The list must be declared in the
// type's own namespace: one that lookup cannot see fails here instead of dropping every field.
template<typename T>
void RegisterComponent(std::string name)
{
    static_assert(FieldRecord<T>, "no Fields list for this component type in its namespace");
    ComponentRegistry::Register<T>(
        std::move(name),
        [](T& component, nlohmann::json const& fields, FieldReader& reader) {
            try {
                ReadRecord(fields, component, reader);
            } catch (FieldError const& error) {
                reader.Fail(error.Message());
            }
        },
        [](T const& component, nlohmann::json& fields, FieldWriter& writer) { fields = WriteRecord(component, writer); });
}

enum class StoredFields {
    None, // a stored field fails the load
};

// Registers a component type that stores nothing.
template<typename T>
void RegisterComponent(std::string name, StoredFields)
{
    static_assert(!FieldRecord<T>, "this type has a Fields list");
    ComponentRegistry::Register<T>(std::move(name));
}

namespace Detail {

inline float ReadFiniteFloat(nlohmann::json const& v)
{
    if (!v.is_number())
        throw FieldError("must be a number");
    double d = v.get<double>();
    float f = float(d);
    // Beyond float's range it would become infinity, which JSON cannot write back.
    if (!std::isfinite(f))
        throw FieldError("must be a finite number within the range of a float");
    return f;
}

template<size_t N>
void ReadFloatArray(nlohmann::json const& v, float* out)
{
    if (!v.is_array() || v.size() != N)
        throw FieldError("must be an array of " + std::to_string(N) + " numbers");
    for (size_t i = 0; i < N; ++i)
        out[i] = ReadFiniteFloat(v[i]);
}

template<size_t N>
nlohmann::json WriteFloatArray(float const* values)
{
    auto array = nlohmann::json::array();
    for (size_t i = 0; i < N; ++i)
        array.push_back(values[i]);
    return array;
}

}

template<>
struct FieldCodec<bool> {
    static void Read(nlohmann::json const& v, bool& value, FieldReader&)
    {
        if (!v.is_boolean())
            throw FieldError("must be true or false");
        value = v.get<bool>();
    }
    static nlohmann::json Write(bool value, FieldWriter&) { return value; }
};

template<typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(nlohmann::json const& v, T& value, FieldReader&)
    {
        if (v.is_number_unsigned() && std::in_range<T>(v.get<uint64_t>()))
            value = T(v.get<uint64_t>());
        else if (v.is_number_integer() && !v.is_number_unsigned() && std::in_range<T>(v.get<int64_t>()))
            value = T(v.get<int64_t>());
        else
            throw FieldError(v.is_number_integer() ? "is out of range" : "must be a whole number");
    }
    static nlohmann::json Write(T value, FieldWriter&) { return value; }
};

// Enumerations are stored as their number.
template<typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(nlohmann::json const& v, T& value, FieldReader& reader)
    {
        int32_t number = 0;
        FieldCodec<int32_t>::Read(v, number, reader);
        value = T(number);
    }
    static nlohmann::json Write(T value, FieldWriter&) { return int32_t(value); }
};

template<typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(nlohmann::json const& v, T& value, FieldReader&) { value = T(Detail::ReadFiniteFloat(v)); }
    static nlohmann::json Write(T value, FieldWriter&) { return value; }
};

template<>
struct FieldCodec<std::string> {
    static void Read(nlohmann::json const& v, std::string& value, FieldReader&)
    {
        if (!v.is_string())
            throw FieldError("must be a string");
        value = v.get<std::string>();
    }
    static nlohmann::json Write(std::string const& value, FieldWriter&) { return value; }
};

// The float value types, stored as arrays of their members in order.
template<typename T>
struct FieldCodec<T, std::enable_if_t<std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion> || std::is_same_v<T, Rect> || std::is_same_v<T, Matrix4x4>>> {
    static constexpr size_t kCount = sizeof(T) / sizeof(float);
    static void Read(nlohmann::json const& v, T& value, FieldReader&)
    {
        float members[kCount];
        Detail::ReadFloatArray<kCount>(v, members);
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(&value, members, sizeof(T));
    }
    static nlohmann::json Write(T const& value, FieldWriter&)
    {
        float members[kCount];
        std::memcpy(members, &value, sizeof(T));
        return Detail::WriteFloatArray<kCount>(members);
    }
};

// [r, g, b] (opaque) or [r, g, b, a].
template<>
struct FieldCodec<Color> {
    static void Read(nlohmann::json const& v, Color& value, FieldReader&)
    {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            throw FieldError("must be [r, g, b] or [r, g, b, a]");
        value = { Detail::ReadFiniteFloat(v[0]), Detail::ReadFiniteFloat(v[1]), Detail::ReadFiniteFloat(v[2]), v.size() == 4 ? Detail::ReadFiniteFloat(v[3]) : 1.f };
    }
    static nlohmann::json Write(Color value, FieldWriter&) { return nlohmann::json::array({ value.r, value.g, value.b, value.a }); }
};

// {"$ref": id} of the same file (or a live handle in copies).
template<typename T>
struct FieldCodec<Ref<T>> {
    static constexpr bool kAcceptsNull = true;
    static void Read(nlohmann::json const& v, Ref<T>& value, FieldReader& reader) { value = reader.ResolveAs<T>(v); }
    static nlohmann::json Write(Ref<T> const& value, FieldWriter& writer) { return writer.Reference(value.Get()); }
};

// Null for none.
template<typename T>
struct FieldCodec<std::optional<T>> {
    static constexpr bool kAcceptsNull = true;
    static void Read(nlohmann::json const& v, std::optional<T>& value, FieldReader& reader)
    {
        if (v.is_null()) {
            value.reset();
            return;
        }
        T inner {};
        FieldCodec<T>::Read(v, inner, reader);
        value = std::move(inner);
    }
    static nlohmann::json Write(std::optional<T> const& value, FieldWriter& writer) { return value ? FieldCodec<T>::Write(*value, writer) : nlohmann::json(nullptr); }
};

// A JSON array; its elements, null ones too, read as T does.
template<typename T>
struct FieldCodec<std::vector<T>> {
    static void Read(nlohmann::json const& v, std::vector<T>& value, FieldReader& reader)
    {
        if (!v.is_array())
            throw FieldError("must be an array");
        std::vector<T> read;
        read.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            T element {};
            try {
                if constexpr (requires { FieldCodec<T>::kAcceptsNull; })
                    FieldCodec<T>::Read(v[i], element, reader);
                else if (v[i].is_null())
                    throw FieldError("must not be null");
                else
                    FieldCodec<T>::Read(v[i], element, reader);
            } catch (FieldError& error) {
                std::string inner = std::move(error.path);
                error.path = "[" + std::to_string(i) + "]" + (inner.empty() || inner.front() == '[' ? "" : ".") + inner;
                throw;
            }
            read.push_back(std::move(element));
        }
        value = std::move(read);
    }
    static nlohmann::json Write(std::vector<T> const& value, FieldWriter& writer)
    {
        auto array = nlohmann::json::array();
        for (auto const& element : value)
            array.push_back(FieldCodec<T>::Write(element, writer));
        return array;
    }
};

template<FieldRecord T>
struct FieldCodec<T> {
    static void Read(nlohmann::json const& v, T& value, FieldReader& reader) { ReadRecord(v, value, reader); }
    static nlohmann::json Write(T const& value, FieldWriter& writer) { return WriteRecord(value, writer); }
};

}
