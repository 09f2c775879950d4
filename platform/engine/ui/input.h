#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/ui/event_data.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// The keys the toolkit reads; typed characters arrive as text events.
enum class KeyCode : int32_t {
    None = 0,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    UpArrow,
    DownArrow,
    RightArrow,
    LeftArrow,
    Home,
    End,
    KeypadEnter,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
};
inline constexpr int32_t kLastKeyCode = int32_t(KeyCode::RightAlt);
// "return", "escape", "a".."z", "0".."9", "leftshift", ... as the scripted input names them;
// KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
};

// One event from an input source, applied at the start of the frame after it arrived.
struct InputEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, Scroll, KeyDown, KeyUp, Text };
    Type type = Type::PointerMove;
    int pointerId = -1; // -1 the mouse, 0.. touches
    PointerButton button = PointerButton::Left;
    Vector2 position; // screen pixels, origin bottom-left
    Vector2 scrollDelta; // wheel steps, y up
    KeyCode key = KeyCode::None;
    std::string text; // UTF-8, for Text
};

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended };
    int fingerId = 0;
    Vector2 position;
    Phase phase = Phase::Began;
};

// The frame's input as game code polls it, and the events the event system processes. State
// changes once per frame: the first call of a frame (by frame count) takes the events the sources
// delivered since the previous frame. Main thread.
class Input {
public:
    using SourceId = uint64_t;
    // An input source is polled once at the start of each frame (frame count, unscaled time) and
    // queues its events with Enqueue. Returns an id for RemoveSource.
    static SourceId AddSource(std::function<void()> poll);
    static void RemoveSource(SourceId id);
    // Queues an event for the next frame (or for this frame when it has not begun for Input).
    static void Enqueue(InputEvent event);

    // This frame's events in arrival order; valid until the next frame.
    static std::span<InputEvent const> frameEvents();

    static Vector2 mousePosition();
    static bool mousePresent();
    // 0 left, 1 right, 2 middle. The first finger down (while no other touch and no left button
    // is held) is the left button and the mouse position too, until it lifts.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Text typed this frame (UTF-8).
    static std::string const& inputString();
    static int touchCount();
    static Touch GetTouch(int index);
    // The axes a 2D game reads: "Horizontal" (left and right arrows, A and D) and "Vertical" (down and
    // up arrows, S and W). The raw value is -1, 0 or 1 from the keys held this frame; the smoothed one
    // moves towards it by 3 units a second (unscaled time), back to 0 by 3 a second once released,
    // and starts from 0 when the direction turns. None for another name.
    static std::optional<float> GetAxisRaw(std::string_view axisName);
    static std::optional<float> GetAxis(std::string_view axisName);

    // Forgets every source, event and state (tests; the engine's reset does not reach here).
    static void Reset();
};

// The size of the screen the UI lays out against, in pixels. The renderer sets it; 1280x720 until
// then. Main thread.
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
};

}
