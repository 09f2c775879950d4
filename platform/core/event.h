#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor {

// One subscription. It ends when the connection is destroyed or disconnected, so a subscriber that
// keeps its connection as a member cannot be called after it is gone. Move-only; holds nothing that
// keeps the event alive, and outliving the event is harmless.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    // A connection that runs `disconnect` once, when it ends.
    explicit Connection(std::function<void()> disconnect)
        : _disconnect(std::move(disconnect))
    {
    }
    Connection(Connection&& other) noexcept
        : _disconnect(std::exchange(other._disconnect, {}))
    {
    }
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            Disconnect();
            _disconnect = std::exchange(other._disconnect, {});
        }
        return *this;
    }
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;
    ~Connection() { Disconnect(); }

    // Ends the subscription now; later calls do nothing.
    void Disconnect()
    {
        if (auto disconnect = std::exchange(_disconnect, {}))
            disconnect();
    }
    bool IsConnected() const { return bool(_disconnect); }
    // Lets the subscription live as long as the event (process-wide listeners installed once).
    void Release() { _disconnect = {}; }

private:
    std::function<void()> _disconnect;
};

// A multicast callback. Handlers run in the order they subscribed. While the event is being raised a
// handler may subscribe (the new one waits for the next raise), disconnect itself or any other (one
// disconnected before its turn is not called), raise the event again, or destroy the event (no
// handler runs after that). Not
// thread-safe: every call on one thread (the main thread in practice).
template<typename... Args>
class Event {
    using Callback = std::function<void(Args...)>;
    struct Handler {
        uint64_t id;
        std::shared_ptr<Callback> callback; // null once disconnected during a raise
    };
    struct State {
        uint64_t nextId = 1;
        int raising = 0;
        bool hasDead = false;
        bool destroyed = false;
        std::vector<Handler> handlers;

        void Remove(uint64_t id)
        {
            for (auto it = handlers.begin(); it != handlers.end(); ++it) {
                if (it->id != id)
                    continue;
                if (raising > 0) {
                    // Entries stay in place while a raise walks them by index.
                    it->callback.reset();
                    hasDead = true;
                } else {
                    handlers.erase(it);
                }
                return;
            }
        }
        void Compact()
        {
            if (raising == 0 && hasDead) {
                std::erase_if(handlers, [](Handler const& h) { return !h.callback; });
                hasDead = false;
            }
        }
    };

public:
    Event()
        : _state(std::make_shared<State>())
    {
    }
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;
    // The subscriptions move along; the moved-from event is empty and usable.
    Event(Event&& other)
        : _state(std::exchange(other._state, std::make_shared<State>()))
    {
    }
    // Ends this event's own subscriptions as destruction would, then takes the other's.
    Event& operator=(Event&& other)
    {
        if (this != &other) {
            _state->destroyed = true;
            _state = std::exchange(other._state, std::make_shared<State>());
        }
        return *this;
    }
    ~Event() { _state->destroyed = true; }

    // Subscribes; the subscription lasts as long as the returned connection.
    [[nodiscard]] Connection Subscribe(Callback callback)
    {
        uint64_t id = _state->nextId++;
        _state->handlers.push_back({ id, std::make_shared<Callback>(std::move(callback)) });
        return Connection([weak = std::weak_ptr<State>(_state), id] {
            if (auto state = weak.lock())
                state->Remove(id);
        });
    }

    // Calls every handler subscribed before this call and still connected.
    void Invoke(Args... args) { Raise(false, args...); }

    // Invoke that ends each subscription as its handler is called, so every handler runs at most once
    // even when a handler raises again. One subscribed during the raise waits for the next raise.
    void InvokeOnce(Args... args) { Raise(true, args...); }

    // Handlers still connected.
    size_t HandlerCount() const
    {
        size_t count = 0;
        for (auto const& handler : _state->handlers)
            count += handler.callback ? 1 : 0;
        return count;
    }
    bool Empty() const { return HandlerCount() == 0; }
    // Ends every subscription; their connections become no-ops.
    void Clear()
    {
        auto& handlers = _state->handlers;
        if (_state->raising > 0) {
            for (auto& handler : handlers)
                handler.callback.reset();
            _state->hasDead = !handlers.empty();
        } else {
            handlers.clear();
        }
    }

private:
    void Raise(bool once, Args&... args)
    {
        auto keep = _state; // a handler may destroy the event
        size_t count = keep->handlers.size();
        ++keep->raising;
        struct Unwind {
            State& state;
            ~Unwind()
            {
                --state.raising;
                state.Compact();
            }
        } unwind { *keep };
        for (size_t i = 0; i < count && !keep->destroyed; ++i) {
            // A copy: the handler may disconnect itself while it runs.
            auto callback = keep->handlers[i].callback;
            if (!callback)
                continue;
            if (once) {
                keep->handlers[i].callback.reset();
                keep->hasDead = true;
            }
            (*callback)(args...);
        }
    }

    std::shared_ptr<State> _state;
};

}
