#pragma once

// The managed copy of a UI event's data (Engine.UI.BaseEventData, PointerEventData, AxisEventData)
// for managed handlers: the C# listeners of an event trigger and the interpreted OnPointerClick & co.
// of a carrier. Main thread.

#include "platform/engine/math_types.h"
#include "platform/engine/ui/event_data.h"
#include "platform/interp/result.h"
#include "platform/interp/value.h"

#include <cstdint>

namespace Interp {

class Domain;

// What crosses to Engine.UI.EventDataObjects and EventDataState (in two, as one argument holds at
// most 64 bytes): object handles as packed ids, flags as bits.
struct EventDataObjects {
    int64_t currentRaycast = 0, enter = 0, press = 0, rawPress = 0, lastPress = 0, drag = 0;
    int64_t selected = 0;
};
struct EventDataState {
    int32_t moveDir = 0, pointerId = 0, button = 0, clickCount = 0;
    Engine::Vector2 position, delta, pressPosition, scrollDelta, moveVector;
    float clickTime = 0;
    int32_t flags = 0;
};
static_assert(sizeof(EventDataObjects) == 56 && sizeof(EventDataState) == 64);

// A new managed copy of `data` in `domain`: an AxisEventData for axis data, a PointerEventData for
// pointer data, else a BaseEventData.
Result<Value> ManagedEventData(Domain& domain, Engine::UI::BaseEventData const& data);
// How many managed event objects are attached to native events now, in every domain: each is held by
// its native event and released with it (diagnostics).
size_t AttachedUIEventCount();
// Carries a managed handler's Use() back to the native data.
void ApplyManagedUse(Domain& domain, Value const& managed, Engine::UI::BaseEventData& data);

}
