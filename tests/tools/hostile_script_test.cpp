// Hot scripts that misbehave, each bound in a scene of its own and run by `velmor exec` as a child
// process: the host reports the fault and steps every frame (under the sanitizers too).
#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TestSupport::ChildProcess;

// VELMOR_HOSTILE_FIXTURES has to be defined at compile time as the directory that holds the DLL.
fs::path const kDll = fs::path(VELMOR_HOSTILE_FIXTURES) / "HostileScripts.dll";

// exitCode is filled in only when the child ended within the limit. After a hang it stays 0, which
// looks like success, so a test has to look at hung first.
struct Outcome {
    int exitCode = 0;
    bool hung = false;
    std::string output;
};

// A file that cannot be opened reads as empty text, so the searches for expected output then fail
// instead of this function.
std::string ReadAll(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scene of one object per class name, each bound by a ClassBind record.
std::string SceneOf(std::vector<std::string> const& classes)
{
    // Class names go into the JSON unescaped, so they must hold no quotes or backslashes.
    std::string objects;
    int id = 1;
    for (auto const& name : classes) {
        if (!objects.empty())
            objects += ",";
        objects += R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "components": [{"id": )" + std::to_string(id + 1)
            + R"(, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [{"className": ")" + name + R"("}]}}]})";
        // Each class uses two ids, one for the object and the next for its component: of two
        // classes, the first gets 1 and 2, the second 3 and 4.
        id += 2;
    }
    return R"({"objects": [)" + objects + "]}";
}

class HostileScript : public testing::Test {
protected:
    // Runs the scene of `classes` for `frames` frames; a run that outlives `limit` is killed.
    Outcome Exec(std::vector<std::string> const& classes, int frames, std::vector<std::string> extra = {},
        std::chrono::seconds limit = std::chrono::seconds(120))
    {
        // Runs within one test share _dir, and with it the names of the scene and output files; a
        // new test gets a new fixture and directory.
        auto scene = _dir.Write("hostile.scene", SceneOf(classes));
        std::vector<std::string> arguments { "exec", "--dll", kDll.string(), "--scene", scene.string(), "--frames", std::to_string(frames) };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto outputPath = _dir.Path() / "output.txt";
        ChildProcess child(arguments, outputPath.string());
        Outcome run;
        run.hung = !TestSupport::WaitFor([&] { return !child.IsRunning(); }, limit);
        if (!run.hung)
            run.exitCode = child.ExitCode();
        // After a hang the child is still running here, so this is what it had written so far,
        // enough to show in the failure message.
        run.output = ReadAll(outputPath);
        return run;
    }

    TestSupport::TempDir _dir;
};

}

TEST_F(HostileScript, DestructionDuringAPassIsDeferredToASafePoint)
{
    // survivorStays tells whether the second object, Survivor, is expected to live on and log
    // "survived".
    struct Row {
        char const* script;
        bool survivorStays;
    };
    Row const rows[] = {
        { "KillsScheduler", false },
        { "DestroysItselfNow", true },
        { "DestroysOnDestroy", true },
        { "DestroysEverything", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.script);
        auto run = Exec({ row.script, "Survivor" }, 10);
        ASSERT_FALSE(run.hung) << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("stepped 10 frames"), std::string::npos) << run.output;
        // Both sides are bools, so the row is checked in both directions: after KillsScheduler the
        // word must be missing, after DestroysItselfNow it must be there.
        EXPECT_EQ(run.output.find("survived") != std::string::npos, row.survivorStays) << run.output;
    }
}

TEST_F(HostileScript, EngineCallsFromAnotherThreadRaiseNamingTheCall)
{
    // Exit code 0 is expected although two calls are refused, unlike the 5 that an exception left
    // unhandled on a thread gives in the next test.
    auto run = Exec({ "CallsFromThread" }, 5);
    ASSERT_FALSE(run.hung) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("thread refused: Engine.SceneObject::Create may be called on the main thread only"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("thread refused: Engine.Object::IsAlive may be called on the main thread only"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("stepped 5 frames"), std::string::npos) << run.output;
}

TEST_F(HostileScript, AnUnhandledExceptionOnAThreadIsLoggedWithItsStack)
{
    auto run = Exec({ "ThrowsOnThread", "Survivor" }, 10);
    ASSERT_FALSE(run.hung) << run.output;
    // The process lives on to the end; the logged failure fails the scene check.
    EXPECT_EQ(run.exitCode, 5) << run.output;
    // The search for ThreadBody starts at this position, so a mention printed before the failure
    // does not count as its stack.
    auto error = run.output.find("thread failure");
    ASSERT_NE(error, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ThreadBody", error), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("survived"), std::string::npos) << run.output;
}

TEST_F(HostileScript, EndlessReentryThroughTheHostRaisesInsteadOfOverflowing)
{
    // Each script runs beside Survivor, whose output shows that the other object kept running
    // after the nesting limit raised.
    for (auto script : { "NestedRoutines", "MessagesItself", "TogglesActive" }) {
        SCOPED_TRACE(script);
        auto run = Exec({ script, "Survivor" }, 10);
        ASSERT_FALSE(run.hung) << run.output;
        EXPECT_EQ(run.exitCode, 5) << run.output;
        EXPECT_NE(run.output.find("host calls nested deeper than"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("survived"), std::string::npos) << run.output;
    }
}

TEST_F(HostileScript, AStuckFrameIsReportedWithTheInterpretedStackAndTheTimeoutStillEnds)
{
    // The frame limit of 1 lies below the timeout of 6, so the watchdog reports before the run is
    // ended with code 4. The first Update never returns, hence no "stepped" line; the 120 seconds
    // of Exec are only a backstop.
    auto run = Exec({ "LoopsForever" }, 10, { "--frame-limit", "1", "--timeout", "6" });
    ASSERT_FALSE(run.hung) << run.output;
    EXPECT_EQ(run.exitCode, 4) << run.output;
    auto report = run.output.find("[watchdog] the main thread has run one frame for");
    ASSERT_NE(report, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("HotUpdateScripts.LoopsForever.Update", report), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("velmor exec: timed out"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("stepped"), std::string::npos) << run.output;
}

TEST_F(HostileScript, LogTextReachesTheTerminalEscapedAndWhole)
{
    auto run = Exec({ "LogsControlText" }, 3);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The doubled backslashes look for the escapes as visible text, \x07 being four characters.
    // Finding "after" behind the NUL shows that the text was not cut there.
    EXPECT_NE(run.output.find("bell\\x07 escape\\x1b[31m nul\\x00after"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
}
