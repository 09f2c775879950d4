/*
 * Copies native UI event data into a managed object for a handler and brings the handler's used
 * mark back. ManagedEventData flattens the data into two plain structs, with objects as packed ids
 * and booleans as flag bits, and has the managed FromNative build the copy. After the handler has
 * run, ApplyManagedUse reads the mark from that copy; other changes the handler made stay in it.
 */
#include "platform/interp/engine/ui_event_data.h"

#include "platform/engine/ui/event_system.h"
#include "platform/interp/domain.h"


namespace Interp {

namespace {

// BaseEventData's flag bits.
constexpr int32_t kEligibleForClick = 1, kDragging = 2, kPressed = 4, kUsed = 8, kPointer = 16, kAxis = 32;

// An object that no longer exists gives 0, the same as none.
int64_t Packed(Engine::Ref<Engine::SceneObject> const& object)
{
    return object.Get() ? int64_t(object.GetId().Packed()) : 0;
}

}

Result<Value> ManagedEventData(Domain& domain, Engine::UI::BaseEventData const& data)
{
    namespace UI = Engine::UI;
    EventDataObjects objects;
    EventDataState state;
    // The selection comes from the current event system, not from `data`; without one it stays 0.
    if (auto* events = UI::EventSystem::current(); events && events->currentSelectedGameObject())
        objects.selected = int64_t(events->currentSelectedGameObject()->GetId().Packed());
    if (data.used)
        state.flags |= kUsed;
    if (auto* pointer = dynamic_cast<UI::PointerEventData const*>(&data)) {
        objects.currentRaycast = Packed(pointer->pointerCurrentRaycast);
        objects.enter = Packed(pointer->pointerEnter);
        objects.press = Packed(pointer->pointerPress);
        objects.rawPress = Packed(pointer->rawPointerPress);
        objects.lastPress = Packed(pointer->lastPress);
        objects.drag = Packed(pointer->pointerDrag);
        state.pointerId = pointer->pointerId;
        state.button = int32_t(pointer->button);
        state.clickCount = pointer->clickCount;
        state.position = pointer->position;
        state.delta = pointer->delta;
        state.pressPosition = pointer->pressPosition;
        state.scrollDelta = pointer->scrollDelta;
        state.clickTime = pointer->clickTime;
        // A pressed pointer that is eligible for a click, not dragging and not used gets 16 + 1 +
        // 4 = 21.
        state.flags |= kPointer | (pointer->eligibleForClick ? kEligibleForClick : 0) | (pointer->dragging ? kDragging : 0) | (pointer->pressed ? kPressed : 0);
    } else if (auto* axis = dynamic_cast<UI::AxisEventData const*>(&data)) {
        state.flags |= kAxis;
        state.moveDir = int32_t(axis->moveDir);
        state.moveVector = axis->moveVector;
    }
    Value arguments[] { Value::FromStruct(objects), Value::FromStruct(state) };
    return domain.InvokeStatic("Engine.UI.BaseEventData", "FromNative", arguments);
}

void ApplyManagedUse(Domain& domain, Value const& managed, Engine::UI::BaseEventData& data)
{
    // The mark goes one way, from unused to used; a failed read below leaves the native data as it
    // is.
    if (data.used || managed.IsNone())
        return;
    auto used = domain.GetMember(managed, "used");
    if (used && used->AsBool().value_or(false))
        data.Use();
}

}
