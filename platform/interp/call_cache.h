#pragma once

#include "platform/interp/fwd.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace Interp {

// What a domain's calls of a method need, looked up once per method, and the method a virtual call
// runs for a target class, with its thunk when it takes no arguments and returns nothing. The thunks
// are the domain's code, so the cache lives and dies with its domain. Main thread.
class CallCache {
public:
    struct CallInfo {
        MonoMethodSignature* signature = nullptr;
        MonoClass* declaring = nullptr;
        uint32_t parameterCount = 0;
        bool isStatic = false;
        bool isVirtual = false;
        bool returnsVoid = false;
        bool valueTypeThis = false;
    };
    struct Dispatch {
        MonoMethod* called = nullptr;
        void* thunk = nullptr;
    };

    // The call info of a method, or null when Mono cannot load its signature.
    CallInfo const* InfoOf(MonoMethod* method);
    // The dispatch entry of `method` on a target of `klass` (null for a static call), and whether it
    // was just added (left empty for the caller to fill).
    std::pair<Dispatch*, bool> DispatchOf(MonoClass* klass, MonoMethod* method);
    // Forgets an entry the caller could not fill.
    void Forget(MonoClass* klass, MonoMethod* method) { _dispatch.erase(Key { klass, method }); }

private:
    struct Key {
        MonoClass* klass;
        MonoMethod* method;
        friend bool operator==(Key, Key) = default;
    };
    struct KeyHash {
        size_t operator()(Key key) const { return std::hash<void*>()(key.klass) * 31 + std::hash<void*>()(key.method); }
    };
    std::unordered_map<MonoMethod*, CallInfo> _info;
    std::unordered_map<Key, Dispatch, KeyHash> _dispatch;
};

}
