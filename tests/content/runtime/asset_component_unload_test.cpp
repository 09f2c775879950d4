/*
 * Tests how bundles leave memory once their last reference is gone. A released bundle is parked in
 * PreUnLoadPool, is listed in TrueUnLoadPool from the next 5 s boundary on, and is unloaded at the
 * boundary after that. A new reference takes it out of both pools, while ForceUnLoadAll and
 * un-initialising a package release parked bundles without waiting. Simulated time moves through
 * StepFrame, so releases can be placed exactly between boundaries.
 */
#include "content/runtime/asset_component.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_base.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_handler.h"
#include "content/runtime/load_scene_handler.h"
#include "platform/engine/lifecycle/time.h"
#include "tests/content/support/content_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Tolva::AssetComponent;
using Tolva::LoadState;

class UnloadTest : public ContentTest::ContentTestBase {
protected:
    void SetUp() override
    {
        ContentTestBase::SetUp();
        // Set far above the 0.5 s steps used below, so that a cap on the frame delta cannot
        // shorten them and shift the boundaries.
        Engine::Time::SetMaximumDeltaTime(10);
        ContentTest::WriteSamplePackage(fixture, "Main");
        Initialize("Main");
        Tolva::AssetComponentConfig::DefaultBundlePackageName = "Main";
        ClearLog();
    }
    static std::shared_ptr<Tolva::BundleRuntimeInfo> Info(std::string const& package = "Main") { return AssetComponent::BundleNameToRuntimeInfo().at(package); }
    static std::shared_ptr<Tolva::LoadFile> Loader(std::string const& path, std::string const& package = "Main") { return Info(package)->LoadFileDic.at(path); }
    // Advances simulated time by count times dt: Frames(9, 0.5f) is 4.5 s, and one more frame
    // reaches the boundary at 5 s.
    static void Frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            StepFrame(dt);
    }
};

// A bundle released right after a cycle and one released just before the next boundary both leave
// memory at the second boundary after their release: after about 10 s and about 5.5 s.
TEST_F(UnloadTest, ParkedBundlesLeaveAtTheSecondCycleBoundary)
{
    // The loaders are fetched up front and kept, since the package record holds them across
    // unloads and their state shows when the bundle is really gone.
    auto a = Loader("Assets/A/a.txt");
    auto c = Loader("Assets/C/c.txt");
    ASSERT_TRUE(AssetComponent::Load("Assets/A/a.txt"));
    ASSERT_TRUE(AssetComponent::Load("Assets/C/c.txt"));
    AssetComponent::UnLoadByPath("Assets/A/a.txt"); // at t = 0
    // The pools are keyed by bundle name and not by asset path.
    EXPECT_EQ(AssetComponent::PreUnLoadPool().count("bundle_a"), 1u);
    Frames(9, 0.5f); // t = 4.5
    AssetComponent::UnLoadByPath("Assets/C/c.txt");
    Frames(1, 0.5f); // t = 5: first boundary
    EXPECT_EQ(AssetComponent::TrueUnLoadPool().count("bundle_a"), 1u);
    // Parked for just 0.5 s, yet moved on together with bundle_a: the boundary is a common one and
    // does not measure each bundle's own waiting time.
    EXPECT_EQ(AssetComponent::TrueUnLoadPool().count("bundle_c"), 1u);
    EXPECT_EQ(a->GetLoadState(), LoadState::Finish);
    Frames(9, 0.5f); // t = 9.5
    EXPECT_EQ(a->GetLoadState(), LoadState::Finish);
    EXPECT_EQ(c->GetLoadState(), LoadState::Finish);
    Frames(1, 0.5f); // t = 10: second boundary
    EXPECT_EQ(a->GetLoadState(), LoadState::NoLoad);
    EXPECT_EQ(c->GetLoadState(), LoadState::NoLoad);
    EXPECT_FALSE(a->AssetBundle);
    EXPECT_TRUE(AssetComponent::PreUnLoadPool().empty());
    EXPECT_TRUE(AssetComponent::TrueUnLoadPool().empty());
    // Loading again reads the bundle again.
    EXPECT_TRUE(AssetComponent::Load("Assets/A/a.txt"));
    EXPECT_EQ(a->GetLoadState(), LoadState::Finish);
}

