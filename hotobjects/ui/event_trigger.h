#pragma once

#include "hotobjects/ui/complex_hot_event.h"
#include "platform/engine/ui/event_data.h"
#include "platform/engine/ui/event_trigger.h"

#include <array>
#include <vector>

namespace Velmor::Pro::Runtime::UI {

// The toolkit's event trigger with one descriptor list per event kind: each wired descriptor adds
// a trigger entry of its kind at the end of the entry list, calling its method with its configured
// arguments (the event's data is not passed). Wired once, when it is created in play mode, the
// lists in event-kind order, each completely before the next, each descriptor after its binding
// has activated its objects. Main thread.
class EventTrigger final : public Engine::UI::EventTrigger {
public:
    std::string_view TypeName() const override { return "Velmor.Pro.Runtime.UI.EventTrigger"; }

    using List = std::vector<Core::ComplexHotEvent>;
    List PointerEnterEvents;
    List PointerExitEvents;
    List PointerDownEvents;
    List PointerUpEvents;
    List PointerClickEvents;
    List DragEvents;
    List DropEvents;
    List ScrollEvents;
    List UpdateSelectedEvents;
    List SelectEvents;
    List DeselectEvents;
    List MoveEvents;
    List InitializePotentialDragEvents;
    List BeginDragEvents;
    List EndDragEvents;
    List SubmitEvents;
    List CancelEvents;

    // The lists by event kind number, and their field names ("PointerEnterEvents", ...).
    static std::array<List EventTrigger::*, Engine::UI::kEventTriggerTypeCount> const& Lists();
    static std::array<char const*, Engine::UI::kEventTriggerTypeCount> const& ListNames();

    void Awake() override;
};

}
