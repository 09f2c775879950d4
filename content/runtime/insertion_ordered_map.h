#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tolva {

// A map that iterates in the order keys were first added. Lookups are hashed; nothing is ever
// erased except by Clear, which keeps the index simple. Pointers returned by Find stay valid until
// the next insertion.
template<typename Key, typename Value>
class InsertionOrderedMap {
public:
    using Item = std::pair<Key, Value>;

    // The value under `key`, added at the end with a default value when missing.
    Value& operator[](Key const& key)
    {
        auto [it, added] = _index.try_emplace(key, _items.size());
        if (added)
            _items.emplace_back(key, Value {});
        return _items[it->second].second;
    }

    // Adds `key` → `value` at the end; false (and nothing changed) when the key is present.
    bool TryAdd(Key const& key, Value value)
    {
        auto [it, added] = _index.try_emplace(key, _items.size());
        if (added)
            _items.emplace_back(key, std::move(value));
        return added;
    }

    Value* Find(Key const& key)
    {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_items[it->second].second;
    }
    Value const* Find(Key const& key) const
    {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_items[it->second].second;
    }
    bool Contains(Key const& key) const { return _index.contains(key); }

    size_t Count() const { return _items.size(); }
    bool IsEmpty() const { return _items.empty(); }
    void Clear()
    {
        _items.clear();
        _index.clear();
    }
    void Reserve(size_t count)
    {
        _items.reserve(count);
        _index.reserve(count);
    }

    auto begin() { return _items.begin(); }
    auto end() { return _items.end(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::vector<Item> _items;
    std::unordered_map<Key, size_t> _index;
};

}
