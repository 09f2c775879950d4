/*
 * Checks AssetMgr against the loaders, handle maps and pools of AssetComponent that lie beneath
 * it. Each test starts from the sample package Main, acts through AssetMgr, and then reads the
 * reference counts and load states of the loaders to see what was held or released. The scene
 * tests first park bundle_a, because opening a scene is expected to release parked bundles, and a
 * failed opening is expected to leave them alone.
 */
#include "content/runtime/asset_mgr.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_file.h"
#include "platform/engine/scenes/async_operation.h"
#include "platform/engine/scenes/scene_manager.h"
#include "tests/content/support/content_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Tolva::AssetComponent;
using Tolva::AssetComponentConfig;
using Velmor::Core::AssetMgr;

class AssetMgrTest : public ContentTest::ContentTestBase {
protected:
    void SetUp() override
    {
        ContentTestBase::SetUp();
        ContentTest::WriteSamplePackage(fixture, "Main");
        Initialize("Main");
        AssetComponentConfig::DefaultBundlePackageName = "Main";
        ClearLog();
    }
    static std::shared_ptr<Tolva::LoadFile> Loader(std::string const& path) { return AssetComponent::BundleNameToRuntimeInfo().at("Main")->LoadFileDic.at(path); }
    // Parks bundle_a: loaded, then released.
    static void ParkA()
    {
        // AssetMgr::Load would not do here: its handle is not kept in the map by path, so an
        // unload by path could not find it and nothing would be parked.
        ASSERT_TRUE(AssetComponent::Load("Assets/A/a.txt"));
        AssetComponent::UnLoadByPath("Assets/A/a.txt");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(AssetComponent::PreUnLoadPool().count("bundle_a"), 1u);
    }
};

TEST_F(AssetMgrTest, RuntimeModeIsFalseOnlyInDevelop)
{
    for (auto [mode, expected] : { std::pair { Tolva::AssetLoadMode::Develop, false }, { Tolva::AssetLoadMode::Local, true }, { Tolva::AssetLoadMode::Build, true } }) {
        AssetComponentConfig::AssetLoadMode = mode;
        EXPECT_EQ(AssetMgr::RuntimeMode(), expected);
    }
}

TEST_F(AssetMgrTest, LoadsTakeOwnHandlesThatUnloadDoesNotFind)
{
    auto a = AssetMgr::Load("Assets/A/a.txt");
    ASSERT_TRUE(a);
    EXPECT_EQ(AssetMgr::Load("Assets/A/a.txt", std::string("Main"), Engine::AssetType::Shader), a); // the type is not used
    EXPECT_EQ(AssetMgr::Load<Engine::TextAsset>("Assets/A/a.txt")->text(), "alpha");
    // Three loads of one path give three references, since each load made a handle of its own.
    EXPECT_EQ(Loader("Assets/A/a.txt")->RefCount(), 3);
    auto async = Await(AssetMgr::LoadAsync(std::string("Assets/B/b.txt"), Engine::AssetType::TextAsset));
    ASSERT_TRUE(async);
    EXPECT_EQ(Await(AssetMgr::LoadAsync<Engine::TextAsset>(std::string("Assets/B/b.txt"), std::string("Main")))->text(), "beta");
    // None of the five loads left a handle in the map by path, which is why the Unload below
    // reports that it found none.
    EXPECT_TRUE(AssetComponent::BundleNameToRuntimeInfo().at("Main")->AllAssetLoadHandler.empty());
    ClearLog();

    AssetMgr::Unload("Assets/A/a.txt");
    EXPECT_EQ(Errors(), (std::vector<std::string> { "卸载没有找到这个资源的Handler: Assets/A/a.txt" }));
    // The three direct loads plus one reference for each of the two loads of b.txt make 5, so the
    // failed Unload took nothing away.
    EXPECT_EQ(Loader("Assets/A/a.txt")->RefCount(), 5); // b.txt depends on a.txt too

    // Unload: an empty package name is the default one; Load looks for a package named "".
    ASSERT_TRUE(AssetComponent::Load("Assets/C/c.txt"));
    ClearLog();
    AssetMgr::Unload("Assets/C/c.txt", std::string(""));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Loader("Assets/C/c.txt")->RefCount(), 0);
    EXPECT_FALSE(AssetMgr::Load("Assets/C/c.txt", std::string("")));
    EXPECT_EQ(Errors(), (std::vector<std::string> { "分包没有初始化" }));
}

