#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// Ends a subscription when destroyed (or on Disconnect). Move-only; holds no reference that keeps
// the event alive.
class Connection {
public:
    Connection() = default;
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

    void Disconnect()
    {
        if (auto disconnect = std::exchange(_disconnect, {}))
            disconnect();
    }
    bool IsConnected() const { return bool(_disconnect); }

private:
    std::function<void()> _disconnect;
};

// A multicast callback. Handlers run in the order they subscribed; a handler added while the event
// is being raised waits for the next raise, one removed before its turn is not called. Main thread.
template<typename... Args>
class Event {
    struct Handler {
        uint64_t id;
        std::shared_ptr<std::function<void(Args...)>> callback;
    };
    struct State {
        uint64_t nextId = 1;
        std::vector<Handler> handlers;
    };

public:
    Event()
        : _state(std::make_shared<State>())
    {
    }
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;

    // Subscribes; the subscription lasts as long as the returned connection.
    [[nodiscard]] Connection Subscribe(std::function<void(Args...)> callback)
    {
        uint64_t id = _state->nextId++;
        _state->handlers.push_back({ id, std::make_shared<std::function<void(Args...)>>(std::move(callback)) });
        std::weak_ptr<State> weak = _state;
        return Connection([weak, id] {
            if (auto state = weak.lock())
                std::erase_if(state->handlers, [id](Handler const& h) { return h.id == id; });
        });
    }

    void Invoke(Args... args)
    {
        auto keep = _state;
        auto handlers = keep->handlers;
        for (auto& handler : handlers) {
            bool stillThere = false;
            for (auto& h : keep->handlers)
                stillThere |= h.id == handler.id;
            if (stillThere)
                (*handler.callback)(args...);
        }
    }

    size_t HandlerCount() const { return _state->handlers.size(); }
    void Clear() { _state->handlers.clear(); }

private:
    std::shared_ptr<State> _state;
};

}
