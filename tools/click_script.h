#pragma once

#include "platform/core/result.h"
#include "platform/engine/ui/input.h"
#include "tools/app_host.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Tools {

class AppHost;

// A scripted player: a list of buttons to press, each named by its object path (the root by name,
// then children) with the phase it answers:
//   {"steps": [{"phase": "consent", "click": "Canvas/PrivacyPanel/Agree", "after": 0.3}, ...]}
// ("after": seconds of game time the button stays on screen before the press; default 0.25). Each
// frame the first step from the current one whose button is on screen is pressed after its wait,
// and the script goes on after it; steps whose button never shows (a warm start asks no consent)
// are passed over that way. A key step presses a key instead, once the button it names is on screen:
//   {"phase": "round", "key": "right", "on": "GameCanvas/Hud/Right", "after": 1.25}
// (keys as the scripted input names them). A tap step taps a scene object of the world (a sprite
// with a collider, not a UI element) where the camera shows it, once it is on the screen:
//   {"phase": "game", "tap": "bomb(Clone)", "after": 0.2}
// A tap step is never passed over: the steps after it wait until its object shows. At most 64 steps, a file of at most 64 KiB. Main thread.
class ClickScript {
public:
    struct Step {
        std::string phase;
        // The button pressed, or for a key step the one that must be on screen.
        std::string click;
        // A key step's key name; empty for a click.
        std::string key;
        // A tap on the world object `click` rather than a click on a UI element.
        bool tap = false;
        float after = 0.25f;
    };

    static Velmor::Result<ClickScript> Read(std::filesystem::path const& path);
    static Velmor::Result<ClickScript> Parse(std::string const& text);

    // One frame of `deltaTime` game seconds. `onShown` runs once for a step when its button first
    // shows, `onPress` just before the press. True while steps remain.
    template<typename Shown, typename Press>
    bool Tick(AppHost& host, float deltaTime, Shown&& onShown, Press&& onPress);

    // Sets every step's wait (the benchmarks press at once).
    void SetWaits(float seconds);
    // From the first step again: a hot reload opens the first scene anew, and the player starts over.
    void Restart()
    {
        _next = 0;
        _shownStep = -1;
        _shownFor = 0;
    }
    std::vector<Step> const& steps() const { return _steps; }

private:
    std::vector<Step> _steps;
    size_t _next = 0;
    int _shownStep = -1;
    float _shownFor = 0;
};

// Whether the object at `path` is on screen.
bool IsOnScreen(std::string const& path);
// Whether the step's object is on screen: a UI control, or for a tap a world object.
bool IsOnScreen(ClickScript::Step const& step);

template<typename Shown, typename Press>
bool ClickScript::Tick(AppHost& host, float deltaTime, Shown&& onShown, Press&& onPress)
{
    for (size_t i = _next; i < _steps.size(); ++i) {
        if (!IsOnScreen(_steps[i])) {
            // What falls shows only for a while: the steps after a tap wait for its object.
            if (_steps[i].tap)
                break;
            continue;
        }
        if (_shownStep != int(i)) {
            _shownStep = int(i);
            _shownFor = 0;
            onShown(_steps[i]);
        } else {
            _shownFor += deltaTime;
        }
        if (_shownFor >= _steps[i].after) {
            onPress(_steps[i]);
            if (_steps[i].tap)
                host.Tap(_steps[i].click);
            else if (_steps[i].key.empty())
                host.Click(_steps[i].click);
            else
                host.PressKey(Engine::UI::KeyCodeFromName(_steps[i].key));
            _next = i + 1;
            _shownStep = -1;
        }
        break;
    }
    return _next < _steps.size();
}

}
