#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Tolva {

// A multicast callback: subscribers run in the order they were added. Main thread.
template<typename... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    // Adds a subscriber; returns an id for Remove.
    uint64_t Add(Callback callback)
    {
        _entries.push_back({ ++_lastId, std::move(callback) });
        return _lastId;
    }
    // Removes a subscriber; false when the id is not subscribed.
    bool Remove(uint64_t id)
    {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->id == id) {
                _entries.erase(it);
                return true;
            }
        }
        return false;
    }
    // Calls every subscriber of the moment of the call; one removed meanwhile is skipped.
    void Invoke(Args... args) const
    {
        auto snapshot = _entries;
        for (auto& entry : snapshot) {
            if (Contains(entry.id))
                entry.callback(args...);
        }
    }
    bool Empty() const { return _entries.empty(); }
    size_t Size() const { return _entries.size(); }
    void Clear() { _entries.clear(); }

private:
    bool Contains(uint64_t id) const
    {
        for (auto& entry : _entries) {
            if (entry.id == id)
                return true;
        }
        return false;
    }
    struct Entry {
        uint64_t id;
        Callback callback;
    };
    std::vector<Entry> _entries;
    uint64_t _lastId = 0;
};

}
