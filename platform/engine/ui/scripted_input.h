#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/ui/input.h"
#include "platform/core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// A list of timed pointer and key events played into Input as a player would make them, for
// tests and headless runs. Each step is due at a frame (counted from Start: 1 is the next frame)
// or after a time (unscaled seconds since Start); steps are delivered in list order once due. A
// pointer position is given in screen pixels (origin bottom-left) or as a target: the path of a
// scene object ("Canvas/Panel/Start"), meaning the centre of its rectangle when the step is due.
//
// File form (JSON): {"events": [step, ...]} with steps such as
//   {"frame": 2, "type": "click", "target": "Canvas/Start"}
//   {"frame": 3, "type": "down", "position": [100, 80], "pointer": 0}
//   {"frame": 4, "type": "drag", "target": "Canvas/Item", "to": [300, 80], "frames": 5}
//   {"time": 1.5, "type": "scroll", "target": "Canvas/List", "delta": [0, -1]}
//   {"frame": 6, "type": "text", "text": "你好"}
//   {"frame": 7, "type": "key", "key": "return"}
//   {"frame": 8, "type": "key", "key": "right", "frames": 30}
// Types: down, up, move, click (down and up), drag (down at the start, moves over "frames"
// frames, up at the end; "to" or "toTarget"), scroll, keydown, keyup, key (down and up in the same
// frame, or up "frames" frames later), text. Keys: see KeyCodeFromName.
// "pointer": -1 the mouse (default) or a touch id; "button": 0 left, 1 right, 2 middle.
// Main thread.
class ScriptedInput {
public:
    struct Step {
        enum class Kind { Down, Up, Move, Click, Drag, Scroll, KeyDown, KeyUp, Key, Text };
        Kind kind = Kind::Click;
        std::optional<int64_t> frame;
        std::optional<double> time;
        Vector2 position;
        std::string target;
        Vector2 to;
        std::string toTarget;
        int frames = 1;
        int pointerId = -1;
        PointerButton button = PointerButton::Left;
        Vector2 delta;
        KeyCode key = KeyCode::None;
        std::string text;
    };

    ScriptedInput() = default;
    explicit ScriptedInput(std::vector<Step> steps);
    ~ScriptedInput();
    ScriptedInput(ScriptedInput const&) = delete;
    ScriptedInput& operator=(ScriptedInput const&) = delete;

    // Reads the file form; the error names the source and the step. Files over 4 MiB or with more
    // than 100000 steps are refused.
    static Velmor::Result<std::unique_ptr<ScriptedInput>> Parse(std::string_view json, std::string_view sourceName);
    static Velmor::Result<std::unique_ptr<ScriptedInput>> Load(std::string const& path);

    void Add(Step step);
    // Starts playing: becomes an input source of Input; frames and times count from here.
    void Start();
    void Stop();
    // Every step delivered.
    bool finished() const;

private:
    struct Pending;
    void Poll();
    std::vector<Step> _steps;
    std::vector<std::unique_ptr<Pending>> _pending; // expanded steps still to deliver
    size_t _next = 0;
    std::string _source = "scripted input";
    uint64_t _sourceId = 0;
    int64_t _startFrame = 0;
    double _startTime = 0;
};

}
