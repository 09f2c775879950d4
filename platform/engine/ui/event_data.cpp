/*
 * Gives each event kind its plain and its notification name, and tells pointer kinds from the
 * rest.
 */
#include "platform/engine/ui/event_data.h"

#include <array>

namespace Engine::UI {

namespace {
// Indexed by the enum's number, so the order must follow EventTriggerType; a missing entry would
// shift later names and leave an empty one at the end.
constexpr std::array<std::string_view, kEventTriggerTypeCount> kNames {
    "PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick", "Drag", "Drop", "Scroll",
    "UpdateSelected", "Select", "Deselect", "Move", "InitializePotentialDrag", "BeginDrag", "EndDrag",
    "Submit", "Cancel",
};
constexpr std::array<std::string_view, kEventTriggerTypeCount> kNotifications {
    "OnPointerEnter", "OnPointerExit", "OnPointerDown", "OnPointerUp", "OnPointerClick", "OnDrag", "OnDrop",
    "OnScroll", "OnUpdateSelected", "OnSelect", "OnDeselect", "OnMove", "OnInitializePotentialDrag",
    "OnBeginDrag", "OnEndDrag", "OnSubmit", "OnCancel",
};
}

std::string_view EventTriggerTypeName(EventTriggerType type)
{
    // A negative value wraps to a huge unsigned index, so the single comparison below rejects both
    // ends of the range.
    auto index = size_t(type);
    return index < kNames.size() ? kNames[index] : "Unknown";
}

std::string_view EventNotificationName(EventTriggerType type)
{
    auto index = size_t(type);
    return index < kNotifications.size() ? kNotifications[index] : "OnUnknown";
}

// Selection kinds, Move, Submit, Cancel and numbers outside the enum give false.
bool IsPointerEvent(EventTriggerType type)
{
    using T = EventTriggerType;
    switch (type) {
    case T::PointerEnter:
    case T::PointerExit:
    case T::PointerDown:
    case T::PointerUp:
    case T::PointerClick:
    case T::Drag:
    case T::Drop:
    case T::Scroll:
    case T::InitializePotentialDrag:
    case T::BeginDrag:
    case T::EndDrag:
        return true;
    default:
        return false;
    }
}

}
