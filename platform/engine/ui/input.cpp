/*
 * Keeps the polled input state in the shared UI context and advances it at most once per engine
 * frame. Sources queue events through Enqueue; the first reader in a new frame polls the sources,
 * takes the queue as that frame's events and folds them in arrival order into held state,
 * one-frame edges, touches and smoothed axes. Nearly every getter syncs first and then reads, so
 * readers within a frame see the same state whichever asks first. Events queued after that sync
 * wait for the next frame.
 */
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
// Serves both directions of the name lookup. KeyCode::None has no row, so it is what a failed name
// lookup gives, and its own name comes from the fallback in KeyCodeName. A new KeyCode needs a row
// here to be reachable by name.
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
    KeyName { KeyCode::A, "a" }, KeyName { KeyCode::B, "b" }, KeyName { KeyCode::C, "c" }, KeyName { KeyCode::D, "d" },
    KeyName { KeyCode::E, "e" }, KeyName { KeyCode::F, "f" }, KeyName { KeyCode::G, "g" }, KeyName { KeyCode::H, "h" },
    KeyName { KeyCode::I, "i" }, KeyName { KeyCode::J, "j" }, KeyName { KeyCode::K, "k" }, KeyName { KeyCode::L, "l" },
    KeyName { KeyCode::M, "m" }, KeyName { KeyCode::N, "n" }, KeyName { KeyCode::O, "o" }, KeyName { KeyCode::P, "p" },
    KeyName { KeyCode::Q, "q" }, KeyName { KeyCode::R, "r" }, KeyName { KeyCode::S, "s" }, KeyName { KeyCode::T, "t" },
    KeyName { KeyCode::U, "u" }, KeyName { KeyCode::V, "v" }, KeyName { KeyCode::W, "w" }, KeyName { KeyCode::X, "x" },
    KeyName { KeyCode::Y, "y" }, KeyName { KeyCode::Z, "z" },
    KeyName { KeyCode::Alpha0, "0" }, KeyName { KeyCode::Alpha1, "1" }, KeyName { KeyCode::Alpha2, "2" },
    KeyName { KeyCode::Alpha3, "3" }, KeyName { KeyCode::Alpha4, "4" }, KeyName { KeyCode::Alpha5, "5" },
    KeyName { KeyCode::Alpha6, "6" }, KeyName { KeyCode::Alpha7, "7" }, KeyName { KeyCode::Alpha8, "8" },
    KeyName { KeyCode::Alpha9, "9" },
    KeyName { KeyCode::LeftShift, "leftshift" },
    KeyName { KeyCode::RightShift, "rightshift" },
    KeyName { KeyCode::LeftControl, "leftctrl" },
    KeyName { KeyCode::RightControl, "rightctrl" },
    KeyName { KeyCode::LeftAlt, "leftalt" },
    KeyName { KeyCode::RightAlt, "rightalt" },
};

constexpr float kAxisSensitivity = 3; // units a second towards the keys' value
constexpr float kAxisGravity = 3; // units a second back to 0

// A released key stays in the map with the value false, so finding the entry is not enough. Using
// find rather than operator[] also keeps queries from adding entries.
bool Held(std::map<KeyCode, bool> const& keys, KeyCode key)
{
    auto it = keys.find(key);
    return it != keys.end() && it->second;
}

// -1, 0 or 1 from the keys held: axis 0 Horizontal, 1 Vertical.
float RawAxis(std::map<KeyCode, bool> const& keys, int axis)
{
    bool negative = axis == 0 ? Held(keys, KeyCode::LeftArrow) || Held(keys, KeyCode::A) : Held(keys, KeyCode::DownArrow) || Held(keys, KeyCode::S);
    bool positive = axis == 0 ? Held(keys, KeyCode::RightArrow) || Held(keys, KeyCode::D) : Held(keys, KeyCode::UpArrow) || Held(keys, KeyCode::W);
    // Opposite keys cancel: with left and D both held this is 1 - 1 = 0, the same as no key at
    // all.
    return float(int(positive) - int(negative));
}

std::optional<int> AxisIndex(std::string_view name)
{
    if (name == "Horizontal")
        return 0;
    if (name == "Vertical")
        return 1;
    return std::nullopt;
}

// Guards the three-element button arrays, both for events and for the indices callers pass in.
bool InRange(int button) { return button >= 0 && button < 3; }

}

// The match is exact and case-sensitive: "a" gives KeyCode::A, while "A" gives None.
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

