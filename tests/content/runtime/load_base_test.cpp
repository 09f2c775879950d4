#include "content/runtime/load_base.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_handler.h"
#include "tests/content/support/content_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tolva::AssetComponent;
using Tolva::LoadState;
using Tasks::TaskCompletionSource;

constexpr char const* kSyncOverAsync = "同步加载了正在异步加载的资源, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: Assets/A/a.txt\nAssetBundle包名: bundle_a";
constexpr char const* kForced = "触发强制加载, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: Assets/A/a.txt\nAssetBundle包名: bundle_a";

class LoadBaseTest : public ContentTest::ContentTestBase {
protected:
    void SetUp() override
    {
        ContentTestBase::SetUp();
        fixture.WriteBundle("Main", "bundle_a", ContentTest::Texts({ { "Assets/A/a.txt", "alpha" } }));
        fixture.WriteFile("Main", "bundle_bad", "this is not a bundle");
        fixture.WriteManifests("Main",
            "<Assets/A/a.txt|bundle_a>\n<Assets/Missing/m.txt|bundle_missing>\n<Assets/Bad/b.txt|bundle_bad>");
        Initialize("Main");
        ClearLog();
    }

    std::shared_ptr<Tolva::LoadFile> Loader(std::string const& path) const
    {
        return AssetComponent::GetBundleRuntimeInfo(std::string("Main"))->LoadFileDic.at(path);
    }

    static bool Parked(std::shared_ptr<Tolva::LoadFile> const& loader)
    {
        auto it = AssetComponent::PreUnLoadPool().find(loader->AssetBundleName);
        return it != AssetComponent::PreUnLoadPool().end() && it->second == loader;
    }
};

TEST_F(LoadBaseTest, SynchronousLoadsShareOneBundle)
{
    auto loader = Loader("Assets/A/a.txt");
    loader->LoadAssetBundle("Main");
    auto bundle = loader->AssetBundle.GetId();
    loader->LoadAssetBundle("Main");
    EXPECT_EQ(loader->RefCount(), 2);
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
    EXPECT_EQ(loader->AssetBundle.GetId(), bundle);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LoadBaseTest, ConcurrentAsynchronousLoadsShareOneReadAndWakeInOrder)
{
    auto loader = Loader("Assets/A/a.txt");
    std::vector<std::string> woken;
    TaskCompletionSource<> first, second;
    first.OnCompleted([&] { woken.push_back("first, state " + std::to_string(int(loader->GetLoadState()))); });
    second.OnCompleted([&] { woken.push_back("second"); });
    Tasks::Adopt(loader->LoadAssetBundleAsync(first, "Main"));
    Tasks::Adopt(loader->LoadAssetBundleAsync(second, "Main"));
    EXPECT_EQ(loader->GetLoadState(), LoadState::Loading);
    EXPECT_EQ(loader->WaitingCount(), 2u);
    ASSERT_TRUE(RunUntil([&] { return second.IsCompleted(); }));
    // Waiters run while the state is still Loading, the bundle already set.
    EXPECT_EQ(woken, (std::vector<std::string> { "first, state 1", "second" }));
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
    EXPECT_EQ(loader->RefCount(), 2);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

    // Loaded: a further request completes at once.
    TaskCompletionSource<> third;
    Tasks::Adopt(loader->LoadAssetBundleAsync(third, "Main"));
    EXPECT_TRUE(third.IsCompleted());
    EXPECT_EQ(loader->RefCount(), 3);
}

