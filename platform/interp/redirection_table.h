#pragma once

#include "platform/interp/redirection.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Interp {

// A domain's redirection handlers, by the key of the point they take over. Main thread.
class RedirectionTable {
public:
    // Registering a key again replaces its handler.
    void Register(std::string_view key, RedirectionHandler handler);
    // The keys of every handler, sorted.
    std::vector<std::string> Keys() const;
    // The handler of a point, or null. Valid until the next Register.
    RedirectionHandler const* Find(int point);

private:
    std::unordered_map<std::string, RedirectionHandler> _handlers;
    // Handlers by point, filled on first use; null entries for points without a handler.
    std::vector<RedirectionHandler const*> _byPoint;
    std::vector<bool> _resolved;
};

}
