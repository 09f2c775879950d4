/*
 * Feeds SDL events into UI::Input and runs the real-time frame loop. SdlInput registers Poll as an
 * input source; Poll empties SDL's queue, converts positions to the renderer's size with y up, and
 * enqueues one UI event for each SDL event it keeps. A close request goes to Application, and
 * RunWindowed notices it after the frame has been stepped and shown.
 */
#include "platform/render/sdl_input.h"

#include "platform/engine/application.h"
#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

namespace Engine::Render {

namespace {

// Maps an SDL key to the UI's code, or None for keys the UI does not know, which Poll then drops.
UI::KeyCode KeyOf(SDL_Keycode key)
{
    using K = UI::KeyCode;
    switch (key) {
    case SDLK_BACKSPACE: return K::Backspace;
    case SDLK_TAB: return K::Tab;
    case SDLK_RETURN: return K::Return;
    case SDLK_ESCAPE: return K::Escape;
    case SDLK_SPACE: return K::Space;
    case SDLK_DELETE: return K::Delete;
    case SDLK_UP: return K::UpArrow;
    case SDLK_DOWN: return K::DownArrow;
    case SDLK_RIGHT: return K::RightArrow;
    case SDLK_LEFT: return K::LeftArrow;
    case SDLK_HOME: return K::Home;
    case SDLK_END: return K::End;
    case SDLK_KP_ENTER: return K::KeypadEnter;
    case SDLK_LSHIFT: return K::LeftShift;
    case SDLK_RSHIFT: return K::RightShift;
    case SDLK_LCTRL: return K::LeftControl;
    case SDLK_RCTRL: return K::RightControl;
    case SDLK_LALT: return K::LeftAlt;
    case SDLK_RALT: return K::RightAlt;
    default:
        // Letters and digits: SDL's key codes are their lower-case characters.
        if (key >= SDLK_a && key <= SDLK_z)
            return K(int32_t(K::A) + (key - SDLK_a));
        if (key >= SDLK_0 && key <= SDLK_9)
            return K(int32_t(K::Alpha0) + (key - SDLK_0));
        return K::None;
    }
}

UI::PointerButton ButtonOf(uint8_t button)
{
    // Buttons other than right and middle, extra side buttons included, act as the left one.
    return button == SDL_BUTTON_RIGHT ? UI::PointerButton::Right : button == SDL_BUTTON_MIDDLE ? UI::PointerButton::Middle : UI::PointerButton::Left;
}

}

SdlInput::SdlInput(Renderer& renderer)
    : _renderer(renderer)
{
    // SDL sends SDL_TEXTINPUT events only while text input is on.
    if (renderer.window())
        SDL_StartTextInput();
    _source = UI::Input::AddSource([this] { Poll(); });
}

SdlInput::~SdlInput()
{
    // The source's callback holds this object's pointer, so it must be removed before the object
    // goes.
    UI::Input::RemoveSource(_source);
}

void SdlInput::Poll()
{
    // Without a window the SDL queue is left untouched.
    if (!_renderer.window())
        return;
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(_renderer.window(), &windowW, &windowH);
    // The window may differ in size from the drawn frame: a window 2560 wide showing a 1280 wide
    // frame gives 0.5. A size of zero falls back to 1 to avoid dividing by it.
    float sx = windowW > 0 ? float(_renderer.width()) / float(windowW) : 1.f;
    float sy = windowH > 0 ? float(_renderer.height()) / float(windowH) : 1.f;
    float height = float(_renderer.height());
    // Window pixels, y down, to screen pixels, y up.
    auto at = [&](float x, float y) { return Vector2 { x * sx, height - y * sy }; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        UI::InputEvent event;
        using Type = UI::InputEvent::Type;
        switch (e.type) {
        case SDL_QUIT:
            Application::Quit();
            // Goes on with the queue, so events behind the quit request are still delivered.
            continue;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as made-up mouse events. They are skipped here and for the
            // buttons, since the finger events below already cover them.
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                continue;
            event.type = Type::PointerMove;
            event.position = _lastMouse = at(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID)
                continue;
            event.type = e.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp;
            event.button = ButtonOf(e.button.button);
            event.position = _lastMouse = at(float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEWHEEL:
            event.type = Type::Scroll;
            // The wheel uses the last known mouse position, which is why motion and button events
            // store it. Touches leave it alone.
            event.position = _lastMouse;
            event.scrollDelta = { float(e.wheel.x), float(e.wheel.y) };
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            event.type = e.type == SDL_FINGERDOWN ? Type::PointerDown : e.type == SDL_FINGERUP ? Type::PointerUp : Type::PointerMove;
            // Keeps the low five bits, so pointer ids fall in 0..31.
            event.pointerId = int(e.tfinger.fingerId & 31);
            // Finger coordinates are fractions of the window, 0..1, so they scale by the frame
            // size directly, without sx and sy.
            event.position = { e.tfinger.x * float(_renderer.width()), height - e.tfinger.y * height };
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.type = e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
            event.key = KeyOf(e.key.keysym.sym);
            if (event.key == UI::KeyCode::None)
                continue;
            break;
        case SDL_TEXTINPUT:
            // Typed characters arrive apart from key events, so pressing a letter can enqueue both
            // a KeyDown and a Text.
            event.type = Type::Text;
            event.text = e.text.text;
            break;
        default:
            continue;
        }
        UI::Input::Enqueue(std::move(event));
    }
}

LoopStop RunWindowed(Renderer& renderer, std::function<bool()> until, int framesPerSecond)
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (;;) {
        // The game may change its target frame rate in any frame.
        auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / std::max(1, Application::FrameRateOr(framesPerSecond))));
        auto now = Clock::now();
        // Steps by the time since the previous step began, so game time follows the clock even
        // when frames run long. The first step gets almost zero.
        Runtime::Step(std::chrono::duration<float>(now - last).count());
        last = now;
        renderer.Draw();
        renderer.Present();
        // Checked after presenting, so the frame in which the game quits is still shown. Quit wins
        // over until, and only quitting shuts the runtime down here.
        if (Application::quitRequested()) {
            Runtime::Shutdown();
            return LoopStop::Quit;
        }
        if (until && until())
            return LoopStop::Until;
        // A vsynced present has waited for the display already, unless the game asked for a rate.
        if (!renderer.vsync() || !renderer.window() || Application::targetFrameRate() > 0)
            std::this_thread::sleep_until(now + frame);
    }
}

}