TEST_F(LoadBaseTest, SynchronousLoadOvertakesARunningRead)
{
    auto loader = Loader("Assets/A/a.txt");
    TaskCompletionSource<> waiting;
    Tasks::Adopt(loader->LoadAssetBundleAsync(waiting, "Main"));
    loader->LoadAssetBundle("Main");
    EXPECT_EQ(Errors(), (std::vector<std::string> { kSyncOverAsync }));
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
    EXPECT_TRUE(waiting.IsCompleted()); // woken inside the synchronous call
    EXPECT_EQ(loader->RefCount(), 2);
    auto bundle = loader->AssetBundle.GetId();
    ASSERT_TRUE(loader->AssetBundle);

    // The late bytes of the asynchronous read are ignored.
    ASSERT_TRUE(RunUntil([] { return AssetComponent::OperationsInFlight() == 0; }));
    EXPECT_EQ(loader->AssetBundle.GetId(), bundle);
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(LoadBaseTest, SynchronousLoadDuringCreationTakesThePendingBundle)
{
    auto loader = Loader("Assets/A/a.txt");
    TaskCompletionSource<> waiting;
    Tasks::Adopt(loader->LoadAssetBundleAsync(waiting, "Main"));
    ASSERT_TRUE(RunUntil([&] { return loader->IsCreatingBundle(); }));
    loader->LoadAssetBundle("Main");
    EXPECT_EQ(Errors(), (std::vector<std::string> { kSyncOverAsync }));
    EXPECT_TRUE(loader->AssetBundle);
    // The creation's own completion wakes the waiters and finishes the load.
    EXPECT_EQ(loader->GetLoadState(), LoadState::Loading);
    EXPECT_FALSE(waiting.IsCompleted());
    ASSERT_TRUE(RunUntil([&] { return waiting.IsCompleted(); }));
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
    EXPECT_EQ(loader->RefCount(), 2);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(LoadBaseTest, ForcedFinishTakesNoReference)
{
    // While the file read runs: read again now, wake the waiters, finish.
    auto loader = Loader("Assets/A/a.txt");
    TaskCompletionSource<> waiting;
    Tasks::Adopt(loader->LoadAssetBundleAsync(waiting, "Main"));
    loader->ForceLoadFinish("Main");
    EXPECT_TRUE(waiting.IsCompleted());
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
    EXPECT_EQ(loader->RefCount(), 1);
    EXPECT_TRUE(Errors().empty());
    ASSERT_TRUE(RunUntil([] { return AssetComponent::OperationsInFlight() == 0; }));

    // While the bundle is being created: the message, the pending bundle, and Loading until the
    // creation completes.
    loader->SubRefCount();
    AssetComponent::ForceUnLoadAll();
    ASSERT_EQ(loader->GetLoadState(), LoadState::NoLoad);
    TaskCompletionSource<> again;
    Tasks::Adopt(loader->LoadAssetBundleAsync(again, "Main"));
    ASSERT_TRUE(RunUntil([&] { return loader->IsCreatingBundle(); }));
    loader->ForceLoadFinish("Main");
    EXPECT_EQ(Errors(), (std::vector<std::string> { kForced }));
    EXPECT_TRUE(loader->AssetBundle);
    EXPECT_EQ(loader->GetLoadState(), LoadState::Loading);
    ASSERT_TRUE(RunUntil([&] { return again.IsCompleted(); }));
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);

    // Never started and unwanted: loaded, then parked at once.
    auto idle = Loader("Assets/A/a.txt");
    loader->SubRefCount();
    AssetComponent::ForceUnLoadAll();
    idle->ForceLoadFinish("Main");
    EXPECT_EQ(idle->GetLoadState(), LoadState::Finish);
    EXPECT_TRUE(Parked(idle));
}

TEST_F(LoadBaseTest, ReleaseCountsDownInEveryState)
{
    auto loader = Loader("Assets/A/a.txt");
    // Never loaded: reported, still counted.
    loader->SubRefCount();
    EXPECT_EQ(Errors(), (std::vector<std::string> { "资源未被加载，引用不可能减少\nAssets/A/a.txt" }));
    EXPECT_EQ(loader->RefCount(), -1);
    loader->AddRefCount();
    ClearLog();

    // Released while loading: parked once the load completes unwanted.
    TaskCompletionSource<> waiting;
    Tasks::Adopt(loader->LoadAssetBundleAsync(waiting, "Main"));
    loader->SubRefCount();
    EXPECT_EQ(Infos(), (std::vector<std::string> { "资源加载中，等加载完成后再进入卸载逻辑\nAssets/A/a.txt" }));
    EXPECT_FALSE(Parked(loader));
    ASSERT_TRUE(RunUntil([&] { return waiting.IsCompleted(); }));
    EXPECT_EQ(loader->RefCount(), 0);
    EXPECT_TRUE(Parked(loader));

    // Wanted again before the pools release it: out of both pools, not reloaded.
    auto bundle = loader->AssetBundle.GetId();
    AssetComponent::AutoAddToTrueUnLoadPool();
    EXPECT_EQ(AssetComponent::TrueUnLoadPool().count("bundle_a"), 1u);
    loader->LoadAssetBundle("Main");
    EXPECT_FALSE(Parked(loader));
    EXPECT_EQ(AssetComponent::TrueUnLoadPool().count("bundle_a"), 0u);
    EXPECT_EQ(loader->AssetBundle.GetId(), bundle);

    // Last release of a loaded bundle parks it; two cycles release it.
    loader->SubRefCount();
    EXPECT_TRUE(Parked(loader));
    AssetComponent::AutoAddToTrueUnLoadPool();
    EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
    AssetComponent::AutoAddToTrueUnLoadPool();
    EXPECT_EQ(loader->GetLoadState(), LoadState::NoLoad);
    EXPECT_FALSE(loader->AssetBundle);
    EXPECT_TRUE(AssetComponent::PreUnLoadPool().empty());
    EXPECT_TRUE(AssetComponent::TrueUnLoadPool().empty());
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(LoadBaseTest, ProgressCoversReadThenCreation)
{
    auto loader = Loader("Assets/A/a.txt");
    EXPECT_EQ(loader->GetProgress(), 0.f);
    EXPECT_EQ(Errors(), (std::vector<std::string> { "未打开进度统计无法获取进度" }));
    ClearLog();

    loader->OpenProgress();
    EXPECT_EQ(loader->GetProgress(), 0.f);
    TaskCompletionSource<> waiting;
    Tasks::Adopt(loader->LoadAssetBundleAsync(waiting, "Main"));
    float reading = loader->GetProgress();
    EXPECT_GE(reading, 0.f);
    EXPECT_LE(reading, 0.5f);
    ASSERT_TRUE(RunUntil([&] { return loader->IsCreatingBundle() || waiting.IsCompleted(); }));
    if (loader->IsCreatingBundle()) {
        float creating = loader->GetProgress();
        EXPECT_GE(creating, 0.5f);
        EXPECT_LE(creating, 1.f);
    }
    ASSERT_TRUE(RunUntil([&] { return waiting.IsCompleted() && loader->GetLoadState() == LoadState::Finish; }));
    EXPECT_EQ(loader->GetProgress(), 1.f);
    EXPECT_TRUE(Errors().empty());
}

// A bundle that cannot be read or decoded: the waiters are completed, the bundle stays none, one
// error names it; nothing waits forever.
TEST_F(LoadBaseTest, UnreadableBundlesCompleteWithoutABundle)
{
    struct Case {
        char const* path;
        char const* bundle;
    };
    for (auto const& c : { Case { "Assets/Missing/m.txt", "bundle_missing" }, Case { "Assets/Bad/b.txt", "bundle_bad" } }) {
        SCOPED_TRACE(c.bundle);
        auto loader = Loader(c.path);
        TaskCompletionSource<> waiting;
        Tasks::Adopt(loader->LoadAssetBundleAsync(waiting, "Main"));
        ASSERT_TRUE(RunUntil([&] { return waiting.IsCompleted(); }));
        EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
        EXPECT_FALSE(loader->AssetBundle);
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.bundle), std::string::npos) << errors[0];
        ClearLog();

        // The synchronous path gives the same after the attempt was released.
        loader->SubRefCount();
        AssetComponent::ForceUnLoadAll();
        loader->LoadAssetBundle("Main");
        EXPECT_EQ(loader->GetLoadState(), LoadState::Finish);
        EXPECT_FALSE(loader->AssetBundle);
        errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.bundle), std::string::npos) << errors[0];
        loader->SubRefCount();
        AssetComponent::ForceUnLoadAll();
        ClearLog();
    }
}

