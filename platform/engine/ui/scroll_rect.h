#pragma once

#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/ui_event.h"

namespace Engine::UI {

// A view over a larger `content` inside `viewport` (its own rectangle when none), moved by
// dragging and by the wheel. Clamped keeps the content covering the viewport; Unrestricted does
// not. Paged views set normalizedPosition from code.
class ScrollRect : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.ScrollRect"; }

    enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 }; // Elastic acts as Clamped

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    float scrollSensitivity = 1;
    UIEvent<Vector2> onValueChanged;

    // (0,0) bottom-left of the content shown, (1,1) top-right.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);

    EventMask HandledEvents() const override;
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;

private:
    void MoveBy(Vector2 pixels);
    bool _dragging = false;
    Vector2 _dragStartContent;
    Vector2 _dragStartPointer;
};

}
