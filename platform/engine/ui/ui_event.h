#pragma once

#include "platform/core/event.h"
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
// raised waits for the next raise, one removed before its turn is not called (the rules of
// Velmor::Event, which holds them). Main thread.
template<typename... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    UIEvent() = default;
    // A copy has the same persistent calls and listeners (the listeners shared, under their ids).
    UIEvent(UIEvent const& other)
        : persistentCalls(other.persistentCalls)
        , _nextId(other._nextId)
    {
        for (auto const& entry : other._listeners)
            Subscribe(entry.id, entry.listener);
    }
    UIEvent& operator=(UIEvent const& other)
    {
        if (this != &other) {
            UIEvent copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    // Moves keep the subscriptions (vectors of entries move them on growth).
    UIEvent(UIEvent&&) noexcept = default;
    UIEvent& operator=(UIEvent&&) noexcept = default;

    ListenerId AddListener(Listener listener)
    {
        ListenerId id = _nextId++;
        Subscribe(id, std::make_shared<Listener const>(std::move(listener)));
        return id;
    }
    void RemoveListener(ListenerId id)
    {
        std::erase_if(_listeners, [id](Entry const& e) { return e.id == id; });
    }
    // Removes the listeners added from code; the scene's persistent calls stay.
    void RemoveAllListeners() { _listeners.clear(); }
    size_t GetListenerCount() const { return _event ? _event->HandlerCount() : 0; }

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
        if (_event)
            _event->Invoke(args...);
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener const> listener;
        Velmor::Connection connection;
    };

    void Subscribe(ListenerId id, std::shared_ptr<Listener const> listener)
    {
        if (!_event)
            _event = std::make_unique<Velmor::Event<Args...>>();
        auto connection = _event->Subscribe([listener](Args... args) { Run(*listener, args...); });
        _listeners.push_back({ id, std::move(listener), std::move(connection) });
    }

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

    static void Run(Listener const& listener, Args... args);

    // Declared first: the connections end before the event goes. Held by pointer, so that a move
    // cannot fail. Null until the first listener.
    std::unique_ptr<Velmor::Event<Args...>> _event;
    std::vector<Entry> _listeners;
    ListenerId _nextId = 1;
};

namespace Detail {
// Logs the exception in flight (a listener threw).
void LogListenerException();
}

template<typename... Args>
void UIEvent<Args...>::Run(Listener const& listener, Args... args)
{
    try {
        listener(args...);
    } catch (...) {
        Detail::LogListenerException();
    }
}

}
