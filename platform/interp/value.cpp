/*
 * Implements the parts of Value that work on its variant, whose active index doubles as the
 * ValueKind. The two handle constructors store nothing for a none handle, so it becomes the None
 * kind. Describe and operator== visit the variant and pick a branch by held type at compile time.
 */
#include "platform/interp/value.h"

#include <cstdio>

namespace Interp {

Value::Value(Instance v)
{
    if (!v.IsNone())
        _storage = std::move(v);
}

Value::Value(Velmor::ObjectId v)
{
    if (!v.IsNone())
        _storage = EngineHandle { v };
}

std::optional<bool> Value::AsBool() const
{
    if (bool const* b = std::get_if<bool>(&_storage))
        return *b;
    return std::nullopt;
}

std::optional<Velmor::ObjectId> Value::AsEngineObject() const
{
    if (EngineHandle const* h = std::get_if<EngineHandle>(&_storage))
        return h->id;
    return std::nullopt;
}

std::string Value::Describe() const
{
    // Indexed by the variant's index, so a new kind needs its name at the same position.
    static char const* const kNames[] = { "None", "Bool", "Char", "SByte", "Byte", "Int16", "UInt16", "Int32",
        "UInt32", "Int64", "UInt64", "Single", "Double", "String", "EngineObject", "Instance", "Struct" };
    std::string text = kNames[size_t(Kind())];
    std::visit([&](auto const& v) {
        using V = std::decay_t<decltype(v)>;
        // bool comes before the integral branch, which would also accept it; char16_t does land
        // there, so u'A' gives "Char 65".
        if constexpr (std::is_same_v<V, bool>) {
            text += v ? " true" : " false";
        } else if constexpr (std::is_floating_point_v<V>) {
            // Nine digits tell any two floats apart, but close doubles can print alike.
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, " %.9g", double(v));
            text += buffer;
        } else if constexpr (std::is_integral_v<V>) {
            text += " " + std::to_string(v);
        } else if constexpr (std::is_same_v<V, std::string>) {
            text += " \"" + v + "\"";
        } else if constexpr (std::is_same_v<V, EngineHandle>) {
            text += " " + std::to_string(v.id.index) + ":" + std::to_string(v.id.generation);
        } else if constexpr (std::is_same_v<V, Instance>) {
            text += " " + v.GetType().FullName();
        } else if constexpr (std::is_same_v<V, StructValue>) {
            text += " " + (v.type ? v.type.FullName() : std::string("?")) + " (" + std::to_string(v.bytes.size()) + " bytes)";
        }
    },
        _storage);
    return text;
}

bool operator==(Value const& a, Value const& b)
{
    // A mismatch must end here, as std::get<V> below would throw; thus Int32 3 and Int64 3 are
    // unequal.
    if (a._storage.index() != b._storage.index())
        return false;
    return std::visit([&](auto const& v) {
        using V = std::decay_t<decltype(v)>;
        // For structs, cppType takes no part in the comparison.
        V const& w = std::get<V>(b._storage);
        if constexpr (std::is_same_v<V, std::monostate>)
            return true;
        else if constexpr (std::is_same_v<V, StructValue>)
            return v.type == w.type && v.bytes == w.bytes;
        else
            return v == w;
    },
        a._storage);
}

}
