/*
 * Follows load handles through their whole life: resolving a path to a main loader and its
 * dependency loaders, loading, telling listeners, giving references back, and returning to the
 * handle pool. A handle takes references on shared loaders, so the tests check both the handle's
 * own state and the counts kept in the package record. Handles are made by the factory, by
 * AssetComponent or, for scenes, directly; ids, pool and package records are shared state, which
 * is why the order of calls within a test matters.
 */
#include "content/runtime/load_handler.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/handler_id_helper.h"
#include "content/runtime/load_base.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_group.h"
#include "content/runtime/load_handler_factory.h"
#include "content/runtime/load_scene_handler.h"
#include "tests/content/support/content_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tolva::AssetComponent;
using Tolva::LoadHandlerFactory;
using Tolva::LoadState;

class LoadHandlerTest : public ContentTest::ContentTestBase {
protected:
    void SetUp() override
    {
        ContentTestBase::SetUp();
        ContentTest::WriteSamplePackage(fixture, "Main");
        Initialize("Main");
        ClearLog();
    }

    static std::shared_ptr<Tolva::BundleRuntimeInfo> Info() { return AssetComponent::GetBundleRuntimeInfo(std::string("Main")); }

    // Keeps the order of the loaders, so the comparisons check the order of dependencies as well
    // as their names.
    static std::vector<std::string> Bundles(std::vector<std::shared_ptr<Tolva::LoadBase>> const& loaders)
    {
        std::vector<std::string> names;
        for (auto const& loader : loaders)
            names.push_back(loader->AssetBundleName);
        return names;
    }
    // A vector of derived pointers does not convert to a vector of base pointers, so the elements
    // are converted one by one. The copies share ownership with the originals.
    template<typename T>
    static std::vector<std::shared_ptr<Tolva::LoadBase>> Base(std::vector<std::shared_ptr<T>> const& loaders)
    {
        return { loaders.begin(), loaders.end() };
    }
};

