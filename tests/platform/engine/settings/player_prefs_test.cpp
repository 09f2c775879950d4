/*
 * Checks that settings written through PlayerPrefs can be read back from PlayerPrefs.json in the
 * persistent data path. The tests point Application at a temporary directory, change values and
 * get them to disk either with Save or by stepping a frame. Then they read them back in another
 * process or after Runtime::Reset, setting the path again before the first read. Damaged files,
 * values that JSON cannot express and a save that cannot succeed are covered as well.
 */
#include "tests/platform/engine/engine_fixture.h"
#include "tests/support/temp_dir.h"

#include "platform/engine/application.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/settings/player_prefs.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Engine;

using PlayerPrefsTest = EngineTest::Fixture;

// After fork the child works on its own copy of memory, so the parent can see the child's values
// only through the file.
TEST_F(PlayerPrefsTest, ValuesSurviveARestartOfTheProcess)
{
    TestSupport::TempDir dir;
    // The child sets values and ends its frame, then dies without any shutdown.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Runtime::Reset();
        Application::SetPersistentDataPath(dir.Path().string());
        PlayerPrefs::SetInt("privacySate", 1);
        PlayerPrefs::SetFloat("volume", 0.25f);
        PlayerPrefs::SetString("Velmor.Core.Localization.language", "zh-CN");
        PlayerPrefs::SetString("gone", "x");
        PlayerPrefs::DeleteKey("gone");
        // No Save is called in the child, so the end of this frame has to write the file.
        Runtime::Step(0.02f);
        // _exit runs no atexit handlers or static destructors, so no late save can hide a missing
        // one. It also keeps the child from returning into the test runner and running further
        // tests.
        _exit(0);
    }
    int status = 0;
    // Waiting here ensures the file is complete before the parent reads it, and a crash in the
    // child fails at this point instead of showing up as missing values.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Application::SetPersistentDataPath(dir.Path().string());
    EXPECT_EQ(PlayerPrefs::GetInt("privacySate"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("Velmor.Core.Localization.language"), "zh-CN");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    // A value read as another type gives the default.
    EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("privacySate", "none"), "none");
    // Only the settings file is left: the temporary file was renamed over it.
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string> { "PlayerPrefs.json" });
}

TEST_F(PlayerPrefsTest, ReloadInAFreshEngineAndDeleteAll)
{
    TestSupport::TempDir dir;
    Application::SetPersistentDataPath(dir.Path().string());
    PlayerPrefs::SetInt("a", 5);
    EXPECT_TRUE(PlayerPrefs::Save());
    Runtime::Reset();
    Application::SetPersistentDataPath(dir.Path().string());
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 5);
    PlayerPrefs::DeleteAll();
    // Without this save the file would still hold a = 5, and the reset engine would load it again.
    PlayerPrefs::Save();
    Runtime::Reset();
    Application::SetPersistentDataPath(dir.Path().string());
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

TEST_F(PlayerPrefsTest, CorruptFileGivesEmptySettingsAndAnError)
{
    // Three kinds of damage: JSON cut off in the middle, valid JSON whose root is an array, and a
    // well-formed entry with the unknown type "blob".
    for (std::string corrupt : { "{\"values\": {\"a\": {\"type\": \"int\", \"val", "[1,2]", "{\"values\": {\"a\": {\"type\": \"blob\", \"value\": 1}}}" }) {
        SCOPED_TRACE(corrupt);
        Runtime::Reset();
        TestSupport::TempDir dir;
        dir.Write("PlayerPrefs.json", corrupt);
        Application::SetPersistentDataPath(dir.Path().string());
        // The capture has to exist before HasKey, the first access to the settings, or the error
        // about the file would be missed.
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        ASSERT_EQ(log.Lines(LogType::Error).size(), 1u);
        EXPECT_NE(log.Lines(LogType::Error)[0].find("PlayerPrefs.json' is corrupt"), std::string::npos);
        // A corrupt file must not block later saves: the new value replaces it and survives the
        // next reset.
        PlayerPrefs::SetInt("b", 2);
        EXPECT_TRUE(PlayerPrefs::Save());
        Runtime::Reset();
        Application::SetPersistentDataPath(dir.Path().string());
        EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    }
}


// Values JSON has no plain form for must neither break Save nor cost the other settings on reload.
TEST_F(PlayerPrefsTest, NonFiniteFloatsAndInvalidUtf8SurviveASave)
{
    TestSupport::TempDir dir;
    Application::SetPersistentDataPath(dir.Path().string());
    PlayerPrefs::SetInt("kept", 7);
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("inf", std::numeric_limits<float>::infinity());
    PlayerPrefs::SetFloat("-inf", -std::numeric_limits<float>::infinity());
    PlayerPrefs::SetString("bytes", "a\xff");
    EXPECT_TRUE(PlayerPrefs::Save());
    Runtime::Reset();
    Application::SetPersistentDataPath(dir.Path().string());
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 7);
    // NaN compares unequal to itself, so isnan is needed where the infinities can use EXPECT_EQ.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(PlayerPrefs::GetFloat("-inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(PlayerPrefs::GetString("bytes"), "a\xEF\xBF\xBD"); // the invalid byte becomes U+FFFD
    EXPECT_TRUE(log.Lines(LogType::Error).empty());
}

}

// A save that fails (here the settings file's place is taken by a directory) is reported once per
// change, not at every frame's end.
TEST_F(PlayerPrefsTest, AFailedSaveIsReportedOncePerChange)
{
    TestSupport::TempDir dir;
    // A file cannot be renamed over a directory, and the inner "taken" keeps that directory from
    // being empty.
    std::filesystem::create_directories(dir.Path() / "PlayerPrefs.json" / "taken");
    Application::SetPersistentDataPath(dir.Path().string());
    LogCapture log;
    PlayerPrefs::SetInt("a", 1);
    // Counts the matching errors captured so far, so the result is a running total: 1 after the
    // first change, 2 after the second.
    auto failures = [&] {
        size_t n = 0;
        for (auto const& line : log.Lines(LogType::Error))
            n += line.find("PlayerPrefs: cannot replace") != std::string::npos;
        return n;
    };
    // Five frames end after one change; reporting at each of them would give 5 instead of 1.
    for (int frame = 0; frame < 5; frame++)
        Runtime::Step(0.02f);
    EXPECT_EQ(failures(), 1u);
    PlayerPrefs::SetInt("a", 2);
    for (int frame = 0; frame < 5; frame++)
        Runtime::Step(0.02f);
    EXPECT_EQ(failures(), 2u);
}
