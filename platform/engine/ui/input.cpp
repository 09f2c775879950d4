#include "platform/engine/ui/input.h"

#include "platform/engine/lifecycle/time.h"
#include "platform/engine/ui/ui_context.h"

#include <algorithm>
#include <array>

namespace Engine::UI {

using Detail::State;

namespace {

struct KeyName {
    KeyCode key;
    std::string_view name;
};
constexpr std::array kKeyNames {
    KeyName { KeyCode::Backspace, "backspace" },
    KeyName { KeyCode::Tab, "tab" },
    KeyName { KeyCode::Return, "return" },
    KeyName { KeyCode::Escape, "escape" },
    KeyName { KeyCode::Space, "space" },
    KeyName { KeyCode::Delete, "delete" },
    KeyName { KeyCode::UpArrow, "up" },
    KeyName { KeyCode::DownArrow, "down" },
    KeyName { KeyCode::RightArrow, "right" },
    KeyName { KeyCode::LeftArrow, "left" },
    KeyName { KeyCode::Home, "home" },
    KeyName { KeyCode::End, "end" },
    KeyName { KeyCode::KeypadEnter, "enter" },
};

bool InRange(int button) { return button >= 0 && button < 3; }

}

KeyCode KeyCodeFromName(std::string_view name)
{
    for (auto& entry : kKeyNames)
        if (entry.name == name)
            return entry.key;
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key)
{
    for (auto& entry : kKeyNames)
        if (entry.key == key)
            return entry.name;
    return "none";
}

namespace Detail {

void SyncInputFrame()
{
    auto& in = State().input;
    int64_t frame = Time::frameCount();
    if (frame == in.frameNumber)
        return;
    if (frame < in.frameNumber) {
        // The engine was reset under us: start over, keeping the sources.
        auto sources = std::move(in.sources);
        auto next = in.nextSource;
        in = {};
        in.sources = std::move(sources);
        in.nextSource = next;
    }
    in.frameNumber = frame;
    auto sources = in.sources;
    for (auto& [id, poll] : sources)
        poll();

    in.frame = std::move(in.queued);
    in.queued.clear();
    std::fill(std::begin(in.buttonsDown), std::end(in.buttonsDown), false);
    std::fill(std::begin(in.buttonsUp), std::end(in.buttonsUp), false);
    in.keysDown.clear();
    in.keysUp.clear();
    in.typed.clear();
    in.scroll = {};
    for (int id : in.endedTouches)
        in.touches.erase(id);
    in.endedTouches.clear();
    for (auto& [id, touch] : in.touches)
        touch.phase = Touch::Phase::Stationary;

    for (auto& event : in.frame) {
        using Type = InputEvent::Type;
        bool mouse = event.pointerId < 0;
        int button = int(event.button);
        switch (event.type) {
        case Type::PointerDown:
        case Type::PointerUp:
        case Type::PointerMove:
            if (mouse) {
                in.mousePosition = event.position;
                in.mousePresent = true;
                if (event.type == Type::PointerDown && InRange(button)) {
                    in.buttons[button] = true;
                    in.buttonsDown[button] = true;
                } else if (event.type == Type::PointerUp && InRange(button)) {
                    in.buttons[button] = false;
                    in.buttonsUp[button] = true;
                }
            } else {
                auto& touch = in.touches[event.pointerId];
                touch.fingerId = event.pointerId;
                touch.position = event.position;
                if (event.type == Type::PointerDown)
                    touch.phase = Touch::Phase::Began;
                else if (event.type == Type::PointerUp) {
                    touch.phase = Touch::Phase::Ended;
                    in.endedTouches.push_back(event.pointerId);
                } else if (touch.phase != Touch::Phase::Began)
                    touch.phase = Touch::Phase::Moved;
            }
            break;
        case Type::Scroll:
            in.scroll = in.scroll + event.scrollDelta;
            break;
        case Type::KeyDown:
            in.keys[event.key] = true;
            in.keysDown[event.key] = true;
            break;
        case Type::KeyUp:
            in.keys[event.key] = false;
            in.keysUp[event.key] = true;
            break;
        case Type::Text:
            in.typed += event.text;
            break;
        }
    }
}

}

Input::SourceId Input::AddSource(std::function<void()> poll)
{
    auto& in = State().input;
    in.sources.emplace_back(in.nextSource, std::move(poll));
    return in.nextSource++;
}

void Input::RemoveSource(SourceId id)
{
    std::erase_if(State().input.sources, [id](auto const& s) { return s.first == id; });
}

void Input::Enqueue(InputEvent event)
{
    State().input.queued.push_back(std::move(event));
}

std::span<InputEvent const> Input::frameEvents()
{
    Detail::SyncInputFrame();
    return State().input.frame;
}

Vector2 Input::mousePosition()
{
    Detail::SyncInputFrame();
    return State().input.mousePosition;
}

bool Input::mousePresent()
{
    Detail::SyncInputFrame();
    return State().input.mousePresent;
}

bool Input::GetMouseButton(int button)
{
    Detail::SyncInputFrame();
    return InRange(button) && State().input.buttons[button];
}

bool Input::GetMouseButtonDown(int button)
{
    Detail::SyncInputFrame();
    return InRange(button) && State().input.buttonsDown[button];
}

bool Input::GetMouseButtonUp(int button)
{
    Detail::SyncInputFrame();
    return InRange(button) && State().input.buttonsUp[button];
}

Vector2 Input::mouseScrollDelta()
{
    Detail::SyncInputFrame();
    return State().input.scroll;
}

namespace {
bool Lookup(std::map<KeyCode, bool> const& map, KeyCode key)
{
    auto it = map.find(key);
    return it != map.end() && it->second;
}
}

bool Input::GetKey(KeyCode key)
{
    Detail::SyncInputFrame();
    return Lookup(State().input.keys, key);
}

bool Input::GetKeyDown(KeyCode key)
{
    Detail::SyncInputFrame();
    return Lookup(State().input.keysDown, key);
}

bool Input::GetKeyUp(KeyCode key)
{
    Detail::SyncInputFrame();
    return Lookup(State().input.keysUp, key);
}

std::string const& Input::inputString()
{
    Detail::SyncInputFrame();
    return State().input.typed;
}

int Input::touchCount()
{
    Detail::SyncInputFrame();
    return int(State().input.touches.size());
}

Touch Input::GetTouch(int index)
{
    Detail::SyncInputFrame();
    auto& touches = State().input.touches;
    if (index < 0 || index >= int(touches.size()))
        return {};
    auto it = touches.begin();
    std::advance(it, index);
    return it->second;
}

void Input::Reset()
{
    State().input = {};
}

}
