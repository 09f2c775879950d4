#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Velmor::Core {

// The scheduler's managed loop in one domain: bound delegates in slots that the host allocates, and
// one crossing per run of chosen slots. Internal to the scheduler. Main thread.
class ManagedDispatch {
public:
    // The dispatch of a domain whose binding assembly has it; null otherwise.
    static ManagedDispatch* For(Interp::Domain& domain);

    // A slot holding `method` bound to `target`, or -1 when it cannot be bound as an action.
    int32_t Bind(Interp::Instance const& target, Interp::Method method);
    // Frees a slot; its delegate is dropped before the next run.
    void Release(int32_t slot);
    // Calls the slots in order; stops after a call that changed the hierarchy version or
    // `*schedulerVersion`, and returns how many slots it went through.
    size_t Run(std::span<int32_t const> slots, int64_t const* schedulerVersion);
    Interp::Domain& GetDomain() const { return *_domain; }

private:
    explicit ManagedDispatch(Interp::Domain& domain);
    void ClearReleased();

    Interp::Domain* _domain = nullptr;
    Interp::Method _set;
    Interp::Method _clear;
    void* _run = nullptr;
    void* _clearThunk = nullptr;
    int32_t _next = 0;
    std::vector<int32_t> _free;
    std::vector<int32_t> _released;
};

// Hands a managed error reported by the loop to the engine's exception log.
void RegisterDispatchCalls();

}
