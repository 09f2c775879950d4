/*
 * Converts the persistent calls of a UIEvent to and from JSON. The event's codec passes its vector
 * to the vector codec, Fields names the members of one call, and the NotificationValue codec
 * handles the argument. Listeners added from code are not stored.
 */
#pragma once

#include "platform/engine/fields/component_fields.h"
#include "platform/engine/ui/ui_event.h"

// The stored form of a UI event's calls, the one rule for every component that keeps them:
// [{"target": {"$ref": id}, "method": "...", "argument": null | bool | number | string}].
namespace Engine {

template<>
struct FieldCodec<NotificationValue> {
    static constexpr bool kAcceptsNull = true;
    static void Read(nlohmann::json const& v, NotificationValue& value, FieldReader&)
    {
        // nlohmann counts unsigned numbers as integers too, so the signed branch excludes them. A
        // parsed 7 is unsigned and goes through the range check, -7 is signed, and
        // 9223372036854775808 fits no branch and throws.
        if (v.is_null())
            value = std::monostate {};
        else if (v.is_boolean())
            value = v.get<bool>();
        else if (v.is_number_integer() && !v.is_number_unsigned())
            value = v.get<int64_t>();
        else if (v.is_number_unsigned() && std::in_range<int64_t>(v.get<uint64_t>()))
            value = int64_t(v.get<uint64_t>());
        else if (v.is_number_float())
            value = v.get<double>();
        else if (v.is_string())
            value = v.get<std::string>();
        else
            throw FieldError("must be null, true, false, a number or a string");
    }
    static nlohmann::json Write(NotificationValue const& value, FieldWriter&)
    {
        if (auto* b = std::get_if<bool>(&value))
            return *b;
        if (auto* i = std::get_if<int64_t>(&value))
            return *i;
        if (auto* d = std::get_if<double>(&value))
            return *d;
        if (auto* s = std::get_if<std::string>(&value))
            return *s;
        // An empty argument, or a kind not tested above such as Vector2, becomes null and reads
        // back as no argument.
        return nullptr;
    }
};

namespace UI {

template<typename IO>
void Fields(IO& io, PersistentCall& call)
{
    // These strings are the keys in stored scenes, so renaming one breaks existing data.
    io("target", call.target);
    io("method", call.method);
    io("argument", call.argument);
}

}

template<typename... A>
struct FieldCodec<UI::UIEvent<A...>> {
    static void Read(nlohmann::json const& v, UI::UIEvent<A...>& value, FieldReader& reader)
    {
        FieldCodec<std::vector<UI::PersistentCall>>::Read(v, value.persistentCalls, reader);
        for (size_t i = 0; i < value.persistentCalls.size(); ++i) {
            // PersistentCall::Call silently skips an empty method, so it is rejected at load
            // instead. For the second call the error's path is "[1]".
            if (value.persistentCalls[i].method.empty()) {
                FieldError error("needs a \"method\"");
                error.path = "[" + std::to_string(i) + "]";
                throw error;
            }
        }
    }
    static nlohmann::json Write(UI::UIEvent<A...> const& value, FieldWriter& writer)
    {
        return FieldCodec<std::vector<UI::PersistentCall>>::Write(value.persistentCalls, writer);
    }
};

}
