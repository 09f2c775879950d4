#pragma once

#include "content/runtime/asset_component.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/log_capture.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/task.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ContentTest {

struct BundleAsset {
    std::string name;
    std::string bytes;
    Engine::AssetType type = Engine::AssetType::TextAsset;
};

// Package directories under one temporary root, laid out as the content tool writes them: bundle
// files (optionally XOR-protected) and the three manifests.
class PackageFixture {
public:
    std::filesystem::path const& Root() const { return _root.Path(); }
    std::filesystem::path PackageDir(std::string const& package) const { return _root / package; }

    // A bundle file of `assets`; with a key its bytes are XORed with the key's characters.
    void WriteBundle(std::string const& package, std::string const& file, std::vector<BundleAsset> const& assets, std::optional<std::string> const& key = std::nullopt) const;
    // The three manifests; an absent one is not written.
    void WriteManifests(std::string const& package, std::optional<std::string> const& fileLogs, std::optional<std::string> const& dependLogs = "", std::optional<std::string> const& groupLogs = "") const;
    void WriteFile(std::string const& package, std::string const& relative, std::string const& bytes) const;

private:
    TestSupport::TempDir _root;
};

// A fresh engine and content runtime per test, Local mode over a fixture root, and the log captured.
class ContentTestBase : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Initialises a package of the fixture root and expects it to succeed.
    void Initialize(std::string const& package, std::optional<std::string> const& key = std::nullopt);

    // One frame: the engine steps dt seconds (draining the main-thread queue), then the content
    // runtime's per-frame step runs.
    static void StepFrame(float dt);
    // Drains the main-thread queue until `done` holds (at most two seconds).
    static bool RunUntil(std::function<bool()> const& done);
    // The task's result once it has completed (driving the queue); fails the test after two seconds.
    template<typename T>
    static T Await(Tasks::Task<T>&& task)
    {
        Tasks::Task<T> owned = std::move(task);
        bool done = RunUntil([&] { return owned.IsCompleted(); });
        EXPECT_TRUE(done) << "task did not complete";
        if (!done)
            throw std::runtime_error("task did not complete");
        return owned.Result();
    }

    // Captured log lines of one level.
    std::vector<std::string> Errors() const { return _log->Lines(Engine::LogType::Error); }
    std::vector<std::string> Infos() const { return _log->Lines(Engine::LogType::Log); }
    bool Logged(std::string_view part) const { return _log->Contains(part); }
    void ClearLog() { _log->Clear(); }

    PackageFixture fixture;
    std::unique_ptr<Engine::LogCapture> _log;
};

// A bundle of one text asset per name: asset name -> text.
std::vector<BundleAsset> Texts(std::vector<std::pair<std::string, std::string>> const& entries);

// The sample package used by most tests (every bundle file name is unique):
//   Assets/A/a.txt "alpha"            bundle_a
//   Assets/B/b.txt "beta"             bundle_b, depends on dep_shared (DependLogs), Assets/A/a.txt
//                                     (FileLogs), UI/ (GroupLogs) and "nowhere" (no record)
//   Assets/C/c.txt "gamma"            bundle_c, one empty dependency name (trailing bar)
//   Assets/S/s.shader (a shader)      bundle_s
//   Assets/UI/icon.txt "icon"         listed in FileLogs, served by the group UI/
//   Assets/UI/Icons/x.txt "x"         group UI/ (listed before UI/Icons)
//   Assets/Scenes/Level.scene         bundle_scene, depends on dep_shared and "missing_dep"
//   group UI/ -> bundle_ui (depends on dep_shared); group UI/Icons -> bundle_icons
//   dep_shared -> bundle_dep; shader bundle "shader_" + lower-case name with "Sprites/Default"
// With a key every file is XOR-protected with it.
void WriteSamplePackage(PackageFixture const& fixture, std::string const& package, std::optional<std::string> const& key = std::nullopt);
inline constexpr char const* kLevelScene = "Assets/Scenes/Level.scene";
// The scene file stored in the sample package: one root object named "LevelRoot".
std::string LevelSceneJson();

}