TEST_F(LoadHandlerTest, ResolvesMainAndDependencyLoadersByKind)
{
    // An empty main means that the path resolves to no loader. The handle is still created then,
    // with empty dependency lists.
    struct Case {
        char const* path;
        std::optional<std::string> main;
        std::vector<std::string> depends, files, groups;
        std::vector<std::string> errors;
    };
    std::vector<Case> cases = {
        { "Assets/A/a.txt", "bundle_a", {}, {}, {}, {} },
        // Found in each map by name; a name found nowhere is reported and skipped.
        { "Assets/B/b.txt", "bundle_b", { "bundle_dep" }, { "bundle_a" }, { "bundle_ui" }, { "依赖的资源没有找到对应的类: nowhere" } },
        // The trailing bar: one empty dependency name.
        { "Assets/C/c.txt", "bundle_c", {}, {}, {}, { "依赖的资源没有找到对应的类: " } },
        // Listed in FileLogs but containing a group key: served by the group, with its dependencies.
        { "Assets/UI/icon.txt", "bundle_ui", { "bundle_dep" }, {}, {}, {} },
        // The first key that occurs wins, even when a longer later key fits better.
        { "Assets/UI/Icons/x.txt", "bundle_ui", { "bundle_dep" }, {}, {}, {} },
        { "Assets/None.txt", std::nullopt, {}, {}, {}, { "没有找到资源: Assets/None.txt" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so that errors holds just the messages of this one resolution.
        ClearLog();
        auto handler = LoadHandlerFactory::CreateLoadHandler(c.path, "Main", false, false);
        EXPECT_EQ(handler->MainLoader() ? std::optional(handler->MainLoader()->AssetBundleName) : std::nullopt, c.main);
        EXPECT_EQ(Bundles(Base(handler->Depends())), c.depends);
        EXPECT_EQ(Bundles(Base(handler->DependFiles())), c.files);
        EXPECT_EQ(Bundles(Base(handler->DependGroups())), c.groups);
        EXPECT_EQ(Errors(), c.errors);
    }
    // Scene handles report a dependency found nowhere with their own message.
    ClearLog();
    // The constructor resolves the dependencies at once, so the error is there before any load is
    // started.
    Tolva::LoadSceneHandler scene(ContentTest::kLevelScene, "Main");
    EXPECT_EQ(Errors(), (std::vector<std::string> { "场景依赖的资源没有找到对应的类: missing_dep" }));
    EXPECT_EQ(Bundles(Base(scene.Depends())), (std::vector<std::string> { "bundle_dep" }));
}

TEST_F(LoadHandlerTest, IdsCountFromOneAndEveryInitTakesANewOne)
{
    // The counter is shared by all handles. Without the reset, handles made earlier in the process
    // would shift the ids expected here.
    Tolva::HandlerIdHelper::Reset();
    auto shared = LoadHandlerFactory::GetLoadHandler("Assets/A/a.txt", "Main", true, true);
    EXPECT_EQ(shared->UniqueId, 1u);
    Tolva::LoadSceneHandler scene(ContentTest::kLevelScene, "Main");
    // Scene handles draw from the same counter as asset handles: 1 for the shared one, 2 here, and
    // 3 when the pooled one is initialised again.
    EXPECT_EQ(scene.UniqueId, 2u);

    // Into the pool and out again: the same object with a new id.
    LoadHandlerFactory::EnterPool(shared);
    auto reused = LoadHandlerFactory::GetLoadHandler("Assets/B/b.txt", "Main", false, true);
    EXPECT_EQ(reused, shared);
    EXPECT_EQ(reused->UniqueId, 3u);
    EXPECT_EQ(reused->AssetPath, "Assets/B/b.txt");
    EXPECT_FALSE(reused->HaveHandler);
    // A handle from the pool must carry nothing over from its last use: the path, the flag and the
    // state all belong to the new request.
    EXPECT_EQ(reused->LoadState, LoadState::NoLoad);

    // Without isPool a new handle is made even when the pool holds one.
    LoadHandlerFactory::EnterPool(reused);
    auto fresh = LoadHandlerFactory::GetLoadHandler("Assets/A/a.txt", "Main", false, false);
    EXPECT_NE(fresh, reused);
    EXPECT_FALSE(fresh->isPool);
    // The handle entered above is still the only one in the pool, so the request without isPool
    // neither took it nor added to it.
    EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u);
}

TEST_F(LoadHandlerTest, UnloadGivesEveryReferenceBackOnce)
{
    std::shared_ptr<Tolva::LoadHandler> own;
    ASSERT_TRUE(AssetComponent::Load(own, "Assets/B/b.txt", Tolva::Pooling::Yes, std::string("Main")));
    auto info = Info();
    auto& a = info->LoadFileDic.at("Assets/A/a.txt");
    auto& dep = info->LoadDependDic.at("dep_shared");
    // The test never loads a.txt itself; this reference comes from b.txt, which depends on it.
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(dep->RefCount(), 1);
    // A handle owned by the caller is recorded under its id, not its path, so several handles for
    // one path can exist side by side.
    EXPECT_EQ(info->UnLoadHandler.count(own->UniqueId), 1u);

    AssetComponent::UnLoad(own);
    EXPECT_TRUE(own->UnloadFinish);
    EXPECT_FALSE(own->Asset);
    EXPECT_EQ(own->LoadState, LoadState::NoLoad);
    EXPECT_EQ(a->RefCount(), 0);
    EXPECT_EQ(dep->RefCount(), 0);
    EXPECT_TRUE(info->UnLoadHandler.empty());
    EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u);
    // The bundles are parked, not released.
    EXPECT_EQ(AssetComponent::PreUnLoadPool().size(), 4u);

    ClearLog();
    // The finished handle only reports the second unload. Otherwise the counts would drop to -1
    // and the same handle would enter the pool twice, to be given out to two users.
    own->UnLoad();
    EXPECT_EQ(Errors(), (std::vector<std::string> { "Assets/B/b.txt已经卸载完了" }));
    EXPECT_EQ(a->RefCount(), 0);
    EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u);

    // Without isPool the handle is dropped, not pooled.
    std::shared_ptr<Tolva::LoadHandler> unpooled;
    (void)AssetComponent::Load(unpooled, "Assets/A/a.txt", std::string("Main"));
    AssetComponent::UnLoad(unpooled);
    EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u);
}

TEST_F(LoadHandlerTest, SharedHandleMissingFromItsMapIsReportedAndNotPooled)
{
    ASSERT_TRUE(AssetComponent::Load("Assets/A/a.txt", std::string("Main")));
    auto info = Info();
    // This copy keeps the handle alive once the map is cleared.
    auto shared = info->AllAssetLoadHandler.at("Assets/A/a.txt");
    info->AllAssetLoadHandler.clear();
    shared->UnLoad();
    EXPECT_EQ(Errors(), (std::vector<std::string> { "没要找到缓存的LoadHandler: Assets/A/a.txt" }));
    // The references go back even though the handle is not found in its map; otherwise bundle_a
    // could never be parked.
    EXPECT_EQ(info->LoadFileDic.at("Assets/A/a.txt")->RefCount(), 0); // references were given back
    EXPECT_EQ(LoadHandlerFactory::PoolCount(), 0u);

    // A handle whose package record is gone.
    std::shared_ptr<Tolva::LoadHandler> own;
    (void)AssetComponent::Load(own, "Assets/A/a.txt", std::string("Main"));
    // The loader is fetched before the record is erased, because its count is checked afterwards
    // and could no longer be looked up by package name.
    auto loader = info->LoadFileDic.at("Assets/A/a.txt");
    AssetComponent::BundleNameToRuntimeInfo().erase("Main");
    ClearLog();
    own->UnLoad();
    EXPECT_EQ(Errors(), (std::vector<std::string> { "没要找到分包的信息: Main" }));
    EXPECT_EQ(loader->RefCount(), 0);
}

