// Touches through the window's own event queue: SDL finger events pushed into a real window's queue
// reach a hot component's polling and Raycast2DDistributor's taps. A process of its own: SDL's
// video stays connected to the first display it opened.

#include "game/logic/raycast_2d_distributor.h"
#include "platform/core/process_state.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_input.h"
#include "platform/render/sprite_renderer.h"
#include "tests/hotobjects/hot_fixture.h"
#include "tests/support/missing_tool.h"
#include "tests/support/virtual_display.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

// The session bus library keeps an allocation of its own for the process (opened by SDL's video
// start-up); not ours to free.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using TestSupport::VirtualDisplay;

class TouchWindowTest : public HotTest::HotObjectsTest { };

// A finger event as the window's touch device sends it: x and y from 0 to 1 across the window.
void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y)
{
    SDL_Event event {};
    event.type = type;
    event.tfinger.timestamp = SDL_GetTicks();
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.pressure = 1;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST_F(TouchWindowTest, FingersReachHotCodeAndTapsReachTheRaycastDistributor)
{
    std::string why;
    auto display = VirtualDisplay::Start(why);
    if (!display)
        VELMOR_SKIP_FOR_MISSING_TOOL("no window test: " + why);
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // 200x100 window pixels; the screen's y goes up.
    auto renderer = Engine::Render::Renderer::Create({ .width = 200, .height = 100, .target = Engine::Render::Renderer::Target::Window, .title = "touch test" });
    ASSERT_TRUE(renderer) << renderer.GetError().message;
    Engine::Render::SdlInput sdlInput(*renderer.Value());

    auto* reader = Engine::SceneObject::Create("reader");
    HotTest::AddHot(*reader, "TouchReader");
    auto* camera = Engine::SceneObject::Create("camera")->AddComponent<Engine::Camera>();
    auto* taps = Engine::SceneObject::Create("taps")->AddComponent<Game::Logic::Raycast2DDistributor>();
    taps->currentCamera = camera;
    std::vector<std::string> hits;
    taps->raycastEvent.AddListener([&](Engine::SceneObject* hit) { hits.push_back(hit->name); });
    // Around the world's origin, which is the screen's centre.
    auto* target = Engine::SceneObject::Create("target");
    target->AddComponent<Physics::BoxCollider2D>()->SetSize({ 1, 1 });
    Physics::Physics2D::SyncTransforms();
    // The hot component is activated and started over the first frames.
    for (int i = 0; i < 3; ++i)
        HotTest::StepFrame();
    ASSERT_EQ(HotTest::TakeTrace(), "");

    struct Frame {
        std::vector<SDL_Event> fingers;
        std::string trace;
        std::vector<std::string> hits;
    };
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event {};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    };
    std::vector<Frame> const frames {
        // A tap on the target: down and up on the same spot in two frames.
        { { finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f) }, "3 Began 100,50|down at 100,50", {} },
        { {}, "3 Stationary 100,50", {} },
        { { finger(SDL_FINGERUP, 3, 0.5f, 0.5f) }, "3 Ended 100,50|up", { "target" } },
        // Two fingers: the first is the button, the second only a touch; a tap beside the target
        // hits nothing.
        { { finger(SDL_FINGERDOWN, 7, 0.1f, 0.2f), finger(SDL_FINGERDOWN, 9, 0.9f, 0.9f) }, "7 Began 20,80|9 Began 180,10|down at 20,80", {} },
        { { finger(SDL_FINGERMOTION, 9, 0.8f, 0.9f) }, "7 Stationary 20,80|9 Moved 160,10", {} },
        { { finger(SDL_FINGERUP, 9, 0.8f, 0.9f) }, "7 Stationary 20,80|9 Ended 160,10", {} },
        { { finger(SDL_FINGERUP, 7, 0.1f, 0.2f) }, "7 Ended 20,80|up", {} },
        { {}, "", {} },
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        for (auto const& event : frames[i].fingers)
            PushFinger(event.type, event.tfinger.fingerId, event.tfinger.x, event.tfinger.y);
        hits.clear();
        HotTest::StepFrame();
        EXPECT_EQ(HotTest::TakeTrace(), frames[i].trace);
        EXPECT_EQ(hits, frames[i].hits);
    }

    Velmor::ProcessState::ResetAll();
    unsetenv("DISPLAY");
}

}
