// velmor demo in a real window on an X server of the test's own: the start runs as it does
// offscreen, and the window shows the same screens.

#include "platform/render/png_file.h"
#include "tests/support/missing_tool.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Tools::Testing {

using TestSupport::ChildProcess;
namespace {

struct Run {
    int exitCode;
    std::string output;
};

Run Demo(TestSupport::TempDir const& dir, std::string const& name, std::vector<std::string> extra)
{
    std::vector<std::string> arguments = { "demo", "--fresh", "--data", (dir / name).string(), "--port", "0", "--throttle", "0", "--play", "1", "--timeout", "60",
        "--screenshots", (dir / name / "shots").string() };
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    auto outputPath = (dir / (name + ".txt")).string();
    ChildProcess child(arguments, outputPath);
    int code = child.ExitCode();
    return { code, TestSupport::ReadFile(outputPath) };
}

TEST(DemoWindow, TheStartRunsInAWindowAndShowsWhatOffscreenShows)
{
    std::string why;
    auto display = TestSupport::VirtualDisplay::Start(why, 1280, 800);
    if (!display)
        VELMOR_SKIP_FOR_MISSING_TOOL("no window test: " + why);
    TestSupport::TempDir dir;

    auto offscreen = Demo(dir, "offscreen", { "--headless" });
    ASSERT_EQ(offscreen.exitCode, 0) << offscreen.output;
    EXPECT_NE(offscreen.output.find("velmor demo: offscreen"), std::string::npos) << offscreen.output;

    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The software renderer in the window too: the same pixels as the offscreen path.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto windowed = Demo(dir, "window", {});
    unsetenv("DISPLAY");
    ASSERT_EQ(windowed.exitCode, 0) << windowed.output;
    EXPECT_NE(windowed.output.find("velmor demo: in a window"), std::string::npos) << windowed.output;
    EXPECT_NE(windowed.output.find("result: the game scene is running"), std::string::npos) << windowed.output;

    // The screens that do not move while they wait for a press.
    for (auto phase : { "consent", "sign-in", "download-dialog" }) {
        SCOPED_TRACE(phase);
        auto a = Engine::Render::ReadPng((dir / "offscreen" / "shots" / (std::string(phase) + ".png")).string());
        auto b = Engine::Render::ReadPng((dir / "window" / "shots" / (std::string(phase) + ".png")).string());
        ASSERT_TRUE(a && b);
        EXPECT_LT(TestSupport::CompareImages(a.Value(), b.Value(), 48).share, 0.01);
    }
}

}
}
