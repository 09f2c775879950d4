// Real X events into a window of a display of the test's own. A process of its own: SDL's video
// stays connected to the first display it opened.

#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/input.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_input.h"
#include "tests/support/missing_tool.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x_test_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

// The session bus library keeps an allocation of its own for the process (opened by SDL's video
// start-up); not ours to free.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using TestSupport::VirtualDisplay;
using TestSupport::XTestInput;

// Real X events into a window: XTest's pointer and keys reach the engine's input as a player's
// would. (Clicks and the close button: the velmor run window test.)
TEST(WindowInput, RealPointerAndKeysReachTheEngine)
{
    std::string why;
    auto display = VirtualDisplay::Start(why);
    if (!display)
        VELMOR_SKIP_FOR_MISSING_TOOL("no window test: " + why);
    auto input = XTestInput::For(display->name(), why);
    if (!input)
        VELMOR_SKIP_FOR_MISSING_TOOL("no real input test: " + why);
    Velmor::ProcessState::ResetAll();
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    auto renderer = Engine::Render::Renderer::Create({ .width = 160, .height = 120, .target = Engine::Render::Renderer::Target::Window, .title = "input test" });
    ASSERT_TRUE(renderer) << renderer.GetError().message;
    Engine::Render::SdlInput sdlInput(*renderer.Value());
    auto window = input->WindowOf(getpid(), std::chrono::seconds(10));
    ASSERT_TRUE(window);

    // Frames until `seen` holds, each drawn and presented so the window keeps serving its events.
    auto stepUntil = [&](auto seen) {
        for (int i = 0; i < 400; i++) {
            Engine::Runtime::Step(0.01f);
            renderer.Value()->Draw();
            renderer.Value()->Present();
            if (seen())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    namespace UI = Engine::UI;
    // The pointer over the window: window pixels y down become screen pixels y up.
    ASSERT_TRUE(input->MoveTo(*window, 40, 30));
    EXPECT_TRUE(stepUntil([] { return UI::Input::mousePosition() == Engine::Vector2 { 40, 90 }; }));

    ASSERT_TRUE(input->Key(*window, "space"));
    bool pressed = false, released = false;
    EXPECT_TRUE(stepUntil([&] {
        pressed = pressed || UI::Input::GetKeyDown(UI::KeyCode::Space);
        released = released || UI::Input::GetKeyUp(UI::KeyCode::Space);
        return pressed && released;
    }));

    Velmor::ProcessState::ResetAll();
    unsetenv("DISPLAY");
}

}
