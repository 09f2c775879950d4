/*
 * Wraps Mono GC handles in two owning types: one keeps its object alive and is counted per domain,
 * the other only watches it and is not counted. Creating a strong handle raises its domain's
 * counter and Release lowers it, so a copy counts again while a move passes the handle on and
 * leaves the count unchanged. A zero handle means no object.
 */
#include "platform/interp/instance.h"

#include "platform/interp/domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <array>
#include <atomic>
#include <utility>

namespace Interp {

namespace {

// Strong handles alive per Mono domain id (ids are small and reused after an unload), so that an
// unload can tell whether native code still holds objects of the domain.
constexpr size_t kCountedDomains = 1024;
std::array<std::atomic<int64_t>, kCountedDomains> g_liveHandles {};

std::atomic<int64_t>& LiveCount(int32_t domainId)
{
    // The modulo keeps the index inside the array: id 1030 uses slot 6.
    return g_liveHandles[size_t(domainId) % kCountedDomains];
}

}

namespace Internal {

int64_t LiveHandlesOf(int32_t monoDomainId)
{
    return LiveCount(monoDomainId).load(std::memory_order_relaxed);
}

}

Instance::Instance(MonoObject* object)
{
    if (!object)
        return;
    // Not pinned, so the collector may still move the object. The domain id is stored so that
    // Release can lower the same counter without looking at the object.
    _handle = mono_gchandle_new(object, false);
    _domainId = mono_domain_get_id(mono_object_get_domain(object));
    LiveCount(_domainId).fetch_add(1, std::memory_order_relaxed);
}

Instance::~Instance()
{
    Release();
}

void Instance::Release()
{
    if (!_handle)
        return;
    mono_gchandle_free(_handle);
    LiveCount(_domainId).fetch_sub(1, std::memory_order_relaxed);
    // Zero makes a second Release do nothing, so the destructor can follow any earlier release.
    _handle = 0;
}

Instance::Instance(Instance const& other)
    : Instance(other.Get())
{
}

Instance& Instance::operator=(Instance const& other)
{
    if (this != &other)
        *this = Instance(other);
    return *this;
}

Instance::Instance(Instance&& other) noexcept
    : _handle(std::exchange(other._handle, 0))
    , _domainId(other._domainId)
{
}

Instance& Instance::operator=(Instance&& other) noexcept
{
    if (this != &other) {
        Release();
        _handle = std::exchange(other._handle, 0);
        _domainId = other._domainId;
    }
    return *this;
}

MonoObject* Instance::Get() const
{
    return _handle ? mono_gchandle_get_target(_handle) : nullptr;
}

Type Instance::GetType() const
{
    MonoObject* object = Get();
    return object ? Type(mono_object_get_class(object)) : Type();
}

Domain* Instance::GetDomain() const
{
    MonoObject* object = Get();
    return object ? Domain::FromRaw(mono_object_get_domain(object)) : nullptr;
}

int32_t Instance::Hash() const
{
    MonoObject* object = Get();
    return object ? int32_t(mono_object_hash(object)) : 0;
}

// Compares the addresses behind the handles, so two handles to one object are equal, and so are
// two empty instances.
bool operator==(Instance const& a, Instance const& b)
{
    return a.Get() == b.Get();
}

// With false, the reference reads as null once the object is found unreachable, before its
// finalizer runs.
WeakInstance::WeakInstance(MonoObject* object)
    : _handle(object ? mono_gchandle_new_weakref(object, false) : 0)
{
}

WeakInstance::~WeakInstance()
{
    if (_handle)
        mono_gchandle_free(_handle);
}

WeakInstance::WeakInstance(WeakInstance&& other) noexcept
    : _handle(std::exchange(other._handle, 0))
{
}

WeakInstance& WeakInstance::operator=(WeakInstance&& other) noexcept
{
    if (this != &other) {
        if (_handle)
            mono_gchandle_free(_handle);
        _handle = std::exchange(other._handle, 0);
    }
    return *this;
}

MonoObject* WeakInstance::Get() const
{
    return _handle ? mono_gchandle_get_target(_handle) : nullptr;
}

}
