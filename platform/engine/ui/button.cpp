/*
 * Turns left clicks and submits into onClick while interactable, and leaves other events to
 * Selectable.
 */
#include "platform/engine/ui/button.h"

namespace Engine::UI {

EventMask Button::HandledEvents() const
{
    return Selectable::HandledEvents() | MaskOf(EventTriggerType::PointerClick) | MaskOf(EventTriggerType::Submit);
}

void Button::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    // Clicks and submits end here even when they raise nothing, so Selectable does not see them. A
    // PointerClick must carry PointerEventData, as the cast is unchecked.
    if (type == EventTriggerType::PointerClick) {
        if (static_cast<PointerEventData&>(data).button == PointerButton::Left && IsInteractable())
            onClick.Invoke();
        return;
    }
    if (type == EventTriggerType::Submit) {
        if (IsInteractable())
            onClick.Invoke();
        return;
    }
    Selectable::OnUIEvent(type, data);
}

}
