/*
 * Turns an asset or scene path and an optional package name into a load handle and, for assets,
 * into the asset itself. A shared load keeps one handle per path in the package's
 * AllAssetLoadHandler, and concurrent callers queue on its AwaitEtTasks; an own load makes a
 * handle per call and gives it to the caller. Once the package is found, either kind is entered in
 * UnLoadHandler under its UniqueId, where the unload functions find it. Asset loads first bring in
 * the bundles through the handle, then ask FileAssetBundle for the asset. Asynchronous asset loads
 * note the UniqueId before suspending and compare it afterwards, because the handle can be
 * unloaded meanwhile.
 */
#include "content/runtime/asset_component.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_component_state.h"
#include "content/runtime/asset_log_helper.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_handler.h"
#include "content/runtime/load_handler_factory.h"
#include "content/runtime/load_scene_handler.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/tasks/main_thread.h"

namespace Tolva {

namespace {

bool IsDevelop()
{
    return AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop;
}

// Only an absent name selects the default. With the default "Main", an absent name gives "Main",
// while a present but empty string stays "" and is looked up as such.
std::string PackageOrDefault(PackageName const& bundlePackageName)
{
    return bundlePackageName.value_or(AssetComponentConfig::DefaultBundlePackageName);
}

void LogDevelopLoad(std::string const& assetPath)
{
    AssetLogHelper::LogError("加载资源: " + assetPath + " 失败(资源加载Develop模式只能在编辑器下运行)");
}

// The package record, or none with the "not initialised" message.
std::shared_ptr<BundleRuntimeInfo> FindPackage(std::string const& name)
{
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto it = registry.find(name);
    if (it == registry.end()) {
        AssetLogHelper::LogError(name + "分包没有初始化");
        return nullptr;
    }
    return it->second;
}

// Needs the handle's bundles to be loaded already. A handle without a bundle gives none, which
// callers store as the result like any other.
Engine::Ref<Engine::Asset> LoadAssetNow(LoadHandler const& handler, Engine::AssetType type)
{
    auto* bundle = handler.FileAssetBundle.Get();
    return bundle ? bundle->LoadAsset(handler.AssetPath, type) : nullptr;
}

// True while the handle is still in the life that started a load (not unloaded, not reused).
bool SameLife(LoadHandler const& handler, uint32_t id)
{
    // The id catches a handle that was unloaded and then given out again; the flag catches one
    // that was unloaded and not reused yet.
    return handler.UniqueId == id && !handler.UnloadFinish;
}

// Loads the handle's asset from its bundle asynchronously. For the shared load the result must not
// arrive inside the starting call (no bundle, or a request that is done at once): the first caller
// is not waiting on its signal yet, and the waiters are woken in the order they asked. Such a
// result is handed over from the next drain of the main-thread queue.
Tasks::Task<Engine::Ref<Engine::Asset>> LoadAssetLater(std::shared_ptr<LoadHandler> handler, Engine::AssetType type, bool neverAtOnce)
{
    // Lives in the coroutine frame, so the load counts as running across both waits, until the
    // result is returned.
    InFlight running;
    Engine::Ref<Engine::Asset> asset;
    bool atOnce = true;
    if (auto* bundle = handler->FileAssetBundle.Get()) {
        auto request = bundle->LoadAssetAsync(handler->AssetPath, type);
        // Must be read before the wait: afterwards the request is done in either case, and an
        // immediate result could no longer be told from a late one.
        atOnce = request->isDone();
        co_await request->Completion();
        asset = request->asset();
    }
    // Without a bundle atOnce keeps its initial true, so an empty result is put off in the same
    // way as an immediate one.
    if (atOnce && neverAtOnce) {
        Tasks::TaskCompletionSource<> later;
        Tasks::MainThread::Post([later]() mutable { later.TrySetResult(); });
        co_await later;
    }
    co_return asset;
}

// Finds or creates the one handle of a path. An existing handle is returned whatever its
// LoadState, so callers must switch on that state before using Asset. A new one goes into both
// maps: by path for sharing, by id for unloading.
std::shared_ptr<LoadHandler> SharedHandler(BundleRuntimeInfo& info, std::string const& assetPath)
{
    if (auto it = info.AllAssetLoadHandler.find(assetPath); it != info.AllAssetLoadHandler.end())
        return it->second;
    auto handler = LoadHandlerFactory::GetLoadHandler(assetPath, info.BundlePackageName, true, true);
    info.AllAssetLoadHandler.emplace(assetPath, handler);
    info.UnLoadHandler.emplace(handler->UniqueId, handler);
    return handler;
}

// The shared handle of a shared load; none (with its message) in Develop mode or for a package that
// is not initialised.
std::shared_ptr<LoadHandler> SharedHandlerOf(std::string const& assetPath, PackageName const& bundlePackageName)
{
    std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop()) {
        LogDevelopLoad(assetPath);
        return nullptr;
    }
    auto info = FindPackage(name);
    return info ? SharedHandler(*info, assetPath) : nullptr;
}

}

