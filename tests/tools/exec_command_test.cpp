#include "boot/init_velmor.h"
#include "content/runtime/asset_component_config.h"
#include "host/hotcode/crypto_mgr.h"
#include "host/hotcode/dll_mgr.h"
#include "host/hotcode/file_mgr.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "startup/host_root.h"

#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace Velmor::Core;
namespace fs = std::filesystem;

namespace {

// Sixteen characters, like the wrong key used further down, so that test differs in the key's
// content and not in its length.
constexpr std::string_view kKey = "0123456789abcdef";
fs::path const kFixtures = VELMOR_HOST_FIXTURES;

// Runs `velmor exec` with `arguments`, standard output and error together.
TestSupport::Finished Exec(std::string const& arguments)
{
    return TestSupport::RunVelmor("exec " + arguments);
}

class ExecCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // The runs' settings (language, best score) go to a device of the test's own: parallel runs
        // sharing the user's data directory would replace each other's settings file.
        setenv("VELMOR_DATA_DIR", (_dir / "device").c_str(), 1);
        _plain = (kFixtures / "HotFixture.dll").string();
        auto bytes = FileMgr::FileToByte(_plain).value();
        auto encrypted = CryptoMgr::AesEncrypt(bytes, kKey).value();
        _encrypted = (_dir / "HotUpdateScripts.bytes").string();
        ASSERT_TRUE(FileMgr::ByteToFile(encrypted, _encrypted));
    }
    void TearDown() override { unsetenv("VELMOR_DATA_DIR"); }

    TestSupport::TempDir _dir;
    std::string _plain;
    std::string _encrypted;
};

}

TEST_F(ExecCommand, RunsTheEntriesInOrder)
{
    // The key comes from a file; a key is never taken as text on the command line.
    auto keyFile = _dir.Write("hot.key", std::string(kKey) + "\n");
    // The key file ends in a newline that was not part of the key used for encryption, so this run
    // also checks that the line end is not taken as part of the key.
    auto run = Exec("--dll " + _encrypted + " --key-file " + keyFile.string()
        + " --entry HotUpdateScripts.Program.SetupGame --entry HotUpdateScripts.Program.RunGame");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto setup = run.output.find("hot SetupGame");
    auto game = run.output.find("hot RunGame");
    ASSERT_NE(setup, std::string::npos) << run.output;
    ASSERT_NE(game, std::string::npos) << run.output;
    EXPECT_LT(setup, game);

    // The plain assembly is loaded with no key option at all.
    auto plain = Exec("--dll " + _plain + " --entry HotUpdateScripts.Program.SetupGame");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_NE(plain.output.find("hot SetupGame"), std::string::npos) << plain.output;
}

