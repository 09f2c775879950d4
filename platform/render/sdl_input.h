#pragma once

#include "platform/engine/ui/input.h"

#include <functional>

namespace Engine::Render {

class Renderer;

// The window's mouse, touch and keyboard as an input source of UI::Input; closing the window asks
// the application to quit. Lives as long as it is attached. Main thread.
class SdlInput {
public:
    explicit SdlInput(Renderer& renderer);
    ~SdlInput();
    SdlInput(SdlInput const&) = delete;
    SdlInput& operator=(SdlInput const&) = delete;

private:
    void Poll();
    Renderer& _renderer;
    UI::Input::SourceId _source = 0;
    Vector2 _lastMouse; // where wheel events happen
};

// Runs frames in real time, drawing and presenting each one, until Application::Quit (then the
// engine's shutdown runs) or `until` returns true. The loop keeps Application::targetFrameRate when
// the game set one; otherwise vsync paces the frames, or without it the loop sleeps to
// `framesPerSecond`.
enum class LoopStop { Quit, Until };
LoopStop RunWindowed(Renderer& renderer, std::function<bool()> until = {}, int framesPerSecond = 60);

}
