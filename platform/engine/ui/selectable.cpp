/*
 * Keeps the pointer, press and selection flags of a control and turns them into a tint on its
 * target graphic. OnUIEvent updates the flags and then calls ApplyTint, which also runs in
 * LateUpdate and so picks up changes made without an event. Move events look for a neighbour
 * through FindSelectable and hand the selection over with Select, which goes through the current
 * event system and does nothing when there is none.
 */
#include "platform/engine/ui/selectable.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/layout.h"

#include <cmath>
#include <limits>

namespace Engine::UI {

bool Selectable::IsInteractable() const
{
    return interactable && isActiveAndEnabled();
}

void Selectable::Select()
{
    if (auto* events = EventSystem::current())
        events->SetSelectedGameObject(gameObject());
}

std::vector<Selectable*> Selectable::AllSelectables()
{
    std::vector<Selectable*> all;
    for (auto* s : Object::FindObjectsOfType<Selectable>())
        if (s->enabled())
            all.push_back(s);
    return all;
}

Selectable* Selectable::FindSelectable(Vector2 direction) const
{
    Vector2 screen { float(Screen::width()), float(Screen::height()) };
    auto own = ScreenRectOf(*gameObject(), screen);
    if (!own)
        return nullptr;
    Vector2 from = own->center();
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (auto* other : AllSelectables()) {
        if (other == this || !other->IsInteractable())
            continue;
        auto rect = ScreenRectOf(*other->gameObject(), screen);
        if (!rect)
            continue;
        Vector2 to = rect->center() - from;
        float along = to.x * direction.x + to.y * direction.y;
        // Skips what lies behind or exactly sideways. It also drops a control with the same
        // centre, whose zero distance would break the division below.
        if (along <= 0)
            continue;
        // Prefer what lies straight ahead: distance squared over the cosine.
        float distance = to.Magnitude();
        // Going right, a control at offset (100, 0) scores 10000 / 1 = 10000, while one at (60,
        // 60) scores 7200 / 0.707, about 10182. The one straight ahead wins although it is farther
        // away. On a tie the earlier one in the list stays.
        float score = distance * distance / (along / distance);
        if (score < bestScore) {
            bestScore = score;
            best = other;
        }
    }
    return best;
}

EventMask Selectable::HandledEvents() const
{
    using T = EventTriggerType;
    return MaskOf(T::PointerEnter) | MaskOf(T::PointerExit) | MaskOf(T::PointerDown) | MaskOf(T::PointerUp) | MaskOf(T::Select)
        | MaskOf(T::Deselect) | MaskOf(T::Move);
}

void Selectable::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    using T = EventTriggerType;
    switch (type) {
    case T::PointerEnter:
        _pointerInside = true;
        break;
    case T::PointerExit:
        _pointerInside = false;
        break;
    case T::PointerDown:
        if (static_cast<PointerEventData&>(data).button != PointerButton::Left || !IsInteractable())
            break;
        _pointerDown = true;
        Select();
        break;
    case T::PointerUp:
        _pointerDown = false;
        break;
    case T::Select:
        _selected = true;
        break;
    case T::Deselect:
        _selected = false;
        break;
    case T::Move:
        if (auto& axis = static_cast<AxisEventData&>(data); axis.moveDir != MoveDirection::None && IsInteractable()) {
            // Indexed by moveDir, so the rows must keep the enum's order: left, up, right, down,
            // with y pointing up. None has no row and is ruled out by the condition above.
            static constexpr Vector2 kDirections[] { { -1, 0 }, { 0, 1 }, { 1, 0 }, { 0, -1 } };
            if (auto* next = FindSelectable(kDirections[int(axis.moveDir)]))
                next->Select();
            // The event counts as used even when no neighbour was found.
            axis.Use();
        }
        break;
    default:
        break;
    }
    ApplyTint();
}

void Selectable::Awake()
{
    ApplyTint();
}

void Selectable::OnDisable()
{
    // Flags left set would show a stale highlight or press when the control is enabled again.
    _pointerInside = _pointerDown = _selected = false;
    ApplyTint();
}

void Selectable::LateUpdate()
{
    // interactable may change from code at any time.
    ApplyTint();
}

void Selectable::ApplyTint()
{
    auto* graphic = targetGraphic.Get();
    if (!graphic)
        return;
    if (transition != Transition::ColorTint) {
        // Written on each call, so a tint set on the graphic by other code does not last here.
        graphic->tint = Color::White();
        return;
    }
    // The order is the priority: a pressed control under the pointer shows pressedColor, and a
    // selected one under the pointer shows highlightedColor.
    Color c = !IsInteractable() ? colors.disabledColor
        : _pointerDown          ? colors.pressedColor
        : _pointerInside        ? colors.highlightedColor
        : _selected             ? colors.selectedColor
                                : colors.normalColor;
    float m = colors.colorMultiplier;
    graphic->tint = { std::min(1.f, c.r * m), std::min(1.f, c.g * m), std::min(1.f, c.b * m), std::min(1.f, c.a * m) };
}

}
