/*
 * Wires the descriptor lists of a trigger to its events, one event kind after another. Awake
 * starts Wire, which walks the kinds by number and has RegEvent wire the list of each. Lists and
 * ListNames are indexed by that same number, so their orders have to agree.
 */
#include "hotobjects/ui/event_trigger.h"

#include "hotobjects/ui/hot_event_wiring.h"
#include "platform/engine/application.h"

namespace Velmor::Pro::Runtime::UI {

namespace {

using Engine::UI::EventTriggerType;

// RegEvent: one list, its entries added with the list's event kind.
Tasks::Task<bool> RegEvent(Engine::Ref<EventTrigger> self, EventTrigger::List EventTrigger::*list, EventTriggerType kind)
{
    // The kind is captured by value because the returned task can still run after this function
    // has ended, when its parameters are gone.
    return WireList(self, list, EventTrigger::ListNames()[size_t(kind)], [kind](EventTrigger& trigger, Core::ComplexHotEvent& descriptor, std::string const& field) {
        // The entry is made only for a descriptor that wires, so that no entry stays without one.
        WireConfigured(trigger, descriptor, field, Engine::UI::EventTriggerTypeName(kind), [&]() -> auto& { return trigger.AddEntry(kind); });
    });
}

Tasks::Task<> Wire(Engine::Ref<EventTrigger> self)
{
    for (int kind = 0; kind < Engine::UI::kEventTriggerTypeCount; kind++) {
        // Awaiting here is what finishes one list before the next begins; a false result ends the
        // wiring and leaves the later kinds unwired.
        if (!co_await RegEvent(self, EventTrigger::Lists()[size_t(kind)], EventTriggerType(kind)))
            co_return;
    }
}

}

std::array<EventTrigger::List EventTrigger::*, Engine::UI::kEventTriggerTypeCount> const& EventTrigger::Lists()
{
    // The order must follow the numbers of EventTriggerType: index 0 is PointerEnterEvents, index
    // 16 CancelEvents. A left-out entry would still compile, shifting the later ones and leaving a
    // null member pointer at the end.
    static constexpr std::array<List EventTrigger::*, Engine::UI::kEventTriggerTypeCount> lists {
        &EventTrigger::PointerEnterEvents,
        &EventTrigger::PointerExitEvents,
        &EventTrigger::PointerDownEvents,
        &EventTrigger::PointerUpEvents,
        &EventTrigger::PointerClickEvents,
        &EventTrigger::DragEvents,
        &EventTrigger::DropEvents,
        &EventTrigger::ScrollEvents,
        &EventTrigger::UpdateSelectedEvents,
        &EventTrigger::SelectEvents,
        &EventTrigger::DeselectEvents,
        &EventTrigger::MoveEvents,
        &EventTrigger::InitializePotentialDragEvents,
        &EventTrigger::BeginDragEvents,
        &EventTrigger::EndDragEvents,
        &EventTrigger::SubmitEvents,
        &EventTrigger::CancelEvents,
    };
    return lists;
}

std::array<char const*, Engine::UI::kEventTriggerTypeCount> const& EventTrigger::ListNames()
{
    static constexpr std::array<char const*, Engine::UI::kEventTriggerTypeCount> names {
        "PointerEnterEvents",
        "PointerExitEvents",
        "PointerDownEvents",
        "PointerUpEvents",
        "PointerClickEvents",
        "DragEvents",
        "DropEvents",
        "ScrollEvents",
        "UpdateSelectedEvents",
        "SelectEvents",
        "DeselectEvents",
        "MoveEvents",
        "InitializePotentialDragEvents",
        "BeginDragEvents",
        "EndDragEvents",
        "SubmitEvents",
        "CancelEvents",
    };
    return names;
}

void EventTrigger::Awake()
{
    if (!Engine::Application::isPlaying())
        return;
    Engine::UI::EventTrigger::Awake();
    Tasks::Adopt(Wire(Engine::Ref<EventTrigger>(this)));
}

}
