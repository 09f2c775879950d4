#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/type.h"

#include <cstdint>

namespace Interp {

// A managed object kept alive by a GC handle. The collector moves objects, so the bridge holds
// handles, never object pointers, across managed calls. Copying makes a second handle to the same
// object. Main thread or an attached thread.
class Instance {
public:
    Instance() = default;
    // A strong handle to `object` (none for null).
    explicit Instance(MonoObject* object);
    ~Instance();
    Instance(Instance const& other);
    Instance& operator=(Instance const& other);
    Instance(Instance&& other) noexcept;
    Instance& operator=(Instance&& other) noexcept;

    // No object.
    bool IsNone() const { return _handle == 0; }
    explicit operator bool() const { return _handle != 0; }
    // The object; valid until the next managed call or allocation.
    MonoObject* Get() const;
    // The object's class, none for none.
    Type GetType() const;
    // The domain the object lives in; null for none or a domain the bridge did not create.
    Domain* GetDomain() const;
    // The runtime's hash of the object: stable while it lives, though the collector moves it; 0 for
    // none.
    int32_t Hash() const;

    // Same object (reference equality).
    friend bool operator==(Instance const& a, Instance const& b);

private:
    void Release();

    uint32_t _handle = 0;
    // Mono's id of the object's domain, counted while the handle lives (Domain::LiveHandles).
    int32_t _domainId = 0;
};

// A weak reference: reads as none once the collector has taken the object.
class WeakInstance {
public:
    WeakInstance() = default;
    explicit WeakInstance(MonoObject* object);
    ~WeakInstance();
    WeakInstance(WeakInstance const&) = delete;
    WeakInstance& operator=(WeakInstance const&) = delete;
    WeakInstance(WeakInstance&& other) noexcept;
    WeakInstance& operator=(WeakInstance&& other) noexcept;

    // The object or null; valid until the next managed call or allocation.
    MonoObject* Get() const;
    // A strong handle to the object, or none once it was collected.
    Instance Lock() const { return Instance(Get()); }

private:
    uint32_t _handle = 0;
};

}
