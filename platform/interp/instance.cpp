#include "platform/interp/instance.h"

#include "platform/interp/domain.h"

#include <mono/metadata/object.h>

#include <utility>

namespace Interp {

Instance::Instance(MonoObject* object)
    : _handle(object ? mono_gchandle_new(object, false) : 0)
{
}

Instance::~Instance()
{
    if (_handle)
        mono_gchandle_free(_handle);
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
{
}

Instance& Instance::operator=(Instance&& other) noexcept
{
    if (this != &other) {
        if (_handle)
            mono_gchandle_free(_handle);
        _handle = std::exchange(other._handle, 0);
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

bool operator==(Instance const& a, Instance const& b)
{
    return a.Get() == b.Get();
}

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