TEST_F(LoadBaseTest, PoolsHoldEachBundleNameOnce)
{
    // A second package with a bundle file of the same name.
    fixture.WriteBundle("Other", "bundle_a", ContentTest::Texts({ { "Assets/O/o.txt", "other" } }));
    fixture.WriteManifests("Other", "<Assets/O/o.txt|bundle_a>");
    Initialize("Other");
    auto mine = Loader("Assets/A/a.txt");
    auto other = AssetComponent::GetBundleRuntimeInfo(std::string("Other"))->LoadFileDic.at("Assets/O/o.txt");
    mine->LoadAssetBundle("Main");
    other->LoadAssetBundle("Other");
    mine->SubRefCount();
    other->SubRefCount();
    // The engine holds one bundle of a name, so the other's load already failed (an error naming
    // it); the first keeps the name in the pools, and the other, with nothing to release, is not
    // parked at all: at no reference it is simply not loaded, and its package has a fresh record.
    EXPECT_FALSE(other->AssetBundle);
    EXPECT_EQ(AssetComponent::PreUnLoadPool().at("bundle_a"), mine);
    ASSERT_EQ(Errors().size(), 1u) << testing::PrintToString(Errors());
    EXPECT_NE(Errors()[0].find("bundle_a"), std::string::npos) << Errors()[0];
    EXPECT_EQ(other->GetLoadState(), LoadState::NoLoad);
    EXPECT_NE(AssetComponent::GetBundleRuntimeInfo(std::string("Other"))->LoadFileDic.at("Assets/O/o.txt"), other);
    // Taking the other back must not evict the parked one.
    other->AddRefCount();
    EXPECT_EQ(AssetComponent::PreUnLoadPool().at("bundle_a"), mine);
    AssetComponent::ForceUnLoadAll();
    EXPECT_EQ(mine->GetLoadState(), LoadState::NoLoad);
}