TEST_F(LoadHandlerTest, CompletedRunsOnceWithTheHandle)
{
    // Added while the asset is present: at once, not kept.
    std::shared_ptr<Tolva::LoadHandler> handler;
    (void)AssetComponent::Load(handler, "Assets/A/a.txt", std::string("Main"));
    int calls = 0;
    // The right handle adds 1 and a wrong one adds 100, so a total of 1 proves both a single call
    // and the correct argument.
    EXPECT_FALSE(handler->AddCompleted([&](auto const& h) { calls += h == handler ? 1 : 100; }).IsConnected());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handler->CompleteCallback.Empty());

    // Added right after an asynchronous call: once, when the asset arrives; a removed one never.
    std::shared_ptr<Tolva::LoadHandler> later;
    auto load = AssetComponent::LoadAsync(later, "Assets/B/b.txt", std::string("Main"));
    std::vector<std::string> log;
    // The callback reads the asset from the handle, so the handle must have it set before
    // listeners run.
    auto heard = later->AddCompleted([&](auto const& h) { log.push_back(std::string(h->Asset.template As<Engine::TextAsset>()->text())); });
    auto removed = later->AddCompleted([&](auto const&) { log.push_back("removed"); });
    removed.Disconnect();
    EXPECT_TRUE(log.empty());
    auto asset = Await(std::move(load));
    // A single entry shows that the listener ran once and that the disconnected one did not run.
    EXPECT_EQ(log, (std::vector<std::string> { "beta" }));
    EXPECT_EQ(asset, later->Asset);
    EXPECT_TRUE(later->CompleteCallback.Empty());
}

TEST_F(LoadHandlerTest, SynchronousLoadFinishesARunningAsynchronousOne)
{
    auto handler = LoadHandlerFactory::CreateLoadHandler("Assets/B/b.txt", "Main", false, false);
    ClearLog(); // the dependency found nowhere
    auto load = handler->LoadAsync();
    EXPECT_EQ(handler->LoadState, LoadState::Loading);
    // Four loaders are still to finish: bundle_b, bundle_dep, bundle_a and bundle_ui. The
    // dependency found nowhere has no loader and is not counted.
    EXPECT_EQ(handler->RefLoadFinishCount, 4);
    handler->ForceAsyncLoadFinish();
    EXPECT_EQ(handler->LoadState, LoadState::Finish);
    ASSERT_TRUE(handler->FileAssetBundle);
    auto bundle = handler->FileAssetBundle.GetId();
    Await(std::move(load));
    // The asynchronous load ends after the forced finish and must keep the bundle already set, not
    // put another in its place.
    EXPECT_EQ(handler->FileAssetBundle.GetId(), bundle);
    EXPECT_EQ(handler->RefLoadFinishCount, 0);
    // The running load took the references; the forced finish took none.
    EXPECT_EQ(Info()->LoadFileDic.at("Assets/B/b.txt")->RefCount(), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LoadHandlerTest, SceneProgress)
{
    // Loaded synchronously: no probes, so 0 with one message per loader.
    auto scene = AssetComponent::LoadScene(ContentTest::kLevelScene, std::string("Main"));
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->FileAssetBundle);
    ClearLog();
    EXPECT_EQ(scene->GetProgress(), 0.f);
    // Two loaders, two messages: the scene's own bundle and bundle_dep. The missing dependency has
    // no loader and so adds none.
    EXPECT_EQ(Errors(), (std::vector<std::string> { "未打开进度统计无法获取进度", "未打开进度统计无法获取进度" }));
    AssetComponent::UnLoad(scene);
    EXPECT_EQ(scene->GetProgress(), 0.f);
    // The unloaded bundles are only parked. Releasing them makes the asynchronous load below start
    // from nothing; bundles taken back from the pool would already be loaded, and progress could
    // not begin below 1.
    AssetComponent::ForceUnLoadAll();

    // Asynchronously: probes open, the mean rises to 1.
    std::shared_ptr<Tolva::LoadSceneHandler> async;
    auto done = AssetComponent::LoadSceneAsync(async, ContentTest::kLevelScene, std::string("Main"));
    // The handle is handed out before the load completes, which lets a caller read progress while
    // it runs.
    ASSERT_TRUE(async);
    float first = async->GetProgress();
    EXPECT_GE(first, 0.f);
    EXPECT_LT(first, 1.f);
    Await(std::move(done));
    EXPECT_EQ(async->GetProgress(), 1.f);
    EXPECT_TRUE(async->FileAssetBundle);
}

}