// No handle reaches the caller, so the asset is released by its path with UnLoadByPath, or
// together with a whole group of handles.
Engine::Ref<Engine::Asset> AssetComponent::Load(std::string const& assetPath, PackageName const& bundlePackageName)
{
    return LoadShared(assetPath, bundlePackageName, Engine::AssetType::Any);
}

// Overwrites the caller's handler with one obtained for this call; loading the same path twice
// gives two handles, each with its own entry to unload.
Engine::Ref<Engine::Asset> AssetComponent::Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, Pooling isPool, PackageName const& bundlePackageName)
{
    return LoadOwn(handler, assetPath, isPool, bundlePackageName, Engine::AssetType::Any);
}

Engine::Ref<Engine::Asset> AssetComponent::Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, PackageName const& bundlePackageName)
{
    return LoadOwn(handler, assetPath, Pooling::No, bundlePackageName, Engine::AssetType::Any);
}

Tasks::Task<Engine::Ref<Engine::Asset>> AssetComponent::LoadAsync(std::string assetPath, PackageName bundlePackageName)
{
    return LoadSharedAsync(std::move(assetPath), std::move(bundlePackageName), Engine::AssetType::Any);
}

Tasks::Task<Engine::Ref<Engine::Asset>> AssetComponent::LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, Pooling isPool, PackageName bundlePackageName)
{
    return LoadOwnAsync(handler, std::move(assetPath), isPool, std::move(bundlePackageName), Engine::AssetType::Any);
}

Tasks::Task<Engine::Ref<Engine::Asset>> AssetComponent::LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, PackageName bundlePackageName)
{
    return LoadOwnAsync(handler, std::move(assetPath), Pooling::No, std::move(bundlePackageName), Engine::AssetType::Any);
}

// Runs only the loading half of LoadOwnAsync on a handle the caller already has. Nothing is
// entered in UnLoadHandler here, and the asset arrives through finishTcs, not through the returned
// task.
Tasks::Task<> AssetComponent::LoadAsyncTcs(std::shared_ptr<LoadHandler> handlerRef, std::string assetPath, Tasks::TaskCompletionSource<Engine::Ref<Engine::Asset>> finishTcs)
{
    return LoadOwnAsyncRest(std::move(handlerRef), std::move(assetPath), std::move(finishTcs), Engine::AssetType::Any);
}

// Works on the shared handle according to how far earlier callers have brought it: it starts the
// load, forces a running one to its end, or takes the finished result.
Engine::Ref<Engine::Asset> AssetComponent::LoadShared(std::string const& assetPath, PackageName const& bundlePackageName, Engine::AssetType type)
{
    auto handler = SharedHandlerOf(assetPath, bundlePackageName);
    if (!handler)
        return nullptr;
    switch (handler->LoadState) {
    case LoadState::NoLoad:
        handler->Load();
        handler->Asset = LoadAssetNow(*handler, type);
        return handler->Asset;
    case LoadState::Loading:
        // An earlier asynchronous call is still bringing in the bundles. They must be complete
        // before LoadAssetNow can ask FileAssetBundle for the asset.
        handler->ForceAsyncLoadFinish();
        handler->Asset = LoadAssetNow(*handler, type);
        return handler->Asset;
    case LoadState::Finish:
        // Bundles in memory but the asynchronous asset request still running: the bundle hands out
        // the same asset object now.
        if (!handler->Asset && handler->IsAssetRequestRunning())
            handler->Asset = LoadAssetNow(*handler, type);
        // A finished load that found no asset is not tried again: Asset is empty, no request is
        // running, and each further call returns none while the handle stays in this state.
        return handler->Asset;
    }
    return handler->Asset;
}

