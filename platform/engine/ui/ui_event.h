#pragma once

#include "platform/engine/objects/notification_args.h"
#include "platform/engine/objects/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

// A listener stored in a scene file: a method name delivered through the generic notification path
// to a component (OnNotification on a script component) or to a scene object (SendMessage). The
// configured argument is passed when there is one, else the event's own value.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    NotificationValue argument; // monostate: pass the event's value

    void Call(NotificationArgs const& eventArgs) const;
};

// The event of a UI component (a click, a changed value). Listeners added from code run in the
// order they were added, after the persistent calls of the scene; one added while the event is
// raised waits for the next raise, one removed before its turn is not called. Main thread.
template<typename... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener)
    {
        _listeners.push_back({ _nextId, std::make_shared<Listener>(std::move(listener)) });
        return _nextId++;
    }
    void RemoveListener(ListenerId id)
    {
        std::erase_if(_listeners, [id](Entry const& e) { return e.id == id; });
    }
    // Removes the listeners added from code; the scene's persistent calls stay.
    void RemoveAllListeners() { _listeners.clear(); }
    size_t GetListenerCount() const { return _listeners.size(); }

    std::vector<PersistentCall> persistentCalls;

    // Raises the event. A listener that throws is logged as an exception; the others still run.
    void Invoke(Args... args)
    {
        if (!persistentCalls.empty()) {
            NotificationArgs eventArgs { ToValue(args)... };
            auto calls = persistentCalls;
            for (auto& call : calls)
                call.Call(eventArgs);
        }
        auto listeners = _listeners;
        for (auto& entry : listeners) {
            bool stillThere = false;
            for (auto& e : _listeners)
                stillThere |= e.id == entry.id;
            if (stillThere)
                Run(*entry.listener, args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> listener;
    };

    template<typename T>
    static NotificationValue ToValue(T const& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value;
        else if constexpr (std::is_integral_v<T>)
            return int64_t(value);
        else if constexpr (std::is_floating_point_v<T>)
            return double(value);
        else if constexpr (std::is_convertible_v<T, std::string>)
            return std::string(value);
        else if constexpr (std::is_same_v<T, Vector2>)
            return value;
        else
            return std::monostate {};
    }

    static void Run(Listener& listener, Args... args);

    std::vector<Entry> _listeners;
    ListenerId _nextId = 1;
};

namespace Detail {
// Logs the exception in flight (a listener threw).
void LogListenerException();
}

template<typename... Args>
void UIEvent<Args...>::Run(Listener& listener, Args... args)
{
    try {
        listener(args...);
    } catch (...) {
        Detail::LogListenerException();
    }
}

}
