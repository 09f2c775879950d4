/*
 * Maps packed object ids to weak handles; a collected object's entry stays until Set replaces it
 * or Clear drops it.
 */
#include "platform/interp/engine_proxies.h"

namespace Interp {

MonoObject* EngineProxies::Find(Velmor::ObjectId id) const
{
    auto it = _byId.find(id.Packed());
    return it == _byId.end() ? nullptr : it->second.Get();
}

void EngineProxies::Set(Velmor::ObjectId id, MonoObject* object)
{
    _byId[id.Packed()] = WeakInstance(object);
}

}
