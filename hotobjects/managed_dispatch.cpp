/*
 * Calls bound managed methods from native code with few runtime crossings. Each domain gets one
 * ManagedDispatch, which finds the managed type Velmor.Core.Dispatch by name, binds delegates into
 * integer slots through ordinary invokes, and runs them through unmanaged thunks. Walk covers a
 * range of scheduler entries in one crossing; Notify calls a single slot. Released slots wait in a
 * list until the next crossing clears them on the managed side, and only then can they be handed
 * out again. Forget strips the thunks before a domain unloads, after which binding and notifying
 * are refused and Walk runs nothing.
 */
#include "hotobjects/managed_dispatch.h"

#include "host/log/managed_error.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/marshal.h"

#include <memory>
#include <unordered_map>

namespace Velmor::Core {

namespace {

using WalkThunk = int32_t (*)(void const*, void const*, void const*, int32_t, int32_t, uint32_t, MonoException**);
using ClearThunk = void (*)(void const*, int32_t, MonoException**);
using NotifyThunk = void (*)(int32_t, MonoObject*, int64_t, MonoException**);

// Dispatches live until their domain unloads (or for the process): items freed during exit may still
// release slots.
std::unordered_map<Interp::Domain*, std::unique_ptr<ManagedDispatch>>& Dispatches()
{
    // Never deleted, so no static destructor can take the map away before the last release at
    // exit.
    static auto* dispatches = new std::unordered_map<Interp::Domain*, std::unique_ptr<ManagedDispatch>>();
    return *dispatches;
}

void ReportCall(std::string typeName, std::string message, std::string stackTrace)
{
    Interp::Error error = Interp::Error::Managed(std::move(typeName), std::move(message));
    error.stackTrace = std::move(stackTrace);
    Engine::Debug::LogException(ToExceptionInfo(error));
}

void ReportOnCall(int64_t context, std::string typeName, std::string message, std::string stackTrace)
{
    Interp::Error error = Interp::Error::Managed(std::move(typeName), std::move(message));
    error.stackTrace = std::move(stackTrace);
    // The context arrives as a packed id rather than a pointer, so the object is looked up again
    // when the error is reported.
    Engine::Debug::LogException(ToExceptionInfo(error), Engine::Object::Find(Velmor::ObjectId::FromPacked(uint64_t(context))));
}

}

void RegisterDispatchCalls()
{
    Interp::InternalCalls::Add<&ReportCall>("Velmor.Core.Dispatch::ReportNative");
    Interp::InternalCalls::Add<&ReportOnCall>("Velmor.Core.Dispatch::ReportOnNative");
}

ManagedDispatch* ManagedDispatch::For(Interp::Domain& domain)
{
    auto& all = Dispatches();
    // A null entry counts as found: a domain without a usable managed loop is remembered, and the
    // lookup by name is not repeated.
    if (auto it = all.find(&domain); it != all.end())
        return it->second.get();
    std::unique_ptr<ManagedDispatch> made(new ManagedDispatch(domain));
    // The constructor leaves _run null when a part of the main loop is missing; missing
    // notification methods do not lead here.
    if (!made->_run)
        made.reset();
    return (all[&domain] = std::move(made)).get();
}

void ManagedDispatch::Forget(Interp::Domain& domain)
{
    auto& all = Dispatches();
    auto it = all.find(&domain);
    if (it == all.end())
        return;
    // Items that outlive the reload (a scheduler reset inside a pass leaves them to its compaction)
    // still release their slots into it: it stays, without the domain's code.
    static auto* retired = new std::vector<std::unique_ptr<ManagedDispatch>>();
    if (it->second) {
        // Bind, Walk and Notify test these pointers first, so clearing them stops every path into
        // the domain's code while Release can still append to its list.
        it->second->_run = nullptr;
        it->second->_clearThunk = nullptr;
        it->second->_notify = nullptr;
        it->second->_clearNotificationsThunk = nullptr;
        retired->push_back(std::move(it->second));
    }
    // The key is an address, which a later domain may get again; it must not find the retired
    // dispatch.
    all.erase(it);
}

ManagedDispatch::ManagedDispatch(Interp::Domain& domain)
    : _domain(&domain)
{
    Interp::Type type = domain.FindType("Velmor.Core.Dispatch");
    if (!type)
        return;
    auto set = type.FindMethod("Set", 3);
    auto clear = type.FindMethod("Clear", 2);
    auto run = type.FindMethod("Walk", 6);
    if (!set || !clear || !run)
        return;
    _set = *set;
    _clear = *clear;
    _clearThunk = domain.UnmanagedThunk(*clear);
    _run = domain.UnmanagedThunk(*run);
    // Without the clear thunk a slot could not be emptied before reuse, so the whole loop is given
    // up.
    if (!_clearThunk)
        _run = nullptr;
    auto setNotification = type.FindMethod("SetNotification", 3);
    auto clearNotifications = type.FindMethod("ClearNotifications", 2);
    auto notify = type.FindMethod("Notify", 3);
    // Notifications are optional: without these three methods _notify stays null and
    // BindNotification returns -1, while the loop still works.
    if (setNotification && clearNotifications && notify) {
        _setNotification = *setNotification;
        _clearNotificationsThunk = domain.UnmanagedThunk(*clearNotifications);
        _notify = _clearNotificationsThunk ? domain.UnmanagedThunk(*notify) : nullptr;
    }
}

int32_t ManagedDispatch::BindNotification(Interp::Instance const& target, Interp::Method method)
{
    if (!_notify || !target || method.IsNone() || method.IsStatic())
        return -1;
    int32_t slot;
    // Cleared slots are reused before the counter grows: with 0, 1 and 2 handed out and 1 cleared,
    // the next binds get 1, then 3.
    if (!_freeNotifications.empty()) {
        slot = _freeNotifications.back();
        _freeNotifications.pop_back();
    } else {
        slot = _nextNotification++;
    }
    Interp::Instance reflected = _domain->ReflectionOf(method);
    std::vector<Interp::Value> arguments { Interp::Value(slot), Interp::Value(target), Interp::Value(reflected) };
    auto bound = _domain->Invoke(_setNotification, Interp::Value(), arguments);
    // An exception and a plain false both mean nothing was bound, so the slot skips the released
    // list and is free at once.
    if (!bound || bound.Value() != Interp::Value(true)) {
        _freeNotifications.push_back(slot);
        return -1;
    }
    return slot;
}

void ManagedDispatch::ReleaseNotification(int32_t slot)
{
    // Not reusable yet, because the old delegate is still in the slot until Notify clears it. The
    // -1 of a failed bind is ignored.
    if (slot >= 0)
        _releasedNotifications.push_back(slot);
}

bool ManagedDispatch::Notify(int32_t slot, Velmor::ObjectId argument, Engine::Object const* context)
{
    if (slot < 0 || !_notify)
        return false;
    Interp::ThreadDomainScope scope(*_domain);
    MonoException* thrown = nullptr;
    // The clear has to come before the slots join the free list, or a new binding could be wiped
    // by it.
    if (!_releasedNotifications.empty()) {
        reinterpret_cast<ClearThunk>(_clearNotificationsThunk)(_releasedNotifications.data(), int32_t(_releasedNotifications.size()), &thrown);
        _freeNotifications.insert(_freeNotifications.end(), _releasedNotifications.begin(), _releasedNotifications.end());
        _releasedNotifications.clear();
    }
    // The proxy stays on this stack during the call, and the collector pins what native stacks
    // point to: no handle is needed for it.
    auto object = Interp::Marshal::Proxy(*_domain, argument);
    if (!object)
        return false;
    int64_t id = context ? int64_t(context->GetId().Packed()) : 0;
    reinterpret_cast<NotifyThunk>(_notify)(slot, object.Value(), id, &thrown);
    return true;
}

// Same steps as BindNotification but with a separate counter and lists, so equal slot numbers in
// the two sets are unrelated.
int32_t ManagedDispatch::Bind(Interp::Instance const& target, Interp::Method method)
{
    if (!_run || !target || method.IsNone() || method.IsStatic())
        return -1;
    int32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = _next++;
    }
    Interp::Instance reflected = _domain->ReflectionOf(method);
    std::vector<Interp::Value> arguments { Interp::Value(slot), Interp::Value(target), Interp::Value(reflected) };
    auto bound = _domain->Invoke(_set, Interp::Value(), arguments);
    if (!bound || bound.Value() != Interp::Value(true)) {
        _free.push_back(slot);
        return -1;
    }
    return slot;
}

