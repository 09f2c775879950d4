/*
 * Slides a content rectangle behind a viewport by changing its anchoredPosition. Both rectangles
 * are compared in screen pixels, and a move is divided by the content's scale because
 * anchoredPosition is in canvas units. Dragging and the wheel end in MoveBy, which applies the
 * axis switches and the limits, while SetNormalizedPosition works out its own target from a 0 to 1
 * fraction. After a move both raise onValueChanged with the position measured again.
 */
#include "platform/engine/ui/scroll_rect.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/layout.h"

#include <algorithm>

namespace Engine::UI {

namespace {
Vector2 ScreenSize() { return { float(Screen::width()), float(Screen::height()) }; }
}

Vector2 ScrollRect::normalizedPosition() const
{
    auto* c = content.Get();
    auto* v = viewport.Get() ? viewport.Get() : gameObject()->rectTransform();
    if (!c || !v)
        return {};
    auto cr = ScreenRectOf(*c, ScreenSize());
    auto vr = ScreenRectOf(*v, ScreenSize());
    if (!cr || !vr)
        return {};
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        // The range is how far the content can travel. Content at x -50 and 300 wide, over a
        // viewport at 0 and 100 wide, gives 50 / 200 = 0.25. Without a positive range the result
        // is 0, which also avoids dividing by zero.
        float range = cSize - vSize;
        return range > 0 ? std::clamp((vMin - cMin) / range, 0.f, 1.f) : 0.f;
    };
    return { axis(cr->x, cr->width, vr->x, vr->width), axis(cr->y, cr->height, vr->y, vr->height) };
}

void ScrollRect::SetNormalizedPosition(Vector2 position)
{
    auto* c = content.Get();
    auto* v = viewport.Get() ? viewport.Get() : gameObject()->rectTransform();
    if (!c || !v)
        return;
    auto cr = ScreenRectOf(*c, ScreenSize());
    auto vr = ScreenRectOf(*v, ScreenSize());
    if (!cr || !vr)
        return;
    float scale = ScaleOf(*c->gameObject(), ScreenSize());
    if (scale <= 0)
        return;
    Vector2 want { vr->x - std::clamp(position.x, 0.f, 1.f) * std::max(0.f, cr->width - vr->width),
        vr->y - std::clamp(position.y, 0.f, 1.f) * std::max(0.f, cr->height - vr->height) };
    Vector2 move { horizontal ? want.x - cr->x : 0, vertical ? want.y - cr->y : 0 };
    c->anchoredPosition = c->anchoredPosition + move * (1 / scale);
    // Raised even when the content did not move, unlike in MoveBy, so a listener that calls back
    // into this method must end the loop itself.
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::MoveBy(Vector2 pixels)
{
    auto* c = content.Get();
    auto* v = viewport.Get() ? viewport.Get() : gameObject()->rectTransform();
    if (!c || !v)
        return;
    if (!horizontal)
        pixels.x = 0;
    if (!vertical)
        pixels.y = 0;
    auto cr = ScreenRectOf(*c, ScreenSize());
    auto vr = ScreenRectOf(*v, ScreenSize());
    float scale = ScaleOf(*c->gameObject(), ScreenSize());
    if (!cr || !vr || scale <= 0)
        return;
    if (movementType != MovementType::Unrestricted) {
        // The content keeps covering the viewport (or stays at its start when smaller).
        // A smaller content stays at its start: left, or top.
        auto clamp = [](float move, float cMin, float cSize, float vMin, float vSize, bool startAtMax) {
            // The move may go from lo, where the far edges meet, to hi, where the near edges meet.
            // Content at -50 and 300 wide over a viewport at 0 and 100 wide may move by -150 to
            // 50.
            float lo = vMin + vSize - cSize - cMin;
            float hi = vMin - cMin;
            // Has to come before the clamp: for smaller content lo exceeds hi, which std::clamp
            // does not allow.
            if (cSize <= vSize)
                return startAtMax ? lo : hi;
            return std::clamp(move, lo, hi);
        };
        if (horizontal)
            pixels.x = clamp(pixels.x, cr->x, cr->width, vr->x, vr->width, false);
        if (vertical)
            pixels.y = clamp(pixels.y, cr->y, cr->height, vr->y, vr->height, true);
    }
    // Content already resting at its limit ends here, so listeners hear nothing.
    if (pixels.x == 0 && pixels.y == 0)
        return;
    c->anchoredPosition = c->anchoredPosition + pixels * (1 / scale);
    onValueChanged.Invoke(normalizedPosition());
}

EventMask ScrollRect::HandledEvents() const
{
    using T = EventTriggerType;
    return MaskOf(T::InitializePotentialDrag) | MaskOf(T::BeginDrag) | MaskOf(T::Drag) | MaskOf(T::EndDrag) | MaskOf(T::Scroll);
}

void ScrollRect::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    using T = EventTriggerType;
    if (!isActiveAndEnabled())
        return;
    auto& pointer = static_cast<PointerEventData&>(data);
    switch (type) {
    case T::BeginDrag:
        _dragging = pointer.button == PointerButton::Left && content;
        if (_dragging) {
            _dragStartContent = content->anchoredPosition;
            _dragStartPointer = pointer.pressPosition;
        }
        break;
    case T::Drag:
        if (auto* c = content.Get(); _dragging && c) {
            // Follow the pointer from where the press began, the drag threshold included.
            float scale = ScaleOf(*c->gameObject(), ScreenSize());
            if (scale <= 0)
                break;
            // The target is measured from the start of the drag, not from the last event. A
            // pointer that overshoots a limit by 30 pixels must come back those 30 before the
            // content follows again.
            Vector2 want = _dragStartContent + (pointer.position - _dragStartPointer) * (1 / scale);
            MoveBy((want - c->anchoredPosition) * scale);
        }
        break;
    case T::EndDrag:
        _dragging = false;
        break;
    case T::Scroll: {
        // Wheel up shows what is above: the content moves down. 20 pixels per step.
        Vector2 d = pointer.scrollDelta;
        // A view that scrolls only sideways takes the ordinary wheel as sideways movement.
        if (!vertical && horizontal && d.x == 0)
            d.x = d.y;
        MoveBy({ -d.x * 20 * scrollSensitivity, -d.y * 20 * scrollSensitivity });
        pointer.Use();
        break;
    }
    default:
        break;
    }
}

}
