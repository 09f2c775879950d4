// velmor dev on a project velmor new made: an edited rule acts in the same run, a compile error
// shows with its file and line while the old rule runs on, and every save of a long session, however
// the editor writes it, reaches the screen.

#include "platform/render/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::RunVelmor;
namespace {

std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

// A project velmor new made, and a velmor dev session on it (started by Start).
class DevCommand : public testing::Test {
protected:
    void SetUp() override
    {
        auto made = RunVelmor("new " + Quoted(project));
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void Start(std::vector<std::string> flags = {})
    {
        std::vector<std::string> arguments { "dev", project.string(), "--headless", "--timeout", "240" };
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        dev.emplace(arguments, outputPath);
    }
    std::string output() const { return TestSupport::ReadFile(outputPath); }
    // `part` shows in the output after position `from`; its position, or npos.
    size_t WaitFor(std::string const& part, size_t from = 0)
    {
        size_t found = std::string::npos;
        TestSupport::WaitFor([&] { return (found = output().find(part, from)) != std::string::npos || !dev->IsRunning(); }, std::chrono::seconds(60));
        return found;
    }
    // Hero.cs with `from` replaced by `to`.
    std::string Edited(std::string const& from, std::string const& to) const
    {
        auto text = TestSupport::ReadFile(script);
        auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }
    void Edit(std::string const& from, std::string const& to)
    {
        auto text = Edited(from, to);
        std::ofstream(script, std::ios::trunc) << text;
    }

    TestSupport::TempDir dir;
    std::filesystem::path project = dir / "game";
    std::filesystem::path script = project / "content/Scripts/Hero.cs";
    std::string outputPath = (dir / "dev.txt").string();
    std::optional<ChildProcess> dev;
};

TEST_F(DevCommand, AnEditedRuleActsInTheSameRunAndACompileErrorShowsWhileTheOldRuleRunsOn)
{
    auto shots = dir / "shots";
    Start({ "--screenshots", shots.string() });
    ASSERT_NE(WaitFor("velmor dev: build 1 runs"), std::string::npos) << output();
    ASSERT_NE(WaitFor("[Game] the hero sets out, walking 160 a second"), std::string::npos) << output();

    // A changed rule: the running game takes it.
    Edit("return speed;", "return speed * 2;");
    ASSERT_NE(WaitFor("[Game] the hero sets out, walking 320 a second"), std::string::npos) << output();
    EXPECT_NE(WaitFor("velmor dev: build 2 on screen"), std::string::npos) << output();

    // A compile error: reported by file, line and column; the game runs the last good rule on.
    auto line = [&] {
        auto text = TestSupport::ReadFile(script);
        auto at = text.find("return speed * 2;");
        return std::to_string(std::count(text.begin(), text.begin() + ptrdiff_t(at), '\n') + 1) + ":" + std::to_string(at - text.rfind('\n', at) + 15);
    }();
    Edit("return speed * 2;", "return speed * missing;");
    auto error = WaitFor(script.string() + ":" + line + ": error CS0103: The name `missing' does not exist");
    ASSERT_NE(error, std::string::npos) << output();
    EXPECT_NE(WaitFor("the game runs on with the last good build", error), std::string::npos) << output();
    EXPECT_NE(WaitFor("[Game] the hero turns, walking 320 a second", error), std::string::npos) << output();

    // The error is drawn over the game: red text on the dark band at the top.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(shots / "error-1.png"); })) << output();
    auto image = Engine::Render::ReadPng((shots / "error-1.png").string());
    ASSERT_TRUE(image) << image.GetError().message;
    int red = 0;
    for (int y = 0; y < image->height * 2 / 5; ++y)
        for (int x = 0; x < image->width; ++x) {
            auto const* p = &image->rgba[(size_t(y) * size_t(image->width) + size_t(x)) * 4];
            red += p[0] > 200 && p[1] < 140 && p[2] < 140;
        }
    EXPECT_GT(red, 200);

    dev->Signal(SIGTERM);
    EXPECT_EQ(dev->ExitCode(), 0) << output();
}

TEST_F(DevCommand, EverySaveOfALongSessionReachesTheScreenHoweverTheEditorSaves)
{
    Start();
    ASSERT_NE(WaitFor("velmor dev: build 1 runs"), std::string::npos) << output();
    auto from = WaitFor("walking 160 a second");
    ASSERT_NE(from, std::string::npos) << output();

    // How editors write a file: over it in place, or a temporary file beside it renamed over it
    // (sed -i, many editors), by one that takes a moment between the two steps, too.
    enum class Save { InPlace, RenameOver, RenameOverLater };
    auto save = [&](Save how, std::string const& text) {
        if (how == Save::InPlace) {
            std::ofstream(script, std::ios::trunc) << text;
            return;
        }
        auto temporary = script.parent_path() / "sedX1b2c3";
        std::ofstream(temporary, std::ios::trunc) << text;
        if (how == Save::RenameOverLater)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::filesystem::rename(temporary, script);
    };
    // A second save may follow the first a moment later (while the first compiles), or as soon as
    // the first is built (while its reload runs).
    enum class Again { No, AMomentLater, OnceBuilt };
    struct Case {
        Save how;
        Again again;
    };
    std::vector<Case> const cases {
        { Save::RenameOver, Again::No },
        { Save::RenameOverLater, Again::No },
        { Save::InPlace, Again::No },
        { Save::InPlace, Again::AMomentLater },
        { Save::RenameOverLater, Again::OnceBuilt },
        { Save::RenameOver, Again::AMomentLater },
        { Save::InPlace, Again::OnceBuilt },
        { Save::RenameOverLater, Again::No },
        { Save::RenameOver, Again::AMomentLater },
    };
    int factor = 1;
    auto rule = [](int n) { return n == 1 ? std::string("return speed;") : "return speed * " + std::to_string(n) + ";"; };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("save " + std::to_string(i));
        auto built = output().size();
        save(cases[i].how, Edited(rule(factor), rule(factor + 1)));
        ++factor;
        if (cases[i].again != Again::No) {
            if (cases[i].again == Again::OnceBuilt)
                ASSERT_NE(WaitFor("velmor dev: built ", built), std::string::npos) << output();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            save(cases[i].how, Edited(rule(factor), rule(factor + 1)));
            ++factor;
        }
        // The last save's rule acts, and its build reports that it is on screen.
        auto seen = WaitFor("[Game] the hero sets out, walking " + std::to_string(160 * factor) + " a second", from);
        ASSERT_NE(seen, std::string::npos) << output().substr(from);
        from = seen;
        ASSERT_NE(WaitFor(" on screen ", from), std::string::npos) << output().substr(from);
    }
    auto text = output();
    EXPECT_EQ(text.find("has not reached the screen"), std::string::npos) << text;
    EXPECT_EQ(text.find("the update of build"), std::string::npos) << text;

    dev->Signal(SIGTERM);
    EXPECT_EQ(dev->ExitCode(), 0) << text;
}

}
}
