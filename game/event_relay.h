#pragma once

#include "platform/engine/objects/object.h"
#include "platform/interp/value.h"

#include <cstdint>

namespace Game {

// The game components' events in the order Game.EventRelay numbers them.
enum class GameEvent : int32_t {
    Select = 0,
    PageChange = 1,
    ClickClose = 2,
    ItemClick = 3,
};

// Passes a raise of a component's native event to the managed listeners of the domain that hooked
// it. A later domain (after a hot reload) hooks again; the older hook then finds its domain no
// longer current and stays quiet.
struct ManagedRaise {
    int domainId;
    Engine::ObjectId component;
    GameEvent kind;

    void operator()(Interp::Value argument) const;
};

// Adds the body of Game.EventRelay's hook to the internal-call table.
void RegisterEventRelayCalls();

}