TEST_F(AssetMgrTest, LoadSceneOpensItAndReleasesParkedBundles)
{
    ParkA();
    AssetMgr::LoadScene(ContentTest::kLevelScene);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "Level");
    // Parking alone leaves a bundle loaded. NoLoad shows that the scene load emptied the pool
    // itself, with no unload cycle run by the test.
    EXPECT_EQ(Loader("Assets/A/a.txt")->GetLoadState(), Tolva::LoadState::NoLoad);
    // The scene's own bundles are still held by its handle.
    EXPECT_EQ(Loader(ContentTest::kLevelScene)->GetLoadState(), Tolva::LoadState::Finish);
}

TEST_F(AssetMgrTest, LoadSceneAsyncReportsProgressThenOneThenActivates)
{
    ParkA();
    std::vector<float> progress;
    bool finished = false;
    bool parkedReleasedFirst = false;
    std::string activeScene;
    AssetMgr::LoadSceneAsync(ContentTest::kLevelScene, Engine::LoadSceneMode::Single, std::nullopt,
        [&](float p) { progress.push_back(p); },
        [&](Engine::AsyncOperation& operation) {
            finished = true;
            // Sampled inside the callback, because checking after the loop could not tell whether
            // the release and the activation came before it or after it.
            parkedReleasedFirst = Loader("Assets/A/a.txt")->GetLoadState() == Tolva::LoadState::NoLoad;
            activeScene = Engine::SceneManager::GetActiveScene().name();
            EXPECT_TRUE(operation.isDone());
            EXPECT_TRUE(operation.error().empty()) << operation.error();
        });
    // The callbacks write to locals by reference. The deadline keeps a load that never finishes
    // from hanging the test; it then fails at the ASSERT on finished.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        StepFrame(0.016f);
        Tasks::MainThread::WaitForWork(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(finished);
    EXPECT_TRUE(parkedReleasedFirst);
    EXPECT_EQ(activeScene, "Level");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.f);
    // Leaves out the last report, which has to be exactly 1. Reports of 0.3, 0.8, 1 pass, while
    // 0.3, 0.95, 1 fail.
    for (size_t i = 0; i + 1 < progress.size(); ++i)
        EXPECT_LT(progress[i], 0.9f);
}


TEST_F(AssetMgrTest, LoadSceneAsyncOfASceneThatDoesNotOpenLogsAndCallsNothing)
{
    ParkA();
    std::vector<float> progress;
    bool finished = false;
    AssetMgr::LoadSceneAsync("Assets/Scenes/Missing.scene", Engine::LoadSceneMode::Single, std::nullopt,
        [&](float p) { progress.push_back(p); },
        [&](Engine::AsyncOperation&) { finished = true; });
    // Frames until the opening has failed and no wait it started is left.
    auto failed = [&] {
        // An error that names the scene but contains "没有找到" only says that a lookup found nothing.
        // It does not count, so the wait goes on until the opening itself has failed.
        for (auto const& line : Errors())
            if (line.find("Missing.scene") != std::string::npos && line.find("没有找到") == std::string::npos)
                return true;
        return false;
    };
    // The condition steps a frame on each poll, since the opening needs frames to advance. Waiting
    // for the timers as well makes sure that no late callback can still set finished after the
    // checks below.
    ASSERT_TRUE(RunUntil([&] {
        StepFrame(0.016f);
        return failed() && Tasks::MainThread::PendingTimers() == 0;
    })) << ::testing::PrintToString(Errors());
    EXPECT_FALSE(finished);
    // Passes with no reports at all; what matters is that a failed opening never reports 0.9 or
    // more.
    for (float p : progress)
        EXPECT_LT(p, 0.9f);
    EXPECT_EQ(AssetComponent::PreUnLoadPool().count("bundle_a"), 1u) << "parked bundles stay parked";
}

}