TEST_F(UnloadTest, ANewReferenceRescuesAParkedBundle)
{
    struct Case {
        char const* name;
        int framesBeforeRescue; // of 0.5 s
    };
    // Six frames are 3 s, short of a boundary. Twelve are 6 s, past one boundary but not the
    // second, at which the bundle would be unloaded.
    for (auto const& c : { Case { "after 3 s, in the pre-pool", 6 }, Case { "after 6 s, in both pools", 12 } }) {
        SCOPED_TRACE(c.name);
        auto a = Loader("Assets/A/a.txt");
        ASSERT_TRUE(AssetComponent::Load("Assets/A/a.txt"));
        // The id identifies the bundle object, so finding the same id later proves that the bundle
        // stayed in memory and was not read again.
        auto bundle = a->AssetBundle.GetId();
        AssetComponent::UnLoadByPath("Assets/A/a.txt");
        Frames(c.framesBeforeRescue, 0.5f);
        ASSERT_EQ(a->GetLoadState(), LoadState::Finish);
        ASSERT_TRUE(AssetComponent::Load("Assets/A/a.txt"));
        EXPECT_EQ(a->AssetBundle.GetId(), bundle); // not reloaded
        EXPECT_EQ(AssetComponent::PreUnLoadPool().count("bundle_a"), 0u);
        EXPECT_EQ(AssetComponent::TrueUnLoadPool().count("bundle_a"), 0u);
        // Another 15 s covers several boundaries, enough to show that the rescue cancelled the
        // unload and did not merely postpone it.
        Frames(30, 0.5f);
        EXPECT_EQ(a->AssetBundle.GetId(), bundle);
        AssetComponent::UnLoadByPath("Assets/A/a.txt");
        // Drops the bundle at once, so the next case starts with nothing loaded or parked.
        AssetComponent::ForceUnLoadAll();
    }
}