// A bundle that could not be created leaves no record behind that answers "loaded, no bundle": once
// the file is good, the next load reads it, without waiting for the failed loader to cycle out.
TEST_F(LoadBaseTest, TheNextLoadAfterAFailedOneReadsTheFileAgain)
{
    struct Case {
        char const* name;
        Engine::Ref<Engine::Asset> (*load)(std::shared_ptr<Tolva::LoadHandler>& handle);
    };
    Case const cases[] = {
        { "synchronous", [](std::shared_ptr<Tolva::LoadHandler>& handle) { return AssetComponent::Load(handle, "Assets/Bad/b.txt", std::string("Main")); } },
        { "asynchronous", [](std::shared_ptr<Tolva::LoadHandler>& handle) {
             return Await(AssetComponent::LoadAsync(handle, "Assets/Bad/b.txt", std::string("Main")));
         } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.WriteFile("Main", "bundle_bad", "this is not a bundle");
        std::shared_ptr<Tolva::LoadHandler> failed;
        EXPECT_FALSE(c.load(failed));
        ASSERT_TRUE(failed);
        EXPECT_EQ(Errors().size(), 1u) << testing::PrintToString(Errors());
        auto failedLoader = failed->MainLoader();

        fixture.WriteBundle("Main", "bundle_bad", ContentTest::Texts({ { "Assets/Bad/b.txt", "mended" } }));
        std::shared_ptr<Tolva::LoadHandler> next;
        auto asset = c.load(next);
        ASSERT_TRUE(asset) << testing::PrintToString(Errors());
        EXPECT_EQ(asset.As<Engine::TextAsset>()->text(), "mended");
        EXPECT_NE(next->MainLoader(), failedLoader);
        EXPECT_EQ(Loader("Assets/Bad/b.txt"), next->MainLoader());

        // The failed handle unloads quietly.
        ClearLog();
        AssetComponent::UnLoad(failed);
        AssetComponent::UnLoad(next);
        AssetComponent::ForceUnLoadAll();
        EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
    }
}


// A package initialised again while a read of its first life is in flight: the old read still ends
// in a bundle of the same name, so a load of the new package fails until the cycle releases that
// one; the load after that gets the asset, even while the failed handle is still held.
TEST_F(LoadBaseTest, ReinitialisingDuringARunningReadLeavesTheAssetsLoadable)
{
    std::shared_ptr<Tolva::LoadHandler> old;
    auto running = AssetComponent::LoadAsync(old, "Assets/A/a.txt", std::string("Main"));
    ASSERT_FALSE(running.IsCompleted());
    AssetComponent::UnInitialize("Main");
    Initialize("Main");
    Await(std::move(running));
    ClearLog();
    std::shared_ptr<Tolva::LoadHandler> first;
    EXPECT_FALSE(Await(AssetComponent::LoadAsync(first, "Assets/A/a.txt", std::string("Main"))));
    EXPECT_EQ(Errors().size(), 1u) << testing::PrintToString(Errors());
    AssetComponent::ForceUnLoadAll();
    ClearLog();
    std::shared_ptr<Tolva::LoadHandler> now;
    auto asset = Await(AssetComponent::LoadAsync(now, "Assets/A/a.txt", std::string("Main")));
    ASSERT_TRUE(asset) << testing::PrintToString(Errors());
    EXPECT_EQ(asset.As<Engine::TextAsset>()->text(), "alpha");
    AssetComponent::UnLoad(first);
    AssetComponent::UnLoad(now);
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
}

}
