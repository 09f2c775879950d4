/*
 * Turns the frame's input into UI events and delivers them to scene objects. Update hands each
 * input event to ProcessEvent, which updates that pointer's record, finds the topmost graphic
 * under it and drives Hover, Press, Motion and Release; keys go to the selected object through
 * Key. UI events are sent by Execute, and GetEventHandler climbs the parents to find who takes a
 * kind. The pointer records carry press, drag and hover state from one event to the next. Handlers
 * may destroy objects or change the selection, so references are resolved again between steps.
 */
#include "platform/engine/ui/event_system.h"

#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_context.h"

#include <algorithm>
#include <exception>

namespace Engine::UI {

namespace {

constexpr float kDoubleClickSeconds = 0.3f;

// A component that is not a Behaviour has no enabled state to ask for, so it counts as live.
bool Live(Component* component)
{
    auto* behaviour = dynamic_cast<Behaviour*>(component);
    return !behaviour || behaviour->isActiveAndEnabled();
}

// The object must not be null. One live component declaring the kind is enough to make the whole
// object a receiver.
bool Handles(SceneObject* object, EventTriggerType type)
{
    if (!object->activeInHierarchy())
        return false;
    for (auto* component : object->GetAllComponents())
        if (auto* handler = dynamic_cast<IEventHandler*>(component); handler && (handler->HandledEvents() & MaskOf(type)) && Live(component))
            return true;
    return false;
}

// The casts rely on the caller pairing kind and data: pointer kinds with PointerEventData, Move
// with AxisEventData.
NotificationArgs ArgsFor(EventTriggerType type, BaseEventData& data)
{
    if (IsPointerEvent(type)) {
        auto& p = static_cast<PointerEventData&>(data);
        return { p.position, Ref<Object>(p.pointerCurrentRaycast.Get()), int64_t(p.pointerId), int64_t(p.button),
            type == EventTriggerType::Scroll ? p.scrollDelta : p.delta };
    }
    if (type == EventTriggerType::Move)
        return { int64_t(static_cast<AxisEventData&>(data).moveDir) };
    return {};
}

Vector2 ScreenSize() { return { float(Screen::width()), float(Screen::height()) }; }

}

EventSystem* EventSystem::current()
{
    auto& list = Detail::State().eventSystems;
    // Searched from the back, so the system enabled last wins, and an earlier one takes over again
    // when that one is disabled.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto* events = it->Get(); events && events->isActiveAndEnabled())
            return events;
    return nullptr;
}

void EventSystem::OnEnable()
{
    auto& list = Detail::State().eventSystems;
    // Removing itself first keeps one entry per system and moves a re-enabled one to the end,
    // where it takes precedence. Dead references are dropped on the way.
    std::erase_if(list, [this](Ref<EventSystem> const& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void EventSystem::OnDisable()
{
    std::erase_if(Detail::State().eventSystems, [this](Ref<EventSystem> const& r) { return !r || r.Get() == this; });
    // A press in progress ends without a click.
    for (auto& [id, pointer] : _pointers) {
        // Sends the pending PointerExit events while the record still exists, so hovered objects
        // learn that the pointer is gone.
        Hover(pointer, nullptr);
        pointer.pointerPress = nullptr;
        pointer.pointerDrag = nullptr;
    }
    _pointers.clear();
}

// The result says whether the target takes this kind, not whether handling succeeded: an exception
// is logged and the next component still gets its turn. A null target is allowed and gives false.
bool EventSystem::Execute(SceneObject* target, EventTriggerType type, BaseEventData& data)
{
    if (!target || !Handles(target, type))
        return false;
    // A handler may add or destroy components, so the list is copied as references and each one is
    // resolved and checked just before its call.
    std::vector<Ref<Component>> components;
    for (auto* component : target->GetAllComponents())
        components.emplace_back(component);
    NotificationArgs args;
    bool argsMade = false;
    for (auto& ref : components) {
        auto* component = ref.Get();
        if (!component || !Live(component))
            continue;
        try {
            // The order of these tests decides the route, and a component gets only the first that
            // fits: a script that is also an IEventDataHandler receives the data itself and no
            // notification.
            if (auto* ui = dynamic_cast<UIBehaviour*>(component)) {
                if (ui->HandledEvents() & MaskOf(type))
                    ui->OnUIEvent(type, data);
            } else if (auto* receiver = dynamic_cast<IEventDataHandler*>(component)) {
                if (receiver->HandledEvents() & MaskOf(type))
                    receiver->OnEventData(type, data);
            } else if (auto* script = dynamic_cast<ScriptComponent*>(component)) {
                // Built for the first script that needs them, then shared by the others on the
                // object.
                if (!argsMade) {
                    args = ArgsFor(type, data);
                    argsMade = true;
                }
                // The declared kinds are not checked here: once something on the object handles
                // the event, each live script that reaches this branch is notified.
                script->OnNotification(EventNotificationName(type), args);
            }
        } catch (...) {
            Debug::LogException(std::current_exception(), component);
        }
    }
    return true;
}

// Returns the nearest object, starting with the given one, that takes the kind. A hit on a label
// inside a button therefore finds the button, unless the label handles the kind itself.
SceneObject* EventSystem::GetEventHandler(SceneObject* start, EventTriggerType type)
{
    for (auto* object = start; object;) {
        if (Handles(object, type))
            return object;
        auto* parent = object->transform()->parent();
        object = parent ? parent->gameObject() : nullptr;
    }
    return nullptr;
}

// Only the nearest handler gets the event; it does not travel on to that object's parents.
SceneObject* EventSystem::ExecuteHierarchy(SceneObject* start, EventTriggerType type, BaseEventData& data)
{
    auto* handler = GetEventHandler(start, type);
    if (handler)
        Execute(handler, type, data);
    return handler;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 position) const
{
    std::vector<RaycastResult> hits;
    WalkGraphics(ScreenSize(), [&](GraphicPlacement const& placed) {
        if (!placed.graphic->raycastTarget || !placed.rect.Contains(position))
            return;
        // A part of a graphic that its clip cuts away cannot be hit.
        if (placed.clipped && !placed.clip.Contains(position))
            return;
        hits.push_back({ placed.graphic->gameObject(), placed.graphic, placed.rect });
    });
    // The walk runs back to front; reversing it puts the topmost graphic first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

// Applies the same tests as RaycastAll, so keep the two in step: the result is the object of that
// list's first hit, found without building the list. Null when nothing is hit.
SceneObject* EventSystem::TopHit(Vector2 position) const
{
    SceneObject* top = nullptr;
    WalkGraphics(ScreenSize(), [&](GraphicPlacement const& placed) {
        if (!placed.graphic->raycastTarget || !placed.rect.Contains(position))
            return;
        if (placed.clipped && !placed.clip.Contains(position))
            return;
        top = placed.graphic->gameObject(); // later draws on top
    });
    return top;
}

// Also false for a pointer without a record, such as a finger that has been lifted.
bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.pointerEnter;
}

PointerEventData const* EventSystem::GetPointerData(int pointerId) const
{
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : &it->second;
}

PointerEventData& EventSystem::Pointer(int id)
{
    auto [it, made] = _pointers.try_emplace(id);
    if (made)
        it->second.pointerId = id;
    return it->second;
}

void EventSystem::SetSelectedGameObject(SceneObject* object)
{
    // Deselect and Select handlers can call back into this method; such a nested change is
    // refused, so the pair of events stays in order.
    if (_selecting) {
        Debug::LogError("EventSystem: an object was selected while the selection was changing; ignored");
        return;
    }
    if (object == _selected.Get())
        return;
    _selecting = true;
    BaseEventData data;
    auto* old = _selected.Get();
    // Changed before either event goes out, so both handlers run with the new selection in place.
    _selected = object;
    Execute(old, EventTriggerType::Deselect, data);
    Execute(object, EventTriggerType::Select, data);
    // Reached even when a handler throws, because Execute logs the exception instead of passing it
    // on; otherwise selection would stay locked.
    _selecting = false;
}

void EventSystem::Hover(PointerEventData& p, SceneObject* over)
{
    auto* old = p.pointerEnter.Get();
    if (over == old)
        return;
    // Finds the nearest object that contains both the old and the new one. Moving from Panel/A to
    // Panel/B gives Panel, so A gets an exit, B gets an enter and Panel hears nothing.
    SceneObject* common = nullptr;
    if (old && over)
        for (auto* t = old->transform(); t && !common; t = t->parent())
            if (over->transform() == t || over->transform()->IsChildOf(t))
                common = t->gameObject();
    // Set before the events, so handlers see the new object. Exits and enters both run from the
    // innermost object outwards, stopping short of the common one.
    p.pointerEnter = over;
    for (auto* t = old ? old->transform() : nullptr; t && t->gameObject() != common; t = t->parent())
        Execute(t->gameObject(), EventTriggerType::PointerExit, p);
    for (auto* t = over ? over->transform() : nullptr; t && t->gameObject() != common; t = t->parent())
        Execute(t->gameObject(), EventTriggerType::PointerEnter, p);
}

void EventSystem::Press(PointerEventData& p)
{
    using T = EventTriggerType;
    p.pressed = true;
    p.used = false;
    p.eligibleForClick = true;
    p.dragging = false;
    p.delta = {};
    p.pressPosition = p.position;
    auto* hit = p.pointerCurrentRaycast.Get();

    // A press elsewhere than on the selected object deselects it.
    if (GetEventHandler(hit, T::Select) != _selected.Get())
        SetSelectedGameObject(nullptr);

    // Whoever handles PointerDown takes the press. Otherwise the nearest click handler does, so a
    // component that declares only PointerClick can still be clicked.
    auto* pressed = ExecuteHierarchy(hit, T::PointerDown, p);
    if (!pressed)
        pressed = GetEventHandler(hit, T::PointerClick);
    float now = Time::unscaledTime();
    // Time is measured from press to press on the same object: presses at 10.0, 10.2 and 10.6
    // seconds count 1, 2 and 1, as the last gap is over the limit.
    if (pressed && pressed == p.lastPress.Get() && now - p.clickTime < kDoubleClickSeconds)
        ++p.clickCount;
    else
        p.clickCount = 1;
    p.clickTime = now;
    p.pointerPress = pressed;
    p.lastPress = pressed;
    p.rawPointerPress = hit;
    // Looked up separately from the press: on a button inside a scrolling area, the button can
    // hold the press while the area holds the drag.
    p.pointerDrag = GetEventHandler(hit, T::Drag);
    if (auto* drag = p.pointerDrag.Get())
        Execute(drag, T::InitializePotentialDrag, p);
}

void EventSystem::Release(PointerEventData& p)
{
    using T = EventTriggerType;
    auto* hit = p.pointerCurrentRaycast.Get();
    // PointerUp goes to the object that took the press, even if the pointer has since moved off
    // it.
    Execute(p.pointerPress.Get(), T::PointerUp, p);
    auto* clickHandler = GetEventHandler(hit, T::PointerClick);
    // A click needs the release to land on the object that was pressed, or on a child that leaves
    // clicks to it. The reference is resolved again because the PointerUp handler may have
    // destroyed the object.
    if (auto* pressed = p.pointerPress.Get(); pressed && pressed == clickHandler && p.eligibleForClick)
        Execute(pressed, T::PointerClick, p);
    // Kept in a local because Drop has to reach the object under the pointer before EndDrag
    // reaches the dragged one, with the press state cleared in between.
    bool dragged = p.pointerDrag && p.dragging;
    if (dragged)
        ExecuteHierarchy(hit, T::Drop, p);
    p.eligibleForClick = false;
    p.pointerPress = nullptr;
    p.rawPointerPress = nullptr;
    p.pressed = false;
    if (dragged)
        Execute(p.pointerDrag.Get(), T::EndDrag, p);
    p.dragging = false;
    p.pointerDrag = nullptr;
}

void EventSystem::Motion(PointerEventData& p)
{
    using T = EventTriggerType;
    auto* drag = p.pointerDrag.Get();
    if (!drag)
        return;
    // The distance is taken from the press position, not from the last event, so slow movement
    // adds up. Once begun, the drag lasts until release, even if the pointer comes back.
    if (!p.dragging && (p.position - p.pressPosition).Magnitude() >= float(pixelDragThreshold)) {
        Execute(drag, T::BeginDrag, p);
        p.dragging = true;
    }
    if (!p.dragging)
        return;
    // When the drag belongs to another object, the press is given up: the button in a scrolling
    // area gets PointerUp and no click. An object that takes both stays eligible for its click.
    if (p.pointerPress.Get() != p.pointerDrag.Get()) {
        Execute(p.pointerPress.Get(), T::PointerUp, p);
        p.eligibleForClick = false;
        p.pointerPress = nullptr;
        p.rawPointerPress = nullptr;
    }
    // Resolved again, since the handlers called above may have destroyed the object.
    Execute(p.pointerDrag.Get(), T::Drag, p);
}

void EventSystem::Key(InputEvent const& event)
{
    using T = EventTriggerType;
    // Copied as references because a key handler may destroy components or change the selection.
    std::vector<Ref<UIBehaviour>> receivers;
    if (auto* selected = _selected.Get(); selected && selected->activeInHierarchy())
        for (auto* ui : selected->GetComponents<UIBehaviour>())
            receivers.emplace_back(ui);
    bool consumed = false;
    for (auto& ref : receivers) {
        auto* ui = ref.Get();
        if (!ui || !ui->isActiveAndEnabled())
            continue;
        try {
            if (event.type == InputEvent::Type::Text)
                consumed |= ui->OnTextInput(event.text);
            else
                consumed |= ui->OnKey({ event.key, event.type == InputEvent::Type::KeyDown });
        } catch (...) {
            Debug::LogException(std::current_exception(), ui);
        }
    }
    // Navigation is the fallback: a component that consumes Return keeps it from becoming Submit.
    // Key releases and text never navigate.
    if (consumed || event.type != InputEvent::Type::KeyDown || !sendNavigationEvents)
        return;
    // Read again, as the key handlers may have moved the selection.
    auto* selected = _selected.Get();
    BaseEventData data;
    switch (event.key) {
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        Execute(selected, T::Submit, data);
        return;
    case KeyCode::Escape:
        Execute(selected, T::Cancel, data);
        return;
    case KeyCode::Tab: {
        auto all = Selectable::AllSelectables();
        std::erase_if(all, [](Selectable* s) { return !s->IsInteractable(); });
        if (all.empty())
            return;
        auto it = std::find_if(all.begin(), all.end(), [&](Selectable* s) { return s->gameObject() == selected; });
        // Wraps from the last control to the first, and also starts at the first when the selected
        // object is not in the list.
        auto* next = it == all.end() || it + 1 == all.end() ? all.front() : *(it + 1);
        SetSelectedGameObject(next->gameObject());
        return;
    }
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::UpArrow:
    case KeyCode::DownArrow: {
        // With nothing selected, an arrow key selects the first interactable control and sends no
        // Move.
        if (!selected) {
            for (auto* s : Selectable::AllSelectables())
                if (s->IsInteractable()) {
                    SetSelectedGameObject(s->gameObject());
                    break;
                }
            return;
        }
        AxisEventData axis;
        axis.moveDir = event.key == KeyCode::LeftArrow ? MoveDirection::Left
            : event.key == KeyCode::RightArrow         ? MoveDirection::Right
            : event.key == KeyCode::UpArrow            ? MoveDirection::Up
                                                       : MoveDirection::Down;
        // Indexed by MoveDirection, so the order must stay Left, Up, Right, Down; Up is 1 and
        // gives (0, 1), as y points up.
        static constexpr Vector2 kVectors[] { { -1, 0 }, { 0, 1 }, { 1, 0 }, { 0, -1 } };
        axis.moveVector = kVectors[int(axis.moveDir)];
        Execute(selected, T::Move, axis);
        return;
    }
    default:
        return;
    }
}

void EventSystem::ProcessEvent(InputEvent const& event)
{
    using Type = InputEvent::Type;
    switch (event.type) {
    case Type::PointerDown:
    case Type::PointerUp:
    case Type::PointerMove: {
        auto& p = Pointer(event.pointerId);
        // Must be computed before the position is overwritten.
        p.delta = event.position - p.position;
        p.position = event.position;
        p.button = event.button;
        auto* hit = TopHit(event.position);
        p.pointerCurrentRaycast = hit;
        if (event.type == Type::PointerDown) {
            // Hover comes first, so a finger that lands without any earlier movement sends
            // PointerEnter before PointerDown.
            Hover(p, hit);
            Press(p);
        } else if (event.type == Type::PointerMove) {
            Hover(p, hit);
            if (p.pressed)
                Motion(p);
        } else {
            if (p.pressed) {
                // A release at a new position counts as a last movement, so the drag reaches the
                // final point, or even begins there, before it ends.
                if (p.delta.x != 0 || p.delta.y != 0)
                    Motion(p);
                Release(p);
            }
            if (event.pointerId >= 0) {
                // A finger that lifts leaves.
                Hover(p, nullptr);
                // Ends the life of p, so the exits must be sent before this. The mouse's record
                // stays and keeps its hover and click count.
                _pointers.erase(event.pointerId);
            } else {
                Hover(p, hit);
            }
        }
        return;
    }
    case Type::Scroll: {
        auto& p = Pointer(event.pointerId);
        p.position = event.position;
        p.scrollDelta = event.scrollDelta;
        auto* hit = TopHit(event.position);
        p.pointerCurrentRaycast = hit;
        Hover(p, hit);
        ExecuteHierarchy(hit, EventTriggerType::Scroll, p);
        // Cleared so that later events of this pointer do not carry an old scroll amount.
        p.scrollDelta = {};
        return;
    }
    case Type::KeyDown:
    case Type::KeyUp:
    case Type::Text:
        Key(event);
        return;
    }
}

void EventSystem::Update()
{
    // Only the current system handles input, so two enabled systems do not deliver the same event
    // twice.
    if (current() != this)
        return;
    // Copied so that the loop does not depend on the input list staying unchanged while handlers
    // run.
    std::vector<InputEvent> events(Input::frameEvents().begin(), Input::frameEvents().end());
    for (auto& event : events)
        ProcessEvent(event);
    // What is under a resting mouse changes when the UI moves.
    if (auto it = _pointers.find(-1); it != _pointers.end() && events.empty()) {
        // Runs only in a frame without input, at the last known position; pointer events do their
        // own hit test.
        auto& mouse = it->second;
        auto* hit = TopHit(mouse.position);
        mouse.pointerCurrentRaycast = hit;
        Hover(mouse, hit);
    }
    // Sent each frame after the input, so it goes to whatever is selected by then.
    if (auto* selected = _selected.Get()) {
        BaseEventData data;
        Execute(selected, EventTriggerType::UpdateSelected, data);
    }
}

}
