// velmor run in a real window on an X server of the test's own, played as a player would: XTest
// clicks on the update screen's start button and on the download dialog carry a new project to its
// game at the frame rate its FrameTarget asks for; SIGINT, SIGTERM and the window's close button
// each end the run cleanly; and the window draws what the offscreen run draws.

#include "platform/render/png_file.h"
#include "tests/support/image_compare.h"
#include "tests/support/missing_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x_test_input.h"
#include "tests/support/child_process.h"
#include "tests/tools/serve_child.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::RunVelmor;
using TestSupport::WaitFor;
namespace {

using TestSupport::VirtualDisplay;
using TestSupport::XTestInput;

std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

// Window pixels (1280x720, the canvas's reference size) of the new project's buttons: the update
// screen's start button 40 px below the centre, the dialog's Ok button 130 px right and 100 px
// below it.
constexpr int kStartX = 640, kStartY = 400;
constexpr int kOkX = 770, kOkY = 460;

class RunWindow : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        display = VirtualDisplay::Start(why, 1280, 800);
        if (!display)
            VELMOR_SKIP_FOR_MISSING_TOOL("no window test: " + why);
        input = XTestInput::For(display->name(), why);
        if (!input)
            VELMOR_SKIP_FOR_MISSING_TOOL("no real input test: " + why);
        auto made = RunVelmor("new " + Quoted(project));
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // The boot object asks for its frame rate.
        auto scenePath = project / "app/FirstScene.scene";
        auto scene = nlohmann::json::parse(TestSupport::ReadFile(scenePath));
        for (auto& object : scene["objects"])
            if (object["name"] == "InitVelmor")
                object["components"].push_back({ { "id", 9001 }, { "type", "Game.Global.FrameTarget" } });
        std::ofstream(scenePath, std::ios::trunc) << scene.dump(1);
        auto packed = RunVelmor("pack " + Quoted(project / "content") + " " + Quoted(project / "content/Game.pack.json") + " --out " + Quoted(project / "server"));
        ASSERT_EQ(packed.exitCode, 0) << packed.output;
        server = std::make_unique<Server>(project / "server", dir / "serve.txt");
        ASSERT_FALSE(server->url().empty());
        // No click script: the presses are the test's.
        std::ofstream(dir / "none.json") << R"({"steps": []})";
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The software renderer in the window too: the same pixels as the offscreen path.
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    void TearDown() override { unsetenv("DISPLAY"); }

    std::vector<std::string> RunArguments(std::string const& data)
    {
        return { "run", (project / "app").string(), "--server", server->url(), "--data", (dir / data).string(), "--input", (dir / "none.json").string(), "--timeout", "90" };
    }
    // The run's window once it shows.
    std::optional<unsigned long> WindowOf(ChildProcess& run, std::string const& outputPath)
    {
        if (!WaitFor([&] { return TestSupport::ReadFile(outputPath).find("in a window") != std::string::npos || !run.IsRunning(); }))
            return std::nullopt;
        return input->WindowOf(run.Pid(), std::chrono::seconds(20));
    }

    TestSupport::TempDir dir;
    std::filesystem::path project = dir / "game";
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XTestInput> input;
    std::unique_ptr<Server> server;
};

TEST_F(RunWindow, RealClicksPlayToTheGameAndSigintEndsIt)
{
    auto outputPath = (dir / "play.txt").string();
    ChildProcess run(RunArguments("play"), outputPath);
    auto window = WindowOf(run, outputPath);
    ASSERT_TRUE(window) << TestSupport::ReadFile(outputPath);

    // A press before its button shows is lost (the window may not be exposed yet, the dialog shows
    // once the update check has answered), so start and Ok are pressed in turn until the game runs:
    // the start button hides once pressed, and neither press lands on a button of the other screen.
    bool game = WaitFor(
        [&] {
            input->Click(*window, kStartX, kStartY);
            input->Click(*window, kOkX, kOkY);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return TestSupport::ReadFile(outputPath).find("the game scene runs its hot code") != std::string::npos || !run.IsRunning();
        },
        std::chrono::seconds(60));
    auto output = TestSupport::ReadFile(outputPath);
    ASSERT_TRUE(game) << output;
    EXPECT_NE(output.find("[Game] the hero sets out"), std::string::npos) << output;
    EXPECT_NE(output.find("velmor run: keeping 60 frames a second (the game's target frame rate)"), std::string::npos) << output;
    // The title shows the rate kept, once a second.
    std::string title;
    EXPECT_TRUE(WaitFor([&] { return (title = input->Title(*window)).find("(target 60)") != std::string::npos; })) << title;

    run.Signal(SIGINT);
    EXPECT_EQ(run.ExitCode(), 0);
    output = TestSupport::ReadFile(outputPath);
    EXPECT_NE(output.find("velmor run: interrupted: stopping"), std::string::npos) << output;
}

TEST_F(RunWindow, SigtermAndTheCloseButtonEndTheRunCleanly)
{
    struct Case {
        char const* name;
        std::function<void(ChildProcess&, unsigned long)> end;
        char const* said;
    } const cases[] = {
        { "sigterm", [](ChildProcess& run, unsigned long) { run.Signal(SIGTERM); }, "velmor run: terminated: stopping" },
        { "close", [this](ChildProcess&, unsigned long window) { EXPECT_TRUE(input->Close(window)); }, "velmor run: quit (the game or the window's close button): stopping" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto outputPath = (dir / (std::string(c.name) + ".txt")).string();
        ChildProcess run(RunArguments(c.name), outputPath);
        auto window = WindowOf(run, outputPath);
        ASSERT_TRUE(window) << TestSupport::ReadFile(outputPath);
        c.end(run, *window);
        EXPECT_EQ(run.ExitCode(), 0);
        auto output = TestSupport::ReadFile(outputPath);
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

TEST_F(RunWindow, TheWindowDrawsWhatTheOffscreenRunDraws)
{
    std::map<std::string, Engine::Render::Pixels> shots;
    for (std::string mode : { "window", "offscreen" }) {
        auto arguments = RunArguments(mode);
        arguments.insert(arguments.end(), { "--frames", "30", "--screenshots", (dir / mode).string() });
        if (mode == "offscreen")
            arguments.push_back("--headless");
        auto outputPath = (dir / (mode + ".txt")).string();
        ChildProcess run(arguments, outputPath);
        ASSERT_EQ(run.ExitCode(), 4) << TestSupport::ReadFile(outputPath); // the game is not reached in 30 frames
        auto output = TestSupport::ReadFile(outputPath);
        EXPECT_NE(output.find(mode == "window" ? "in a window" : "offscreen"), std::string::npos) << output;
        auto image = Engine::Render::ReadPng((dir / mode / "last.png").string());
        ASSERT_TRUE(image) << image.GetError().message;
        shots[mode] = std::move(image.Value());
    }
    EXPECT_LT(TestSupport::CompareImages(shots["window"], shots["offscreen"], 48).share, 0.01);
}

}
}
