/*
 * Translates between managed proxies and engine objects by object id, within the domain that is
 * calling. Both directions give null when no domain is calling.
 */
#include "game/managed_proxy.h"

#include "platform/interp/domain.h"
#include "platform/interp/instance.h"
#include "platform/interp/value.h"

namespace Game {

Engine::Object* EngineObjectOf(MonoObject* proxy)
{
    auto* domain = Interp::Domain::Calling();
    if (!domain || !proxy)
        return nullptr;
    auto id = domain->EngineIdOf(Interp::Instance(proxy));
    // Found by id, so a destroyed object gives null instead of a stale pointer.
    return id ? Engine::Object::Find(*id) : nullptr;
}

MonoObject* ProxyOf(Engine::Object const* object)
{
    auto* domain = Interp::Domain::Calling();
    if (!domain || !object)
        return nullptr;
    auto instance = domain->ToInstance(Interp::Value(object->GetId()));
    return instance ? instance.Value().Get() : nullptr;
}

}
