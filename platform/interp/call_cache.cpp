/*
 * Fills two maps on first use: the signature facts of a method, and the dispatch entry of a class
 * and method, which the caller completes.
 */
#include "platform/interp/call_cache.h"

#include "platform/interp/type.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>

namespace Interp {

CallCache::CallInfo const* CallCache::InfoOf(MonoMethod* method)
{
    auto it = _info.find(method);
    if (it != _info.end())
        return &it->second;
    MonoMethodSignature* signature = mono_method_signature(method);
    // A failure is not cached, so the next call asks Mono again.
    if (!signature)
        return nullptr;
    Method m(method);
    CallInfo info;
    info.signature = signature;
    info.declaring = mono_method_get_class(method);
    info.parameterCount = mono_signature_get_param_count(signature);
    info.isStatic = m.IsStatic();
    info.isVirtual = m.IsVirtual();
    info.returnsVoid = m.ReturnsVoid();
    info.valueTypeThis = !info.isStatic && mono_class_is_valuetype(info.declaring);
    return &_info.emplace(method, info).first->second;
}

std::pair<CallCache::Dispatch*, bool> CallCache::DispatchOf(MonoClass* klass, MonoMethod* method)
{
    // An existing entry is left as it is. Rehashing does not move map elements, so the pointer
    // holds until the entry is erased.
    auto [it, added] = _dispatch.try_emplace(Key { klass, method });
    return { &it->second, added };
}

}