Engine::Ref<Engine::Asset> AssetComponent::LoadOwn(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, Pooling isPool, PackageName const& bundlePackageName, Engine::AssetType type)
{
    std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop()) {
        // Develop mode still gives the caller a handle and raises its completion, but the handle
        // is not entered in UnLoadHandler because no bundle was loaded for it.
        handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool == Pooling::Yes);
        LogDevelopLoad(assetPath);
        handler->RaiseCompleted();
        return nullptr;
    }
    auto info = FindPackage(name);
    if (!info) {
        // Clears the caller's variable so that a handle from an earlier load is not taken for the
        // result of this one.
        handler = nullptr;
        return nullptr;
    }
    handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool == Pooling::Yes);
    info->UnLoadHandler.emplace(handler->UniqueId, handler);
    handler->Load();
    handler->Asset = LoadAssetNow(*handler, type);
    // handler is the caller's own variable, and a Completed listener may reassign or clear it. The
    // local copy keeps the handle alive through the listeners and for reading Asset afterwards.
    auto keep = handler;
    keep->RaiseCompleted();
    return keep->Asset;
}

// The first caller of a path drives the load; callers arriving before it ends only queue a signal
// and read Asset once woken. A caller whose handle was unloaded during the wait gets none, even if
// the handle already serves another load.
Tasks::Task<Engine::Ref<Engine::Asset>> AssetComponent::LoadSharedAsync(std::string assetPath, PackageName bundlePackageName, Engine::AssetType type)
{
    auto handler = SharedHandlerOf(assetPath, bundlePackageName);
    if (!handler)
        co_return nullptr;
    uint32_t id = handler->UniqueId;
    switch (handler->LoadState) {
    case LoadState::Finish:
        // Finish speaks of the bundles only. With the bundles in memory and the asset request
        // still running, Asset is not set yet, so such a caller falls through and waits with the
        // others.
        if (!handler->IsAssetRequestRunning())
            co_return handler->Asset;
        [[fallthrough]];
    case LoadState::Loading: {
        Tasks::TaskCompletionSource<> signal;
        handler->AwaitEtTasks.push_back(signal);
        co_await signal;
        co_return SameLife(*handler, id) ? handler->Asset : nullptr;
    }
    case LoadState::NoLoad:
        break;
    }
    Tasks::TaskCompletionSource<> signal;
    // Queued before the load starts, so the first caller stands ahead of those who join while the
    // bundles are loading, and is woken before them.
    handler->AwaitEtTasks.push_back(signal);
    co_await handler->LoadAsync();
    // If the handle was unloaded while its bundles were loading, no asset request is started; the
    // wait below then ends through the unload, which wakes the waiters.
    if (SameLife(*handler, id)) {
        // Set before the request starts: from here on Asset can be empty although the bundles are
        // finished, and the flag makes later callers join the queue instead of returning that
        // empty asset.
        handler->_assetRequestRunning = true;
        // The handle, id and type are passed as parameters, not captured: a coroutine copies its
        // parameters into its frame, while captures would die with the temporary lambda at the end
        // of this statement, before the load is over.
        Tasks::Adopt([](std::shared_ptr<LoadHandler> owner, uint32_t ownerId, Engine::AssetType assetType) -> Tasks::Task<> {
            auto asset = co_await LoadAssetLater(owner, assetType, true);
            // Unloaded meanwhile: its waiters were woken with none by the unload.
            if (!SameLife(*owner, ownerId))
                co_return;
            // The flag and the asset are settled before anyone is woken, so code resumed by a
            // signal already sees the finished result.
            owner->_assetRequestRunning = false;
            owner->Asset = asset;
            // Waking a waiter can run code that changes this queue, so each entry is copied and
            // the size is read again on every pass. If the first of three waiters causes the queue
            // to be emptied, i becomes 1, the size is 0 and the loop ends.
            for (size_t i = 0; i < owner->AwaitEtTasks.size(); ++i) {
                auto waiter = owner->AwaitEtTasks[i];
                waiter.TrySetResult();
            }
            owner->AwaitEtTasks.clear();
        }(handler, id, type));
    }
    co_await signal;
    co_return SameLife(*handler, id) ? handler->Asset : nullptr;
}