TEST_F(ExecCommand, AnotherKeyPrintsTheThreeLines)
{
    // The child inherits this process's environment, so only the variable's name appears on the
    // command line.
    setenv("VELMOR_TEST_OTHER_KEY", "fedcba9876543210", 1);
    auto run = Exec("--dll " + _encrypted + " --key-env VELMOR_TEST_OTHER_KEY --entry HotUpdateScripts.Program.SetupGame");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("加载热更DLL错误：\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("加载热更DLL失败，请确保HotUpdateResources/Dll里面有HotUpdateScripts.bytes文件"), std::string::npos);
    EXPECT_NE(run.output.find("也有可能是密码不匹配或密码包含特殊字符导致的"), std::string::npos);
    EXPECT_EQ(run.output.find("hot SetupGame"), std::string::npos);
    EXPECT_EQ(run.output.find("fedcba9876543210"), std::string::npos) << "the key must not be logged";
}

TEST_F(ExecCommand, ManagedFailureShowsTheInterpretedTrace)
{
    setenv("VELMOR_TEST_KEY", std::string(kKey).c_str(), 1);
    // The failing entry comes first and a missing one last, with a good one between them: a
    // failure must not stop later entries, and their success must not clear the exit code.
    auto run = Exec("--dll " + _encrypted + " --key-env VELMOR_TEST_KEY"
        + " --entry HotUpdateScripts.Program.Fail --entry HotUpdateScripts.Program.RunGame --entry HotUpdateScripts.Program.Missing");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    auto header = run.output.find("==========Ostrel StackTrace==========");
    auto frame = run.output.find("FailDeeper");
    auto native = run.output.find("==========Normal StackTrace=========");
    ASSERT_NE(header, std::string::npos) << run.output;
    ASSERT_NE(frame, std::string::npos) << run.output;
    ASSERT_NE(native, std::string::npos) << run.output;
    // The interpreted frames must stand between the two headings, not merely somewhere in the
    // output.
    EXPECT_LT(header, frame);
    EXPECT_LT(frame, native);
    EXPECT_NE(run.output.find("hot failure"), std::string::npos);
    EXPECT_NE(run.output.find("hot RunGame"), std::string::npos) << "later entries still run";
    EXPECT_NE(run.output.find("entry not found: HotUpdateScripts.Program.Missing"), std::string::npos);
}

TEST_F(ExecCommand, RefusesFilesItCannotReadSafely)
{
    auto big = _dir / "big.dll";
    // The cast comes before the shift because 10 << 30 does not fit in an int. The result,
    // 10737418240, is the size named in the expected message below.
    std::filesystem::resize_file(_dir.Write("big.dll", ""), uint64_t(10) << 30); // sparse: no disk space
    auto longKey = _dir.Write("long.key", std::string(5000, 'k'));
    struct Row {
        char const* name;
        std::string arguments;
        std::string error;
    };
    // Each error is matched as a part of the output. The device is the row where a size check
    // alone would not do: /dev/zero never reaches an end, so it has to be refused by its file
    // type.
    Row const rows[] = {
        { "a key file that is a device", "--dll " + _encrypted + " --key-file /dev/zero", "cannot read /dev/zero: not a regular file" },
        { "a key file over 4 KiB", "--dll " + _encrypted + " --key-file " + longKey.string(), "5000 bytes exceed the size cap of 4096 bytes" },
        { "a directory as the assembly", "--dll " + _dir.Path().string(), "--dll: cannot read " + _dir.Path().string() + ": a directory, not a regular file" },
        { "a directory as the symbols", "--dll " + _plain + " --pdb " + _dir.Path().string(), "--pdb: cannot read " + _dir.Path().string() + ": a directory" },
        { "a 10 GB sparse assembly", "--dll " + big.string(), "10737418240 bytes exceed the size cap of 268435456 bytes" },
        { "a missing assembly", "--dll " + (_dir / "none.dll").string(), "No such file or directory" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A valid entry is requested in every row, so the missing "hot SetupGame" below shows that
        // the refusal came before any code ran.
        auto run = Exec(row.arguments + " --entry HotUpdateScripts.Program.SetupGame");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(row.error), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("hot SetupGame"), std::string::npos) << run.output;
    }
}

TEST_F(ExecCommand, WithSymbolsEveryInterpretedFrameShowsItsFileAndLine)
{
    // Boom calls Inner, which throws: two small methods the JIT would inline without symbols.
    std::string dll = (kFixtures / "RedirectFixture.dll").string();
    auto run = Exec("--dll " + dll + " --pdb " + dll + ".mdb --entry HotUpdateScripts.Program.Boom");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    for (char const* frame : { "at HotUpdateScripts.Program.Inner", "at HotUpdateScripts.Program.Boom" }) {
        size_t at = run.output.find(frame);
        ASSERT_NE(at, std::string::npos) << run.output;
        // Cuts out the single output line holding the frame, so a file name printed beside another
        // frame cannot satisfy the check. If no newline follows, substr takes the rest of the
        // output.
        std::string line = run.output.substr(at, run.output.find('\n', at) - at);
        EXPECT_NE(line.find("RedirectFixture.cs:"), std::string::npos) << line;
    }
}

TEST_F(ExecCommand, SceneIsBoundAndSteppedFrameByFrame)
{
    std::string const dll = (std::filesystem::path(VELMOR_HOTOBJECTS_FIXTURES) / "HotObjects.dll").string();
    auto scene = _dir.Write("check.scene", R"({"objects": [
      {"id": 1, "name": "checked", "components": [{"id": 2, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [
        {"className": "Speaker", "fields": [{"fieldName": "words", "fieldType": 1, "value": "hello"}]},
        {"className": "Missing"}]}}]}]})");
    struct Row {
        int frames;
        int starts;
        int updates;
    };
    // Awake at binding; Start in the second frame's late callback; Update from the third frame on.
    for (Row row : { Row { 1, 0, 0 }, Row { 3, 1, 1 }, Row { 5, 1, 3 } }) {
        auto run = Exec("--dll " + dll + " --scene " + scene.string() + " --frames " + std::to_string(row.frames) + " --delta 0.05");
        // The missing class's error fails the check.
        EXPECT_EQ(run.exitCode, 5) << run.output;
        EXPECT_NE(run.output.find("the scene logged 1 error(s)"), std::string::npos) << run.output;
        // Not a terminal: the error prefix's colour tag is stripped.
        EXPECT_NE(run.output.find("[Velmor Error] 自动绑定checked出错"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("<color="), std::string::npos) << run.output;
        auto count = [&](std::string_view part) {
            int n = 0;
            for (size_t at = run.output.find(part); at != std::string::npos; at = run.output.find(part, at + 1))
                n++;
            return n;
        };
        EXPECT_EQ(count("hello Awake"), 1) << run.output;
        EXPECT_EQ(count("hello Start"), row.starts) << run.output;
        EXPECT_EQ(count("hello Update"), row.updates) << run.output;
        EXPECT_NE(run.output.find("自动绑定checked出错：HotUpdateScripts.Missing不存在，已跳过"), std::string::npos) << run.output;
    }
    auto clean = Exec("--dll " + dll + " --scene " + _dir.Write("clean.scene", R"({"objects": [
      {"id": 1, "name": "checked", "components": [{"id": 2, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [
        {"className": "Speaker", "fields": [{"fieldName": "words", "fieldType": 1, "value": "hello"}]}]}}]}]})").string() + " --frames 3");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_EQ(clean.output.find("error(s)"), std::string::npos) << clean.output;
    auto broken = Exec("--dll " + dll + " --scene " + _dir.Write("broken.scene", "{\"objects\": [").string());
    EXPECT_EQ(broken.exitCode, 3) << broken.output;
    auto badFrames = Exec("--dll " + dll + " --scene " + scene.string() + " --frames -1");
    EXPECT_NE(badFrames.exitCode, 0) << badFrames.output;
}

