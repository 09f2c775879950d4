#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

// One argument of a forwarded notification: a collider or other object (as a handle), a flag
// (focus, pause), a number, a point, or the sample buffer of the audio filter (valid during the call).
using NotificationValue = std::variant<std::monostate, bool, int64_t, double, std::string, Ref<Object>, Vector2, Vector3, std::span<float>>;

// The arguments of a notification, in order.
struct NotificationArgs {
    std::vector<NotificationValue> values;

    NotificationArgs() = default;
    NotificationArgs(std::initializer_list<NotificationValue> list)
        : values(list)
    {
    }
    size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    NotificationValue const& operator[](size_t index) const { return values[index]; }
};

}
