#pragma once

#include "platform/engine/objects/object.h"
#include "platform/interp/value.h"

#include <cstdint>
#include <memory>

namespace Game {

// The game components' events in the order Game.EventRelay numbers them.
enum class GameEvent : int32_t {
    Select = 0,
    PageChange = 1,
    ClickClose = 2,
    ItemClick = 3,
    Raycast = 4,
    RaycastWorldPoint = 5,
    TriggerEnter = 6,
    TriggerStay = 7,
    TriggerExit = 8,
    Anim = 9,
    AnimationFinish = 10,
};

// Passes a raise of a component's native event to the managed listeners of the domain that hooked
// it. A later domain (after a hot reload) hooks again; the older hook then finds its domain no
// longer current and stays quiet. The hook's listeners share `freed`, which counts the hook as
// freed when the component (or its event) lets go of them: the managed side then drops the
// component's entry.
struct ManagedRaise {
    struct Freed {
        ~Freed();
    };
    int domainId;
    Engine::ObjectId component;
    GameEvent kind;
    std::shared_ptr<Freed> freed;

    void operator()(Interp::Value argument) const;
};

// Adds the body of Game.EventRelay's hook to the internal-call table.
void RegisterEventRelayCalls();

}