namespace {

// The log lines of the parity fixture ("parity: ..."), each message's first line.
std::vector<std::string> ParityLines(std::vector<std::string> const& texts)
{
    std::vector<std::string> lines;
    for (auto const& text : texts) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("parity: ", 0) == 0)
                lines.push_back(line);
        }
    }
    return lines;
}

}

// The boot runs SetupGame and RunGame with the game scene open, then frames follow; exec with the
// same scene and the two entries must log the same, step for step.
TEST_F(ExecCommand, EntriesThatAddAndCloneComponentsLogAsInTheGamesBoot)
{
    fs::path const dll = fs::path(VELMOR_TOOLS_FIXTURES) / "ExecParity.dll";
    auto gameScene = _dir.Write("Game.scene", R"({"objects": [{"id": 1, "name": "GameRoot", "components": []}]})");
    constexpr int kFrames = 3;
    // Awake as a component is added or cloned (the clone's fields copied), the queued work and Start
    // in the first frame, Update from the second.
    std::vector<std::string> const expected = {
        "parity: awake original",
        "parity: added True",
        "parity: awake original",
        "parity: cloned 1",
        "parity: found 2",
        "parity: queued work ran",
        "parity: start original",
        "parity: start copy",
        "parity: first update original",
        "parity: first update copy",
    };

    auto exec = Exec("--dll " + dll.string() + " --scene " + gameScene.string() + " --frames " + std::to_string(kFrames)
        + " --entry HotUpdateScripts.Program.SetupGame --entry HotUpdateScripts.Program.RunGame");
    EXPECT_EQ(exec.exitCode, 0) << exec.output;
    auto throughExec = ParityLines({ exec.output });

    // The game's boot in this process: Develop mode reads the assembly from the project folder.
    Velmor::ProcessState::ResetAll();
    ASSERT_TRUE(Velmor::Startup::InstallHost());
    auto mode = Tolva::AssetComponentConfig::AssetLoadMode;
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Develop;
    auto previous = fs::current_path();
    fs::current_path(_dir.Path());
    fs::create_directories("Assets/HotUpdateResources/Dll/Hidden~");
    fs::copy_file(dll, DllMgr::GetDllInEditorPath("HotUpdateScripts"));
    _dir.Write("First.scene", R"({"objects":[{"id":1,"name":"Boot","components":[{"id":2,"type":"InitVelmor","fields":{"key":"0123456789abcdef"}}]}]})");
    Engine::SceneManager::SetBuildList({ (_dir.Path() / "First.scene").string(), gameScene.string() });
    std::vector<std::string> texts;
    {
        Engine::LogCapture log;
        ASSERT_TRUE(Engine::SceneManager::LoadScene(0));
        ASSERT_TRUE(Engine::SceneManager::LoadScene(1));
        ASSERT_NE(InitVelmor::Instance(), nullptr);
        InitVelmor::Instance()->LoadHotUpdateCallback();
        for (int frame = 0; frame < kFrames; frame++)
            Engine::Runtime::Step(0.02f);
        for (auto const& entry : log.Entries())
            texts.push_back(entry.text);
    }
    InitVelmor::Shutdown();
    Velmor::ProcessState::ResetAll();
    fs::current_path(previous);
    Tolva::AssetComponentConfig::AssetLoadMode = mode;

    EXPECT_EQ(ParityLines(texts), expected);
    EXPECT_EQ(throughExec, expected) << exec.output;
}

