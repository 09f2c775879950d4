/*
 * Holds a number within two limits and mirrors it in the anchors of a fill and a handle. Pointer
 * input becomes a fraction of the parent rectangle and reaches Set through SetNormalizedValue and
 * SetValue; arrow keys go through SetValue directly. Set is the one place that writes _value, so
 * clamping, rounding, redrawing and notifying happen there in a fixed order. Hover, press and
 * selection are left to Selectable.
 */
#include "platform/engine/ui/slider.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/ui_context.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::normalizedValue() const
{
    if (maxValue == minValue)
        return 0;
    // Also works with swapped limits: value 3 with minValue 10 and maxValue 0 gives -7 / -10 =
    // 0.7.
    return std::clamp((_value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float normalized)
{
    SetValue(minValue + (maxValue - minValue) * normalized);
}

void Slider::Set(float value, bool notify)
{
    // A NaN would pass through std::clamp unchanged, so it is replaced first.
    if (!std::isfinite(value))
        value = minValue;
    // std::clamp needs the lower bound first, and minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = std::clamp(value, lo, hi);
    if (wholeNumbers)
        value = std::round(value);
    bool changed = value != _value;
    _value = value;
    // Runs even for an unchanged value, because the limits or the direction may have changed since
    // the last call. The value is stored before this, so listeners read the new one.
    UpdateVisuals();
    if (changed && notify)
        onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals()
{
    float n = normalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    // Writes just the axis the slider runs along; the anchors of the other axis keep their values.
    // At 0.3 from right to left the fill spans 0.7 to 1 and the handle sits at 0.7.
    auto set = [axis](Vector2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
    if (auto* fill = fillRect.Get()) {
        Detail::State().drivenRects.insert(fill->GetId().Packed());
        Vector2 min = fill->anchorMin, max = fill->anchorMax;
        set(min, reverse ? 1 - n : 0);
        set(max, reverse ? 1 : n);
        fill->anchorMin = min;
        fill->anchorMax = max;
    }
    if (auto* handle = handleRect.Get()) {
        Vector2 min = handle->anchorMin, max = handle->anchorMax;
        float at = reverse ? 1 - n : n;
        set(min, at);
        set(max, at);
        handle->anchorMin = min;
        handle->anchorMax = max;
    }
}

void Slider::UpdateFromPointer(Vector2 position)
{
    RectTransform* area = nullptr;
    // Handle anchors are fractions of the handle's parent, so measuring the pointer in that same
    // rectangle brings the handle under it. The fill's parent serves when there is no handle.
    if (auto* handle = handleRect.Get())
        area = dynamic_cast<RectTransform*>(handle->parent());
    if (!area)
        if (auto* fill = fillRect.Get())
            area = dynamic_cast<RectTransform*>(fill->parent());
    if (!area)
        return;
    auto rect = ScreenRectOf(*area, { float(Screen::width()), float(Screen::height()) });
    if (!rect)
        return;
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    float length = horizontal ? rect->width : rect->height;
    if (length <= 0)
        return;
    float t = horizontal ? (position.x - rect->x) / length : (position.y - rect->y) / length;
    // Dragging past an end holds the limit. In an area at x 100 and 200 wide, a pointer at 150
    // gives 0.25, or 0.75 from right to left.
    t = std::clamp(t, 0.f, 1.f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom)
        t = 1 - t;
    SetNormalizedValue(t);
}

EventMask Slider::HandledEvents() const
{
    using T = EventTriggerType;
    return Selectable::HandledEvents() | MaskOf(T::Drag) | MaskOf(T::InitializePotentialDrag);
}

void Slider::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    using T = EventTriggerType;
    switch (type) {
    case T::PointerDown:
        // The base goes first, so the control is already marked as pressed and selected when value
        // listeners run.
        Selectable::OnUIEvent(type, data);
        if (IsInteractable() && static_cast<PointerEventData&>(data).button == PointerButton::Left)
            UpdateFromPointer(static_cast<PointerEventData&>(data).position);
        return;
    case T::Drag:
        if (IsInteractable() && static_cast<PointerEventData&>(data).button == PointerButton::Left)
            UpdateFromPointer(static_cast<PointerEventData&>(data).position);
        return;
    case T::InitializePotentialDrag:
        return;
    case T::Move: {
        auto& axis = static_cast<AxisEventData&>(data);
        bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
        if (!IsInteractable())
            return;
        float step = wholeNumbers ? 1 : (maxValue - minValue) * 0.1f;
        bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
        auto along = horizontal ? (axis.moveDir == MoveDirection::Right ? 1 : axis.moveDir == MoveDirection::Left ? -1 : 0)
                                : (axis.moveDir == MoveDirection::Up ? 1 : axis.moveDir == MoveDirection::Down ? -1 : 0);
        // Arrows across the slider's axis navigate to a neighbour instead of changing the value.
        if (along == 0) {
            Selectable::OnUIEvent(type, data);
            return;
        }
        // With limits 0 and 1 and a value of 0.35, Right gives 0.45, or 0.25 on a slider running
        // right to left.
        SetValue(_value + step * float(reverse ? -along : along));
        axis.Use();
        return;
    }
    default:
        Selectable::OnUIEvent(type, data);
    }
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // Fits the stored value to the current limits and places fill and handle, without telling
    // listeners.
    Set(_value, false);
}

}
