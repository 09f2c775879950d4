#pragma once

#include "platform/core/object_id.h"
#include "platform/interp/fwd.h"
#include "platform/interp/instance.h"

#include <cstdint>
#include <unordered_map>

namespace Interp {

// A domain's managed objects of engine objects (proxies, and interpreted components bound to their
// carriers), by object id. Weak, so the collector may take unused proxies. Main thread.
class EngineProxies {
public:
    // The live managed object of `id`, or null; valid until the next managed call or allocation.
    MonoObject* Find(Velmor::ObjectId id) const;
    // Makes `object` the managed object of `id`.
    void Set(Velmor::ObjectId id, MonoObject* object);
    // Drops every entry (their weak handles with them).
    void Clear() { _byId.clear(); }

private:
    std::unordered_map<uint64_t, WeakInstance> _byId;
};

}
