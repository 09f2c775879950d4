#pragma once

#include "platform/core/event.h"

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmor::Core {

// A multicast callback field over Velmor::Event: subscribers run in the order they were added, and
// one may change the field while it runs (the event's rules). The owner may add, replace (assign
// another) or clear them directly; a subscription lasts as long as the field.
template<typename... Args>
class Callbacks {
public:
    Callbacks() = default;
    // Fields copy as empty: a subscriber belongs to the field it subscribed to.
    Callbacks(Callbacks const&) { }
    Callbacks& operator=(Callbacks const& other)
    {
        if (this != &other)
            Clear();
        return *this;
    }

    Callbacks& operator+=(std::function<void(Args...)> callback)
    {
        if (callback)
            _event.Subscribe(std::move(callback)).Release();
        return *this;
    }
    void Clear() { _event.Clear(); }
    bool HasSubscribers() const { return !_event.Empty(); }
    void Invoke(Args... args) const { _event.Invoke(args...); }

private:
    mutable Velmor::Event<Args...> _event;
};

namespace Detail {

template<typename T>
bool SameValue(T const& a, T const& b)
{
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b)); // 0 == -0 already
    else
        return a == b;
}

template<typename T>
std::string ValueText(T const& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_pointer_v<T>) {
        if (!value)
            return "null";
        std::ostringstream text;
        text << *value;
        return text.str();
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>) {
        // 8-bit integers print as numbers.
        return std::to_string(int(value));
    } else {
        std::ostringstream text;
        text.imbue(std::locale());
        text << value;
        return text.str();
    }
}

template<typename T>
struct IsSharedPtr : std::false_type { };
template<typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { };

}

// A value held by a native component with change notification, as the managed
// Velmor.Core.BindableProperty<T> behaves: assigning a value that differs by the type's own equality
// calls OnChange(new), then OnChangeWithOldVal(old, value held after OnChange returned). Floats
// count NaN equal to NaN and 0 equal to -0; pointers compare by identity. Main thread.
template<typename T>
class BindableProperty {
public:
    Callbacks<T const&> OnChange;
    Callbacks<T const&, T const&> OnChangeWithOldVal;

    BindableProperty() = default;
    explicit BindableProperty(T val)
        : _value(std::move(val))
    {
    }

    T const& Value() const { return _value; }
    void SetValue(T value)
    {
        if (Detail::SameValue(value, _value))
            return;
        T old = std::exchange(_value, std::move(value));
        if (OnChange.HasSubscribers()) {
            T current = _value;
            OnChange.Invoke(current);
        }
        if (OnChangeWithOldVal.HasSubscribers()) {
            T current = _value;
            OnChangeWithOldVal.Invoke(old, current);
        }
    }
    BindableProperty& operator=(T value)
    {
        SetValue(std::move(value));
        return *this;
    }

    // Back to the type's default (false, 0, null) without notification.
    void Clear() { _value = T {}; }

    // The value's text in the current locale; "null" for an empty pointer.
    std::string ToString() const
    {
        if constexpr (Detail::IsSharedPtr<T>::value)
            return _value ? Detail::ValueText(_value.get()) : "null";
        else
            return Detail::ValueText(_value);
    }

    operator T const&() const { return _value; }

private:
    T _value {};
};

}
