#pragma once

#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_behaviour.h"

#include <vector>

namespace Engine::UI {

// Base of the controls the player works: interactable or not, a target graphic tinted by state
// (normal, highlighted under the pointer, pressed, selected, disabled), selection by the event
// system and minimal navigation (arrow keys move to the nearest selectable in that direction).
// A selectable that is not interactable takes no input: clicks on it reach nothing. Main thread.
class Selectable : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.Selectable"; }

    struct ColorBlock {
        Color normalColor { 1, 1, 1, 1 };
        Color highlightedColor { 0.96f, 0.96f, 0.96f, 1 };
        Color pressedColor { 0.78f, 0.78f, 0.78f, 1 };
        Color selectedColor { 0.96f, 0.96f, 0.96f, 1 };
        Color disabledColor { 0.78f, 0.78f, 0.78f, 0.5f };
        float colorMultiplier = 1;
    };
    enum class Transition : int32_t { None = 0, ColorTint = 1 };

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    // Interactable, enabled and on an active object.
    bool IsInteractable() const;
    // Makes this the event system's selected object.
    void Select();
    // The nearest active selectable whose centre lies in `direction` (screen axes) from this one.
    Selectable* FindSelectable(Vector2 direction) const;
    // Active, enabled selectables of the loaded scenes in hierarchy order.
    static std::vector<Selectable*> AllSelectables();

    EventMask HandledEvents() const override;
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    bool _pointerInside = false;
    bool _pointerDown = false;
    bool _selected = false;
    void ApplyTint();
};

}