// A plain function, not a coroutine, so that the caller's handler is filled before the call
// returns and the reference is never kept across a wait. The remaining work holds its own shared
// pointer.
Tasks::Task<Engine::Ref<Engine::Asset>> AssetComponent::LoadOwnAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, Pooling isPool, PackageName bundlePackageName, Engine::AssetType type)
{
    Tasks::TaskCompletionSource<Engine::Ref<Engine::Asset>> finishTcs;
    std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop()) {
        handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool == Pooling::Yes);
        LogDevelopLoad(assetPath);
        // Asset is read and the result set before the listeners run, since a listener may replace
        // the caller's handler.
        finishTcs.SetResult(handler->Asset);
        handler->RaiseCompleted();
        return finishTcs.GetTask();
    }
    auto info = FindPackage(name);
    if (!info) {
        handler = nullptr;
        finishTcs.SetResult(nullptr);
        return finishTcs.GetTask();
    }
    handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool == Pooling::Yes);
    info->UnLoadHandler.emplace(handler->UniqueId, handler);
    auto result = finishTcs.GetTask();
    Tasks::Adopt(LoadOwnAsyncRest(handler, std::move(assetPath), finishTcs, type));
    return result;
}

// Loads the bundles, then the asset, and checks after each wait that the handle is still in the
// same life. Both early exits answer finishTcs with none, so the caller is not left waiting, and
// raise no completion.
Tasks::Task<> AssetComponent::LoadOwnAsyncRest(std::shared_ptr<LoadHandler> handler, std::string assetPath, Tasks::TaskCompletionSource<Engine::Ref<Engine::Asset>> finishTcs, Engine::AssetType type)
{
    (void)assetPath; // the handle carries the path
    uint32_t id = handler->UniqueId;
    co_await handler->LoadAsync();
    if (!SameLife(*handler, id)) {
        finishTcs.TrySetResult(nullptr);
        co_return;
    }
    handler->_assetRequestRunning = true;
    // Never inside the call: the caller adds its Completed listeners once it has the handle.
    auto asset = co_await LoadAssetLater(handler, type, true);
    if (!SameLife(*handler, id)) {
        finishTcs.TrySetResult(nullptr);
        co_return;
    }
    handler->_assetRequestRunning = false;
    handler->Asset = asset;
    // Listeners run before the awaiting caller gets its result. That result comes from the local
    // asset, so a listener that unloads the handle does not change it.
    handler->RaiseCompleted();
    finishTcs.TrySetResult(asset);
}

// Loads only the bundles a scene needs; opening the scene is a separate step for the caller.
// Develop mode returns an unregistered handle with nothing loaded, an uninitialised package
// returns none.
std::shared_ptr<LoadSceneHandler> AssetComponent::LoadScene(std::string const& scenePath, PackageName const& bundlePackageName)
{
    std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop())
        return std::make_shared<LoadSceneHandler>(scenePath, name);
    auto info = FindPackage(name);
    if (!info)
        return nullptr;
    auto handler = std::make_shared<LoadSceneHandler>(scenePath, name);
    info->UnLoadHandler.emplace(handler->UniqueId, handler);
    handler->LoadSceneBundle();
    return handler;
}

// Hands over the handle only when the scene's bundles have signalled their end. Callers that need
// the handle during the load use the overload with the reference parameter.
Tasks::Task<std::shared_ptr<LoadSceneHandler>> AssetComponent::LoadSceneAsync(std::string scenePath, PackageName bundlePackageName)
{
    std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop())
        co_return std::make_shared<LoadSceneHandler>(scenePath, name);
    auto info = FindPackage(name);
    if (!info)
        co_return nullptr;
    auto handler = std::make_shared<LoadSceneHandler>(scenePath, name);
    info->UnLoadHandler.emplace(handler->UniqueId, handler);
    Tasks::TaskCompletionSource<> finished;
    Tasks::Adopt(handler->LoadSceneBundleAsync(finished));
    co_await finished;
    co_return handler;
}

// Fills loadSceneHandler before returning, so the caller can use the handle while its bundles are
// still loading. For an uninitialised package the handle is null and the task already completed,
// so a caller must check the handle, not the task.
Tasks::Task<> AssetComponent::LoadSceneAsync(std::shared_ptr<LoadSceneHandler>& loadSceneHandler, std::string scenePath, PackageName bundlePackageName)
{
    Tasks::TaskCompletionSource<> finishTask;
    std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop()) {
        loadSceneHandler = std::make_shared<LoadSceneHandler>(scenePath, name);
        finishTask.SetResult();
        return finishTask.GetTask();
    }
    auto info = FindPackage(name);
    if (!info) {
        loadSceneHandler = nullptr;
        return Tasks::Task<>::Completed();
    }
    loadSceneHandler = std::make_shared<LoadSceneHandler>(scenePath, name);
    info->UnLoadHandler.emplace(loadSceneHandler->UniqueId, loadSceneHandler);
    auto result = finishTask.GetTask();
    Tasks::Adopt(loadSceneHandler->LoadSceneBundleAsync(finishTask));
    return result;
}

}
