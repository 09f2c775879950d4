#pragma once

#include "content/fwd.h"

#include <deque>
#include <memory>
#include <string>

namespace Tolva {

// Makes asset handles, recycling unloaded pooled ones first in, first out. Main thread.
class LoadHandlerFactory {
public:
    // An initialised handle: the oldest pooled one when isPool and the pool is not empty, else new.
    static std::shared_ptr<LoadHandler> GetLoadHandler(std::string assetPath, std::string bundlePackageName, bool haveHandler, bool isPool);
    // A new handle constructed with isPool, then initialised (resolved in its package).
    static std::shared_ptr<LoadHandler> CreateLoadHandler(std::string assetPath, std::string bundlePackageName, bool haveHandler, bool isPool);
    // Appends an unloaded handle to the pool.
    static void EnterPool(std::shared_ptr<LoadHandler> loadHandler);
    // Handles waiting in the pool.
    static size_t PoolCount();
    // Empties the pool (tests, reload).
    static void Reset();
};

}