void ManagedDispatch::Release(int32_t slot)
{
    if (slot < 0)
        return;
    _released.push_back(slot);
}

void ManagedDispatch::ClearReleased()
{
    // After Forget there is no thunk, so the released slots simply stay in the list.
    if (_released.empty() || !_clearThunk)
        return;
    MonoException* thrown = nullptr;
    reinterpret_cast<ClearThunk>(_clearThunk)(_released.data(), int32_t(_released.size()), &thrown);
    _free.insert(_free.end(), _released.begin(), _released.end());
    _released.clear();
}

size_t ManagedDispatch::Walk(void const* const* entries, uint32_t const* const* bits, size_t from, size_t count, uint32_t ignoreMask)
{
    // Tested before _run, so an empty range counts as finished even without a managed loop.
    if (from >= count)
        return count;
    // Returning the start index leaves the first item, and so the whole range, to the caller.
    if (!_run)
        return from;
    Interp::ThreadDomainScope scope(*_domain);
    ClearReleased();
    MonoException* thrown = nullptr;
    int32_t stopped = reinterpret_cast<WalkThunk>(_run)(entries, bits, Engine::SceneObject::ActiveWords(), int32_t(from), int32_t(count), ignoreMask, &thrown);
    // An exception that gets out of the managed loop ends the range, since no valid stop index
    // came back.
    if (thrown)
        return count;
    return size_t(stopped);
}

}
