#pragma once

#include "platform/engine/ui/event_data.h"
#include "platform/engine/ui/ui_behaviour.h"

#include <map>
#include <vector>

namespace Engine::UI {

class Graphic;
struct InputEvent;

// A hit of the pointer on a graphic, topmost first.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Graphic* graphic = nullptr;
    Rect screenRect;
};

// Turns the frame's input into UI events: each pointer event is raycast against the graphics that
// are raycast targets (topmost by canvas order, then hierarchy order), and enter/exit, press,
// release, click, potential drag, begin/drag/end drag, drop and scroll go to the first object up
// the hierarchy from the hit that handles that kind; keys go to the selected object (submit on
// Return, cancel on Escape, move on the arrows, Tab to the next selectable); the selected object
// gets an update-selected event every frame. Scripts on a receiving object get the pointer
// notifications (see IEventHandler). One event system is current: the last one enabled.
// It processes in its Update. Main thread.
class EventSystem : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.EventSystem"; }

    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    static EventSystem* current();

    SceneObject* currentSelectedGameObject() const { return _selected.Get(); }
    // Deselects the old object and selects the new one (either may be null).
    void SetSelectedGameObject(SceneObject* object);
    // Graphics under the point, topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The tracked state of a pointer, or null.
    PointerEventData const* GetPointerData(int pointerId) const;
    // Processes one input event now (the frame's events go through here).
    void ProcessEvent(InputEvent const& event);

    // Sends `type` to `target` alone: its UI components that handle it, and the notification to
    // its script components. False when none of its components handles the kind.
    static bool Execute(SceneObject* target, EventTriggerType type, BaseEventData& data);
    // The first object from `start` up that handles `type`, or null.
    static SceneObject* GetEventHandler(SceneObject* start, EventTriggerType type);
    // Execute on that object; returns it (null when none).
    static SceneObject* ExecuteHierarchy(SceneObject* start, EventTriggerType type, BaseEventData& data);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    PointerEventData& Pointer(int id);
    void Hover(PointerEventData& pointer, SceneObject* over);
    void Press(PointerEventData& pointer);
    void Release(PointerEventData& pointer);
    void Motion(PointerEventData& pointer);
    void Key(InputEvent const& event);
    SceneObject* TopHit(Vector2 position) const;

    Ref<SceneObject> _selected;
    std::map<int, PointerEventData> _pointers;
    bool _selecting = false;
};

}
