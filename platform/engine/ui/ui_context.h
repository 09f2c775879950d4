#pragma once

// Internal to the UI toolkit: the one resettable state behind its static facades.

#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/text_layout.h"
#include "platform/engine/ui/toolkit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine::UI::Detail {

struct InputState {
    std::vector<std::pair<uint64_t, std::function<void()>>> sources;
    uint64_t nextSource = 1;
    std::vector<InputEvent> queued;
    std::vector<InputEvent> frame;
    int64_t frameNumber = -1;
    Vector2 mousePosition;
    bool mousePresent = false;
    bool buttons[3] {};
    bool buttonsDown[3] {};
    bool buttonsUp[3] {};
    Vector2 scroll;
    std::map<KeyCode, bool> keys;
    std::map<KeyCode, bool> keysDown;
    std::map<KeyCode, bool> keysUp;
    std::string typed;
    std::map<int, Touch> touches;
    std::vector<int> endedTouches;
    // The touch that stands for the left mouse button (the first finger down while none was), or -1.
    int primaryTouch = -1;
    float axes[2] {}; // smoothed Horizontal, Vertical
};

struct ToolkitState {
    InputState input;
    int screenWidth = 1280;
    int screenHeight = 720;
    FontMetrics* metrics = nullptr;
    TextLayoutCache layouts;
    std::vector<Ref<EventSystem>> eventSystems; // enabled ones, in enabling order
    // Problems already logged, by object id and kind, so a bad element is reported once.
    std::unordered_map<uint64_t, uint32_t> reported;
    // Rectangles a control sizes itself (a slider's fill), which may be empty without a message.
    std::unordered_set<uint64_t> drivenRects;
    SpriteResolver spriteResolver;
};

ToolkitState& State();
// Brings Input to the current frame: polls the sources, takes the queued events.
void SyncInputFrame();

// Logs `message` once for this object and problem kind.
enum class Problem : uint32_t { EmptyRect = 1, BadSprite = 2, NoFont = 4, Text = 8, Input = 16 };
void ReportOnce(Object const* object, Problem problem, std::string const& message);
// "Canvas/Panel/Label": the object's path from its root.
std::string PathOf(SceneObject const* object);

}