// Every tool knows every component type: the sample's game scene (camera, event system, class
// bindings, hot method calls) opens in exec with the game's own entries and in render.
// The sample packed as velmor pack makes it, for the sprites its game scene names; made once.
std::string const& SamplePackage()
{
    static std::string const package = [] {
        auto root = fs::temp_directory_path() / ("velmor-exec-sample-" + std::to_string(getpid()));
        fs::path const stage = VELMOR_SAMPLE_STAGE_DIR;
        auto packed = TestSupport::RunVelmor("pack " + stage.string() + " " + (stage / "Main.pack.json").string() + " --out " + root.string());
        EXPECT_EQ(packed.exitCode, 0) << packed.output;
        std::atexit([] { std::error_code ignored; fs::remove_all(fs::temp_directory_path() / ("velmor-exec-sample-" + std::to_string(getpid())), ignored); });
        return (root / "Main").string();
    }();
    return package;
}

TEST_F(ExecCommand, TheSampleGameSceneOpensInExecAndInRender)
{
    fs::path const stage = VELMOR_SAMPLE_STAGE_DIR;
    std::string const scene = std::string(VELMOR_SAMPLE_CONTENT_DIR) + "/Scene/Game.scene";
    auto exec = Exec("--dll " + (stage / "Dll/HotUpdateScripts.dll").string() + " --scene " + scene + " --package " + SamplePackage()
        + " --entry HotUpdateScripts.Program.SetupGame --entry HotUpdateScripts.Program.RunGame --frames 2");
    EXPECT_EQ(exec.exitCode, 0) << exec.output;
    // Without the package its sprites are errors of the scene, and the check fails.
    auto withoutSprites = Exec("--dll " + (stage / "Dll/HotUpdateScripts.dll").string() + " --scene " + scene
        + " --entry HotUpdateScripts.Program.SetupGame --entry HotUpdateScripts.Program.RunGame --frames 2");
    EXPECT_EQ(withoutSprites.exitCode, 5) << withoutSprites.output;
    EXPECT_NE(withoutSprites.output.find("no sprite source is set up for scene files"), std::string::npos) << withoutSprites.output;
    EXPECT_NE(exec.output.find("RunGame: 游戏开始, 场景根节点 GameRoot"), std::string::npos) << exec.output;
    EXPECT_EQ(exec.output.find("cant resolve internal call"), std::string::npos) << exec.output;

    auto render = TestSupport::RunVelmor("render " + scene + " --out " + (_dir.Path() / "game.png").string() + " --size 320x180");
    EXPECT_EQ(render.exitCode, 0) << render.output;
    EXPECT_EQ(render.output.find("unknown component type"), std::string::npos) << render.output;
    EXPECT_TRUE(fs::exists(_dir.Path() / "game.png"));
}

TEST_F(ExecCommand, TheSampleGameSteppedTwiceEndsInTheSameState)
{
    fs::path const stage = VELMOR_SAMPLE_STAGE_DIR;
    std::string const scene = std::string(VELMOR_SAMPLE_CONTENT_DIR) + "/Scene/Game.scene";
    auto digestAfter = [&](int frames) {
        auto run = Exec("--dll " + (stage / "Dll/HotUpdateScripts.dll").string() + " --scene " + scene + " --package " + SamplePackage()
            + " --entry HotUpdateScripts.Program.SetupGame --entry HotUpdateScripts.Program.RunGame --delta 0.02 --digest --frames " + std::to_string(frames));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        auto at = run.output.find("state digest: ");
        EXPECT_NE(at, std::string::npos) << run.output;
        return at == std::string::npos ? std::string() : run.output.substr(at, run.output.find('\n', at) - at);
    };
    // Long enough for the routines, delayed calls and the queued work of the hot scripts to run.
    auto first = digestAfter(300);
    EXPECT_EQ(digestAfter(300), first);
    EXPECT_NE(digestAfter(301), first) << "the digest sees the scene move";
}
