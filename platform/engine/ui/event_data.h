#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"

#include <cstdint>
#include <string_view>

namespace Engine::UI {

// The kinds of UI events, numbered as an event trigger's entries carry them.
enum class EventTriggerType : int32_t {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};
inline constexpr int kEventTriggerTypeCount = 17;

// "PointerEnter", "PointerExit", ... ("Unknown" out of range).
std::string_view EventTriggerTypeName(EventTriggerType type);
// The notification a script component receives for it: "On" + the name ("OnPointerClick").
std::string_view EventNotificationName(EventTriggerType type);
// Whether the kind carries a PointerEventData.
bool IsPointerEvent(EventTriggerType type);

// A set of event kinds, one bit per kind.
using EventMask = uint32_t;
constexpr EventMask MaskOf(EventTriggerType type) { return EventMask(1) << int32_t(type); }
inline constexpr EventMask kAllEvents = (EventMask(1) << kEventTriggerTypeCount) - 1;

enum class PointerButton : int32_t { Left = 0, Right = 1, Middle = 2 };
enum class MoveDirection : int32_t { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// What every event carries. `Use` marks it handled (a scroll view then ignores it, for example).
struct BaseEventData {
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
};

// One pointer (the mouse, or one touch) as the event system tracks it. Positions are screen
// pixels, origin at the bottom-left, y up.
struct PointerEventData : BaseEventData {
    int pointerId = -1; // -1 the mouse, 0.. touches
    PointerButton button = PointerButton::Left;
    Vector2 position;
    Vector2 delta; // since the previous event of this pointer
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool pressed = false;
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
    float clickTime = 0; // unscaled time of the last click
    Ref<SceneObject> pointerCurrentRaycast; // the topmost object under the pointer
    Ref<SceneObject> pointerEnter; // the object the pointer is over (its enter was sent)
    Ref<SceneObject> pointerPress; // the object that took the press
    Ref<SceneObject> rawPointerPress; // the object under the pointer at the press
    Ref<SceneObject> lastPress;
    Ref<SceneObject> pointerDrag; // the object that takes drag events
};

struct AxisEventData : BaseEventData {
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector;
};

// Declares the event kinds a component handles, which makes its scene object a receiver of them.
// UI components implement it; a script component (a game widget, a managed carrier) may too, and
// then receives the events it declares as notifications (OnNotification("OnPointerClick", ...)):
// for pointer kinds the arguments are the position (Vector2), the object under the pointer (the
// SceneObject), the pointer id, the button and the delta (the scroll delta for Scroll); Move
// passes the direction (int, MoveDirection); the other kinds pass nothing.
class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    virtual EventMask HandledEvents() const = 0;
};

// A script component that takes the event's data itself instead of the notification's arguments
// (the carrier of an interpreted component, which hands its OnPointerClick & co. a managed copy).
class IEventDataHandler : public IEventHandler {
public:
    virtual void OnEventData(EventTriggerType type, BaseEventData& data) = 0;
};

}