// Brings the input state up to the current frame; further calls in the same frame return at once.
// The order matters: poll the sources, take the queue, clear what lasted one frame, apply the
// events, then move the axes.
void SyncInputFrame()
{
    auto& in = State().input;
    int64_t frame = Time::frameCount();
    if (frame == in.frameNumber)
        return;
    if (frame < in.frameNumber) {
        // The engine was reset under us: start over, keeping the sources.
        auto sources = std::move(in.sources);
        // The id counter survives along with the sources, so a new source cannot get the id of one
        // still registered. Events queued but not yet taken are dropped.
        auto next = in.nextSource;
        in = {};
        in.sources = std::move(sources);
        in.nextSource = next;
    }
    // Set before polling, so a source that reads Input from its poll returns at the check above
    // instead of recursing; it sees the previous frame's state.
    in.frameNumber = frame;
    // Iterates over a copy because a poll may add or remove sources. One added now is first polled
    // next frame; one removed now may still be polled this time.
    auto sources = in.sources;
    for (auto& [id, poll] : sources)
        poll();

    // Taken after polling, so whatever the sources just queued belongs to this frame.
    in.frame = std::move(in.queued);
    in.queued.clear();
    // Edges, typed text and scroll last one frame; held buttons, held keys and the pointer
    // position carry over.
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

    // A left press and release arriving in one frame leave buttons[0] false but both
    // buttonsDown[0] and buttonsUp[0] true, so a quick click is still seen by code that polls the
    // edges.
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
                // The first event of a finger creates its entry, whose default phase is Began. A
                // move in the same frame leaves Began in place, so the start of a touch is not
                // hidden by its motion.
                auto& touch = in.touches[event.pointerId];
                touch.fingerId = event.pointerId;
                touch.position = event.position;
                if (event.type == Type::PointerDown)
                    touch.phase = Touch::Phase::Began;
                else if (event.type == Type::PointerUp) {
                    touch.phase = Touch::Phase::Ended;
                    // The touch stays readable with phase Ended for this frame and is erased at
                    // the next sync.
                    in.endedTouches.push_back(event.pointerId);
                } else if (touch.phase != Touch::Phase::Began)
                    touch.phase = Touch::Phase::Moved;
                // On a phone the first finger is the mouse too: game code that polls the left
                // button and the pointer's position sees taps. The event system keeps the touch.
                if (event.type == Type::PointerDown && in.primaryTouch < 0 && !in.buttons[0])
                    in.primaryTouch = event.pointerId;
                if (event.pointerId == in.primaryTouch) {
                    in.mousePosition = event.position;
                    if (event.type == Type::PointerDown) {
                        in.buttons[0] = true;
                        in.buttonsDown[0] = true;
                    } else if (event.type == Type::PointerUp) {
                        in.buttons[0] = false;
                        in.buttonsUp[0] = true;
                        // Only a PointerDown claims this role, so a finger already resting on the
                        // screen does not become the mouse when the primary one lifts.
                        in.primaryTouch = -1;
                    }
                }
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

    // Runs once after all events, so a key tapped down and up within the frame does not move its
    // axis. The clamp keeps a negative delta from driving the values backwards.
    float step = std::max(0.f, Time::unscaledDeltaTime());
    for (int axis = 0; axis < 2; ++axis) {
        float raw = RawAxis(in.keys, axis);
        float& value = in.axes[axis];
        if (raw != 0) {
            // The opposite direction drops the old value first: at 0.6 with raw -1 and a step of
            // 0.1 s, the value becomes 0 and then -0.3 in the same frame.
            if (value * raw < 0)
                value = 0;
            value = raw > 0 ? std::min(raw, value + kAxisSensitivity * step) : std::max(raw, value - kAxisSensitivity * step);
        } else {
            // Clamping at 0 from either side stops the return from overshooting: 0.2 with a step
            // of 0.1 s gives 0, not -0.1.
            value = value > 0 ? std::max(0.f, value - kAxisGravity * step) : std::min(0.f, value + kAxisGravity * step);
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
    // An unknown or already removed id changes nothing.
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

// The reference is to the shared string, which the next frame's sync clears and refills; copy it
// to keep the text longer.
std::string const& Input::inputString()
{
    Detail::SyncInputFrame();
    return State().input.typed;
}

// Includes touches that ended this frame.
int Input::touchCount()
{
    Detail::SyncInputFrame();
    return int(State().input.touches.size());
}

// The index is a position among the current touches, not a finger id, and may shift as others end;
// follow a finger by its fingerId. An index out of range gives a default Touch, whose phase is
// Began, so check touchCount first.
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

std::optional<float> Input::GetAxisRaw(std::string_view axisName)
{
    auto axis = AxisIndex(axisName);
    if (!axis)
        return std::nullopt;
    Detail::SyncInputFrame();
    return RawAxis(State().input.keys, *axis);
}

std::optional<float> Input::GetAxis(std::string_view axisName)
{
    auto axis = AxisIndex(axisName);
    if (!axis)
        return std::nullopt;
    Detail::SyncInputFrame();
    return State().input.axes[*axis];
}

// The id counter restarts too, so a SourceId from before the reset may later name a different
// source.
void Input::Reset()
{
    State().input = {};
}

}
