#pragma once

#include "platform/core/object_id.h"
#include "platform/interp/fwd.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"

#include <cstdint>

namespace Engine {
class Object;
}
#include <span>
#include <vector>

namespace Velmor::Core {

// The scheduler's managed loop in one domain: bound delegates in slots that the host allocates, and
// one crossing per run of chosen slots. Internal to the scheduler. Main thread.
class ManagedDispatch {
public:
    // The dispatch of a domain whose binding assembly has it; null otherwise.
    static ManagedDispatch* For(Interp::Domain& domain);
    // Retires the dispatch of a domain about to be unloaded: its thunks (that domain's code) are
    // dropped; slots may still be released into it, nothing runs.
    static void Forget(Interp::Domain& domain);

    // A slot holding `method` bound to `target`, or -1 when it cannot be bound as an action.
    int32_t Bind(Interp::Instance const& target, Interp::Method method);
    // Frees a slot; its delegate is dropped before the next run.
    void Release(int32_t slot);
    // Walks the scheduler's entries (LifeCycleMgr::HotEntry, through the pointer to their array,
    // read again after every call) from `from` while below `count`: skips removed items, items
    // whose pending bits (in the table `*bits`) meet `ignoreMask`, items whose owner is not active and items without a
    // method, calls the bound ones (an error is logged and the walk goes on) and returns the
    // index of the first item it leaves to the caller, or `count`.
    size_t Walk(void const* const* entries, uint32_t const* const* bits, size_t from, size_t count, uint32_t ignoreMask);
    Interp::Domain& GetDomain() const { return *_domain; }

    // Forwarded notifications with one object: a slot holding `method` (one parameter of a
    // reference type, returning nothing) bound to `target`, or -1 for another shape.
    int32_t BindNotification(Interp::Instance const& target, Interp::Method method);
    void ReleaseNotification(int32_t slot);
    // Calls the method in `slot` with the managed object of the engine object `argument` (null once
    // it is gone) in one crossing; what it throws is logged as an exception against `context`.
    // False, with nothing called, when the argument's object cannot be made.
    bool Notify(int32_t slot, Velmor::ObjectId argument, Engine::Object const* context);

private:
    explicit ManagedDispatch(Interp::Domain& domain);
    void ClearReleased();

    Interp::Domain* _domain = nullptr;
    Interp::Method _set;
    Interp::Method _clear;
    void* _run = nullptr;
    void* _clearThunk = nullptr;
    Interp::Method _setNotification;
    void* _notify = nullptr;
    void* _clearNotificationsThunk = nullptr;
    int32_t _nextNotification = 0;
    std::vector<int32_t> _freeNotifications;
    std::vector<int32_t> _releasedNotifications;
    int32_t _next = 0;
    std::vector<int32_t> _free;
    std::vector<int32_t> _released;
};

// Hands a managed error reported by the loop to the engine's exception log.
void RegisterDispatchCalls();

}
