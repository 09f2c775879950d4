#pragma once

#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_event.h"

namespace Engine::UI {

// A value between minValue and maxValue, shown by stretching fillRect and moving handleRect in
// their parent, set by pressing or dragging in the handle's (or the fill's) parent rectangle and
// by the arrow keys.
class Slider : public Selectable {
public:
    std::string_view TypeName() const override { return "Engine.UI.Slider"; }

    enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    float value() const { return _value; }
    // Clamps (and rounds with wholeNumbers); raises onValueChanged when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    EventMask HandledEvents() const override;
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;
    void OnEnable() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(Vector2 position);
    float _value = 0;
};

}