TEST_F(UnloadTest, ForcedReleaseTakesOnlyParkedBundlesOfEveryPackage)
{
    fixture.WriteBundle("Other", "bundle_o1", ContentTest::Texts({ { "Assets/O/1.txt", "one" } }));
    fixture.WriteBundle("Other", "bundle_o2", ContentTest::Texts({ { "Assets/O/2.txt", "two" } }));
    fixture.WriteManifests("Other", "<Assets/O/1.txt|bundle_o1>\n<Assets/O/2.txt|bundle_o2>");
    Initialize("Other");
    ASSERT_TRUE(AssetComponent::Load("Assets/O/1.txt", std::string("Other")));
    ASSERT_TRUE(AssetComponent::Load("Assets/O/2.txt", std::string("Other")));
    AssetComponent::UnLoadByPath("Assets/O/2.txt", std::string("Other"));
    ASSERT_TRUE(AssetComponent::Load("Assets/A/a.txt"));
    // Copied before the package goes away; the copy turns false afterwards because the shader
    // object itself has been destroyed with its bundle.
    auto shader = Info()->Shader;

    // Un-initialising Main releases its bundles and Other's parked one, not Other's referenced one.
    AssetComponent::UnInitialize("Main");
    EXPECT_FALSE(AssetComponent::BundleNameToRuntimeInfo().contains("Main"));
    EXPECT_FALSE(shader);
    EXPECT_EQ(Loader("Assets/O/2.txt", "Other")->GetLoadState(), LoadState::NoLoad);
    EXPECT_EQ(Loader("Assets/O/1.txt", "Other")->GetLoadState(), LoadState::Finish);
    EXPECT_TRUE(AssetComponent::PreUnLoadPool().empty());
    // The one bundle left is bundle_o1, still referenced by the shared load of 1.txt.
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

    ClearLog();
    AssetComponent::UnInitializePackage("Main");
    EXPECT_EQ(Errors(), (std::vector<std::string> { "找不到要取消初始化的分包: Main" }));
    AssetComponent::UnInitializeAll();
    EXPECT_TRUE(AssetComponent::BundleNameToRuntimeInfo().empty());
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

// Loads one shared asset, one own asset and one scene, then checks which of them each unload call
// takes. The scene goes only with the calls for all assets; neither the shared nor the own family
// touches it.
TEST_F(UnloadTest, UnloadFamilies)
{
    using Operation = std::function<void()>;
    struct Case {
        char const* name;
        Operation unload;
        bool sharedLeft, ownLeft, sceneLeft;
    };
    std::vector<Case> cases = {
        { "all assets", [] { AssetComponent::UnLoadAllAssets(); }, false, false, false },
        { "package assets", [] { AssetComponent::UnLoadPackageAssets("Main"); }, false, false, false },
        { "all shared", [] { AssetComponent::UnLoadAllNoHandlerAssets(); }, false, true, true },
        { "package shared", [] { AssetComponent::UnLoadPackageNoHandlerAssets("Main"); }, false, true, true },
        { "all own", [] { AssetComponent::UnLoadAllHaveHandlerAssets(); }, true, false, true },
        { "package own", [] { AssetComponent::UnLoadPackageHaveHandlerAssets("Main"); }, true, false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AssetComponent::Load("Assets/A/a.txt"));
        std::shared_ptr<Tolva::LoadHandler> own;
        ASSERT_TRUE(AssetComponent::Load(own, "Assets/C/c.txt"));
        auto scene = AssetComponent::LoadScene(ContentTest::kLevelScene);
        ASSERT_TRUE(scene);
        ClearLog(); // the scene's missing dependency
        c.unload();
        auto info = Info();
        EXPECT_EQ(info->AllAssetLoadHandler.contains("Assets/A/a.txt"), c.sharedLeft);
        // The test's own pointer keeps the handle readable after the unload, so its UnloadFinish
        // flag can still be examined.
        EXPECT_EQ(!own->UnloadFinish, c.ownLeft);
        EXPECT_EQ(!scene->UnloadFinish, c.sceneLeft);
        EXPECT_EQ(Loader("Assets/A/a.txt")->RefCount(), c.sharedLeft ? 1 : 0);
        EXPECT_EQ(Loader("Assets/C/c.txt")->RefCount(), c.ownLeft ? 1 : 0);
        EXPECT_EQ(info->LoadDependDic.at("dep_shared")->RefCount(), c.sceneLeft ? 1 : 0);
        // Adds the three flags as 0 or 1: for "all own" that is 1 + 0 + 1, so two handles stay
        // registered.
        EXPECT_EQ(info->UnLoadHandler.size(), size_t(c.sharedLeft) + size_t(c.ownLeft) + size_t(c.sceneLeft));
        EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
        // Clears whatever the case left behind, then the bundles parked by it, as leftover
        // references would upset the counts of the next case.
        AssetComponent::UnLoadAllAssets();
        AssetComponent::ForceUnLoadAll();
    }
}

TEST_F(UnloadTest, UnknownPackagesAndPaths)
{
    AssetComponent::UnLoadByPath("Assets/A/a.txt", std::string("Other"));
    AssetComponent::UnLoadByPath("Assets/A/a.txt");
    EXPECT_EQ(Errors(), (std::vector<std::string> { "没有找到这个分包: Other", "卸载没有找到这个资源的Handler: Assets/A/a.txt" }));
    ClearLog();
    // For an unknown package the package-wide calls log at information level, whereas unloading by
    // path logs an error.
    AssetComponent::UnLoadPackageAssets("Other");
    AssetComponent::UnLoadPackageNoHandlerAssets("Other");
    AssetComponent::UnLoadPackageHaveHandlerAssets("Other");
    EXPECT_EQ(Infos(), std::vector<std::string>(3, "没有找到这个初始化的分包: Other"));
    EXPECT_TRUE(Errors().empty());
    // A null handle is accepted; the check is simply that the call returns.
    AssetComponent::UnLoad(nullptr);
}

}
