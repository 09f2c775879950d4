// velmor dev on a project velmor new made: an edited rule acts in the same run, and a compile error
// shows with its file and line while the old rule runs on.

#include "platform/render/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::RunVelmor;
using TestSupport::WaitFor;
namespace {

std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

TEST(DevCommand, AnEditedRuleActsInTheSameRunAndACompileErrorShowsWhileTheOldRuleRunsOn)
{
    TestSupport::TempDir dir;
    auto project = dir / "game";
    auto made = RunVelmor("new " + Quoted(project));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    auto script = project / "content/Scripts/Hero.cs";
    auto edit = [&](std::string const& from, std::string const& to) {
        auto text = TestSupport::ReadFile(script);
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(script, std::ios::trunc) << text;
    };

    auto outputPath = (dir / "dev.txt").string();
    auto shots = dir / "shots";
    ChildProcess dev({ "dev", project.string(), "--headless", "--screenshots", shots.string(), "--timeout", "240" }, outputPath);
    auto output = [&] { return TestSupport::ReadFile(outputPath); };
    // `part` shows in the output after position `from`; its position, or npos.
    auto waitFor = [&](std::string const& part, size_t from = 0) {
        size_t found = std::string::npos;
        WaitFor([&] { return (found = output().find(part, from)) != std::string::npos || !dev.IsRunning(); }, std::chrono::seconds(60));
        return found;
    };
    ASSERT_NE(waitFor("velmor dev: build 1 runs"), std::string::npos) << output();
    ASSERT_NE(waitFor("[Game] the hero sets out, walking 160 a second"), std::string::npos) << output();

    // A changed rule: the running game takes it.
    edit("return speed;", "return speed * 2;");
    ASSERT_NE(waitFor("[Game] the hero sets out, walking 320 a second"), std::string::npos) << output();
    EXPECT_NE(waitFor("velmor dev: build 2 on screen"), std::string::npos) << output();

    // A compile error: reported by file, line and column; the game runs the last good rule on.
    auto line = [&] {
        auto text = TestSupport::ReadFile(script);
        auto at = text.find("return speed * 2;");
        return std::to_string(std::count(text.begin(), text.begin() + ptrdiff_t(at), '\n') + 1) + ":" + std::to_string(at - text.rfind('\n', at) + 15);
    }();
    edit("return speed * 2;", "return speed * missing;");
    auto error = waitFor(script.string() + ":" + line + ": error CS0103: The name `missing' does not exist");
    ASSERT_NE(error, std::string::npos) << output();
    EXPECT_NE(waitFor("the game runs on with the last good build", error), std::string::npos) << output();
    EXPECT_NE(waitFor("[Game] the hero turns, walking 320 a second", error), std::string::npos) << output();

    // The error is drawn over the game: red text on the dark band at the top.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(shots / "error-1.png"); })) << output();
    auto image = Engine::Render::ReadPng((shots / "error-1.png").string());
    ASSERT_TRUE(image) << image.GetError().message;
    int red = 0;
    for (int y = 0; y < image->height * 2 / 5; ++y)
        for (int x = 0; x < image->width; ++x) {
            auto const* p = &image->rgba[(size_t(y) * size_t(image->width) + size_t(x)) * 4];
            red += p[0] > 200 && p[1] < 140 && p[2] < 140;
        }
    EXPECT_GT(red, 200);

    dev.Signal(SIGTERM);
    EXPECT_EQ(dev.ExitCode(), 0) << output();
}

}
}
