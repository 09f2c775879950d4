#include "tests/platform/render/render_fixture.h"
#include "tests/support/missing_tool.h"
#include "tests/support/virtual_display.h"

#include <cstdlib>

// The session bus library keeps an allocation of its own for the process (opened by SDL's video
// start-up); not ours to free.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace RenderTest;
using TestSupport::VirtualDisplay;

TEST_F(Fixture, AWindowShowsTheSameFrameAsOffscreen)
{
    std::string why;
    auto display = VirtualDisplay::Start(why);
    if (!display)
        VELMOR_SKIP_FOR_MISSING_TOOL("no window test: " + why);
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The software renderer in the window too: the same pixels as the offscreen path.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto renderer = Engine::Render::Renderer::Create({ .width = 160, .height = 120, .target = Engine::Render::Renderer::Target::Window });
    if (!renderer)
        GTEST_SKIP() << "no window test: " << renderer.GetError().message;
    EXPECT_NE(renderer.Value()->window(), nullptr);
    Play("chinese_label.json", 1);
    renderer.Value()->Draw();
    auto frame = renderer.Value()->ReadPixels();
    ASSERT_TRUE(frame) << frame.GetError().message;
    renderer.Value()->Present();
    ExpectMatchesReference(frame.Value(), "chinese_label.png", 0.03);
}

}
