// velmor new, then the new project built, packed, served and run headless as a developer would;
// velmor run's errors for what a start is missing, and its clean end on a signal.

#include "platform/render/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"
#include "tests/tools/serve_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::RunVelmor;
using TestSupport::WaitFor;
namespace {

std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

class NewProject : public testing::Test {
protected:
    void SetUp() override
    {
        auto made = RunVelmor("new " + Quoted(project));
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    // Builds, packs and serves the project's content.
    std::unique_ptr<Server> Serve()
    {
        auto packed = RunVelmor("pack " + Quoted(project / "content") + " " + Quoted(project / "content/Game.pack.json") + " --out " + Quoted(project / "server"));
        EXPECT_EQ(packed.exitCode, 0) << packed.output;
        return std::make_unique<Server>(project / "server", dir / "serve.txt");
    }
    TestSupport::TempDir dir;
    std::filesystem::path project = dir / "game";
};

TEST_F(NewProject, RunsAsItStandsAndReachesItsGameSceneHeadless)
{
    // The project's own secrets, readable by the owner only.
    for (auto name : { "aes.txt", "release.key" }) {
        struct stat info = {};
        ASSERT_EQ(stat((project / "content/keys" / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(project / "README.md"));

    auto server = Serve();
    ASSERT_FALSE(server->url().empty());
    // No --input: app.json's click script presses start and the download dialog. The frames are
    // only a bound (a busy disk can make the download take many of them); a second of play after
    // the hot code started ends the run.
    auto shots = dir / "shots";
    auto run = RunVelmor("run " + Quoted(project / "app") + " --server " + server->url() + " --frames 20000 --play 1 --screenshots " + Quoted(shots) + " --timeout 120");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (auto part : { "press Updater/UpdateCanvas/Start", "press MessageBox/Buttons/Ok", "the game scene runs its hot code", "[Game] RunGame",
             "[Game] the hero sets out, walking 160 a second" })
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;

    // The last frame shows the game scene: the hero's orange sprite on the blue ground, the update
    // screen hidden.
    auto image = Engine::Render::ReadPng((shots / "game.png").string());
    ASSERT_TRUE(image) << image.GetError().message;
    int hero = 0, updateScreen = 0;
    for (size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
        auto r = image->rgba[i], g = image->rgba[i + 1], b = image->rgba[i + 2];
        hero += r > 230 && g > 130 && g < 170 && b < 60;
        updateScreen += r < 40 && g < 40 && b < 50;
    }
    EXPECT_GT(hero, 2000);
    EXPECT_EQ(updateScreen, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(shots / "start.png"));

    // A folder that holds something is never written into.
    auto again = RunVelmor("new " + Quoted(project));
    EXPECT_EQ(again.exitCode, 2) << again.output;
    EXPECT_NE(again.output.find("is not an empty folder"), std::string::npos) << again.output;
}

TEST_F(NewProject, AHotReloadInARunningGameKeepsItAliveInEveryCommand)
{
    // The rule reloads the game once, a second after the hero sets out; the process's environment
    // outlives the domain, so the new code does not reload again.
    auto script = project / "content/Scripts/Hero.cs";
    auto text = TestSupport::ReadFile(script);
    auto at = text.find("    void Update()\n    {\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + std::string("    void Update()\n    {\n").size(),
        "        if (_since >= 1f && System.Environment.GetEnvironmentVariable(\"HERO_RELOADED\") == null) {\n"
        "            System.Environment.SetEnvironmentVariable(\"HERO_RELOADED\", \"1\"); Debug.Log(\"[Game] reloading\"); InitVelmor.HotReload(); return;\n"
        "        }\n"
        "        _since += Time.deltaTime;\n");
    text.insert(at, "    float _since;\n");
    std::ofstream(script, std::ios::trunc) << text;
    // Signed and encrypted with the sample's keys too, for the demo's first scene.
    auto server = Serve();
    ASSERT_FALSE(server->url().empty());
    auto copy = dir / "content-sample-keys";
    std::filesystem::copy(project / "content", copy, std::filesystem::copy_options::recursive);
    for (auto name : { "aes.txt", "release.key" })
        std::filesystem::copy_file(std::filesystem::path(VELMOR_SAMPLE_STAGE_DIR) / "keys" / name, copy / "keys" / name, std::filesystem::copy_options::overwrite_existing);
    auto sampleKeyed = dir / "sample-keyed";
    auto packed = RunVelmor("pack " + Quoted(copy) + " " + Quoted(copy / "Game.pack.json") + " --out " + Quoted(sampleKeyed));
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    Server sampleKeyedServer(sampleKeyed, dir / "serve-sample-keyed.txt");
    ASSERT_FALSE(sampleKeyedServer.url().empty());

    struct Case {
        char const* command;
        std::string arguments;
        // A line the command writes when the game runs again after the reload.
        char const* again;
    } const cases[] = {
        { "run", "run " + Quoted(project / "app") + " --server " + server->url() + " --data " + Quoted(dir / "run") + " --frames 900 --timeout 120",
            "velmor run: hot reload: the first scene opens again" },
        // The sample's first scene (consent, sign-in, update) over the project's content.
        { "demo", "demo --fresh --server " + sampleKeyedServer.url() + " --data " + Quoted(dir / "demo") + " --port 0 --throttle 0 --play 2 --timeout 120",
            "[demo] the game scene runs its hot code again" },
        // The game scene with its scripts and the package's sprites, booted again from the file.
        { "exec", "exec --dll " + Quoted(project / "content/Dll/HotUpdateScripts.dll") + " --scene " + Quoted(project / "content/Scene/Game.scene") +
              " --package " + Quoted(sampleKeyed / "Main") + " --entry HotUpdateScripts.Program.SetupGame --entry HotUpdateScripts.Program.RunGame --frames 150 --timeout 120",
            "hot reload at frame " },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.command);
        auto run = RunVelmor(row.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        auto count = [&](std::string const& part) {
            size_t n = 0;
            for (size_t found = run.output.find(part); found != std::string::npos; found = run.output.find(part, found + 1))
                n++;
            return n;
        };
        EXPECT_EQ(count("[Game] reloading"), 1u) << run.output;
        // The first scene opens again, the game scene follows with the new domain's code.
        EXPECT_EQ(count("[Game] RunGame"), 2u) << run.output;
        EXPECT_EQ(count("[Game] the hero sets out"), 2u) << run.output;
        EXPECT_EQ(count(row.again), 1u) << run.output;
        EXPECT_EQ(run.output.find("couldn't be loaded"), std::string::npos) << run.output;
    }
}

TEST_F(NewProject, AHotReloadAfterANewVersionWasPublishedRunsTheNewRules)
{
    // Version 1 reloads the game once the marker file shows; version 2 walks twice as fast.
    auto script = project / "content/Scripts/Hero.cs";
    auto packFile = project / "content/Game.pack.json";
    auto marker = dir / "reload-now";
    auto original = TestSupport::ReadFile(script);
    auto edited = [](std::string text, std::string const& from, std::string const& to) {
        auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    std::ofstream(script, std::ios::trunc) << edited(original, "    void Update()\n    {\n",
        "    void Update()\n    {\n"
        "        if (System.IO.File.Exists(\"" + marker.string() + "\")) { Debug.Log(\"[Game] reloading\"); InitVelmor.HotReload(); return; }\n");
    auto root = dir / "root";
    auto published = RunVelmor("publish " + Quoted(project / "content") + " " + Quoted(root));
    ASSERT_EQ(published.exitCode, 0) << published.output;
    Server server(root, dir / "serve.txt");
    ASSERT_FALSE(server.url().empty());

    auto outputPath = dir / "run.txt";
    ChildProcess run({ "run", (project / "app").string(), "--server", server.url(), "--data", (dir / "data").string(), "--headless", "--timeout", "180" }, outputPath.string());
    auto output = [&] { return TestSupport::ReadFile(outputPath); };
    auto waitFor = [&](std::string const& part, size_t from) {
        size_t found = std::string::npos;
        TestSupport::WaitFor([&] { return (found = output().find(part, from)) != std::string::npos || !run.IsRunning(); }, std::chrono::seconds(90));
        return found;
    };
    auto first = waitFor("[Game] the hero sets out, walking 160 a second", 0);
    ASSERT_NE(first, std::string::npos) << output();

    // Version 2 on the server while version 1 plays; then version 1's rule reloads the game.
    std::ofstream(script, std::ios::trunc) << edited(original, "return speed;", "return speed * 2;");
    auto version2 = edited(TestSupport::ReadFile(packFile), "\"version\": 1", "\"version\": 2");
    std::ofstream(packFile, std::ios::trunc) << version2;
    published = RunVelmor("publish " + Quoted(project / "content") + " " + Quoted(root));
    ASSERT_EQ(published.exitCode, 0) << published.output;
    std::ofstream(marker) << "now";

    auto reloaded = waitFor("[Game] reloading", first);
    ASSERT_NE(reloaded, std::string::npos) << output();
    // The start-up runs again, downloads version 2 and boots its assembly: the new rule acts.
    auto second = waitFor("[Game] the hero sets out, walking 320 a second", reloaded);
    ASSERT_NE(second, std::string::npos) << output();
    EXPECT_NE(output().find("press MessageBox/Buttons/Ok", reloaded), std::string::npos) << output();
    EXPECT_EQ(output().find("重复初始化"), std::string::npos) << output();
    // The device holds version 2 (the version log's first line: build time|version|...).
    auto versionLog = TestSupport::ReadFile(dir / "data/device/Main/VersionLogs.txt");
    EXPECT_NE(versionLog.substr(0, versionLog.find('\n')).find("|2|"), std::string::npos) << versionLog;

    run.Signal(SIGTERM);
    EXPECT_EQ(run.ExitCode(), 0) << output();
}

TEST_F(NewProject, RunPrintsEachLogLineOnceWithTheStackOnlyForErrorsAndKeepsEveryStackInItsLogFile)
{
    auto script = project / "content/Scripts/Hero.cs";
    auto text = TestSupport::ReadFile(script);
    auto at = text.find("    void Start()\n    {\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + std::string("    void Start()\n    {\n").size(), "        Debug.Log(\"[Game] note one\"); Debug.LogError(\"[Game] fault one\");\n");
    std::ofstream(script, std::ios::trunc) << text;
    auto server = Serve();
    ASSERT_FALSE(server->url().empty());

    std::string const stack = "\n\n==========Ostrel StackTrace==========\n";
    auto count = [](std::string const& in, std::string const& part) {
        size_t n = 0;
        for (size_t found = in.find(part); found != std::string::npos; found = in.find(part, found + 1))
            n++;
        return n;
    };
    // The text after `line`'s text is its caller's stack (naming the hot class) or not.
    auto stacked = [&](std::string const& in, std::string const& line) {
        auto found = in.find(line);
        if (found == std::string::npos)
            return false;
        auto rest = in.substr(found + line.size(), stack.size() + 200);
        return rest.rfind(stack, 0) == 0 && rest.find("Hero") != std::string::npos;
    };
    struct Case {
        std::string name;
        std::string flags;
        bool noteStacked;
    };
    for (auto const& row : std::vector<Case> { { "plain", "", false }, { "verbose", " --verbose", true } }) {
        SCOPED_TRACE(row.name);
        auto data = dir / ("data-" + row.name);
        auto run = RunVelmor("run " + Quoted(project / "app") + " --server " + server->url() + " --data " + Quoted(data) + " --frames 200 --timeout 120" + row.flags);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(count(run.output, "[Game] note one"), 1u) << run.output;
        EXPECT_EQ(count(run.output, "[Game] fault one"), 1u) << run.output;
        EXPECT_EQ(stacked(run.output, "[Game] note one"), row.noteStacked) << run.output;
        EXPECT_TRUE(stacked(run.output, "[Game] fault one")) << run.output;
        // Only errors and exceptions carry a stack on the console.
        if (!row.noteStacked) {
            EXPECT_LE(count(run.output, stack), count(run.output, "Error: ") + count(run.output, "Exception: ")) << run.output;
        }

        auto log = TestSupport::ReadFile(data / "velmor.log");
        EXPECT_EQ(count(log, "Log: [Game] note one"), 1u) << log;
        EXPECT_EQ(count(log, "Error: [Game] fault one"), 1u) << log;
        EXPECT_TRUE(stacked(log, "[Game] note one")) << log;
        EXPECT_TRUE(stacked(log, "[Game] fault one")) << log;
    }
}

TEST_F(NewProject, RunSaysWhatAStartIsMissing)
{
    auto keys = project / "content/keys";
    auto edit = [](std::filesystem::path const& path, std::string const& from, std::string const& to) {
        auto text = TestSupport::ReadFile(path);
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::trunc) << text;
    };
    // The sample's first scene holds the TapTap sign-in.
    auto sample = dir / "sample";
    std::filesystem::copy(VELMOR_SAMPLE_APP_DIR, sample, std::filesystem::copy_options::recursive);
    auto sampleKeys = dir / "sample-keys";
    std::filesystem::create_directories(sampleKeys);
    std::filesystem::copy_file(keys / "release.pub", sampleKeys / "release.pub");

    struct Case {
        char const* name;
        std::function<void()> prepare;
        std::string arguments;
        char const* part;
    } const cases[] = {
        { "no public key for downloaded content", [] {}, Quoted(project / "app") + " --secrets " + Quoted(dir / "empty"),
            "no public key for package Main: pass --secrets or set publicKey" },
        { "two content server addresses", [&] { edit(project / "app/FirstScene.scene", "\"mode\": 2", "\"mode\": 2, \"baseURL\": \"http://127.0.0.1:1/DLC/\""); },
            Quoted(project / "app"), "app.json's contentServer (http://127.0.0.1:7888/DLC/) and the first scene's Updater.baseURL (http://127.0.0.1:1/DLC/) disagree" },
        { "no TapTap client token", [] {}, Quoted(sample) + " --secrets " + Quoted(sampleKeys), "no TapTap client token for the sign-in" },
        { "a TapTap token of the wrong form", [&] { std::ofstream(sampleKeys / "taptap_token.txt") << "not-a-token"; }, Quoted(sample) + " --secrets " + Quoted(sampleKeys),
            "the TapTap client token has 11 characters and is not a client token" },
        // On a copy: the cases after it use the project's own first scene.
        { "a field given twice in the first scene",
            [&] {
                std::filesystem::copy(project / "app", dir / "twice", std::filesystem::copy_options::recursive);
                edit(dir / "twice/FirstScene.scene", "\"mode\": 2", "\"mode\": 2, \"mode\": 1");
            },
            Quoted(dir / "twice"), "field \"mode\" is given twice" },
    };
    std::filesystem::create_directories(dir / "empty");
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        row.prepare();
        auto run = RunVelmor("run " + row.arguments + " --data " + Quoted(dir / "data") + " --frames 5 --timeout 60");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(row.part), std::string::npos) << run.output;
    }
    // The same address in both places is one address.
    edit(project / "app/FirstScene.scene", "http://127.0.0.1:1/DLC/", "http://127.0.0.1:7888/DLC/");
    auto agreed = RunVelmor("run " + Quoted(project / "app") + " --server http://127.0.0.1:9/DLC/ --data " + Quoted(dir / "data") + " --frames 5 --timeout 60");
    EXPECT_EQ(agreed.exitCode, 4) << agreed.output;
    EXPECT_NE(agreed.output.find("did not start its hot code within 5 frames"), std::string::npos) << agreed.output;
}

TEST_F(NewProject, RunEndsCleanlyOnASignalHeadless)
{
    for (int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        auto outputPath = (dir / "run.txt").string();
        ChildProcess child({ "run", (project / "app").string(), "--headless", "--server", "http://127.0.0.1:9/DLC/", "--data", (dir / "data").string(), "--timeout", "60" },
            outputPath);
        ASSERT_TRUE(WaitFor([&] { return TestSupport::ReadFile(outputPath).find("press Updater/UpdateCanvas/Start") != std::string::npos; }))
            << TestSupport::ReadFile(outputPath);
        child.Signal(signal);
        EXPECT_EQ(child.ExitCode(), 0) << TestSupport::ReadFile(outputPath);
        EXPECT_NE(TestSupport::ReadFile(outputPath).find(signal == SIGINT ? "interrupted: stopping" : "terminated: stopping"), std::string::npos);
    }
}

}
}
