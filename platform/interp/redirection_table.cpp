#include "platform/interp/redirection_table.h"

#include <algorithm>

namespace Interp {

void RedirectionTable::Register(std::string_view key, RedirectionHandler handler)
{
    _handlers.insert_or_assign(std::string(key), std::move(handler));
    // Pointers into the map may have moved.
    _byPoint.clear();
    _resolved.clear();
}

std::vector<std::string> RedirectionTable::Keys() const
{
    std::vector<std::string> keys;
    for (auto const& [key, handler] : _handlers)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

RedirectionHandler const* RedirectionTable::Find(int point)
{
    if (point < 0)
        return nullptr;
    size_t index = size_t(point);
    if (index >= _resolved.size()) {
        _byPoint.resize(index + 1, nullptr);
        _resolved.resize(index + 1, false);
    }
    if (!_resolved[index]) {
        auto it = _handlers.find(std::string(RedirectionPoints::Key(point)));
        _byPoint[index] = it == _handlers.end() ? nullptr : &it->second;
        _resolved[index] = true;
    }
    return _byPoint[index];
}

}
