/*
 * Takes one asset handle from a path to loaded bundles and back again. Init resolves the path into
 * loaders, Load or LoadAsync has those loaders bring in their bundles, and ClearAsset followed by
 * AfterUnLoad undoes this on unload. Both load paths walk the list from AllLoaders and then copy
 * the main loader's bundle into FileAssetBundle. A pooled handle can be given to another asset
 * while a load is suspended, so UniqueId and UnloadFinish tell a resumed load whether the handle
 * is still its own.
 */
#include "content/runtime/load_handler.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_component_state.h"
#include "content/runtime/asset_log_helper.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/handler_id_helper.h"
#include "content/runtime/load_base.h"
#include "content/runtime/load_handler_factory.h"
#include "platform/core/verify.h"


namespace Tolva {

LoadHandler::LoadHandler(bool pooled)
    : isPool(pooled)
{
}

void LoadHandler::Init(std::string assetPath, std::string bundlePackageName, bool haveHandler)
{
    AssetPath = std::move(assetPath);
    // The fresh id makes a LoadAsync left suspended by an earlier use see a mismatch and leave the
    // new state alone.
    UniqueId = HandlerIdHelper::GetUniqueId();
    BundlePackageName = std::move(bundlePackageName);
    LoadState = Tolva::LoadState::NoLoad;
    UnloadFinish = false;
    HaveHandler = haveHandler;
    _assetRequestRunning = false;
    ClearLoaders();
    // Without loaders, Load has nothing to walk and LoadAsync takes its empty branch, so both
    // still end in Finish.
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop)
        return;
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto info = registry.find(BundlePackageName);
    VERIFY(info != registry.end(), "a handle is made only for an initialised package");
    if (info != registry.end())
        Resolve(*info->second, "依赖的资源没有找到对应的类: ");
}

void LoadHandler::Load()
{
    for (auto& loader : AllLoaders())
        loader->LoadAssetBundle(BundlePackageName);
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
    LoadState = Tolva::LoadState::Finish;
}

Tasks::Task<> LoadHandler::LoadAsync()
{
    // Keeps the handle alive across the wait, even if the caller drops it meanwhile.
    auto keep = std::static_pointer_cast<LoadHandler>(shared_from_this());
    uint32_t id = UniqueId;
    LoadState = Tolva::LoadState::Loading;
    auto loaders = AllLoaders();
    // A path that resolved to nothing has nothing to wait for.
    if (loaders.empty()) {
        RefLoadFinishCount = 0;
        LoadState = Tolva::LoadState::Finish;
        FileAssetBundle = nullptr;
        co_return;
    }
    // Set before any loader starts, because each one counts this down as it finishes. Two
    // dependencies give 3, the extra one being the main loader.
    RefLoadFinishCount = int32_t(DependencyCount()) + 1;
    Tasks::TaskCompletionSource<> baseTcs;
    for (auto& loader : loaders)
        Tasks::Adopt(LoadAsyncLoader(loader, baseTcs));
    co_await baseTcs;
    if (UniqueId != id || UnloadFinish)
        co_return;
    // ForceAsyncLoadFinish may have set the bundle and the state during the wait.
    if (LoadState == Tolva::LoadState::Finish)
        co_return;
    LoadState = Tolva::LoadState::Finish;
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
}

void LoadHandler::ForceAsyncLoadFinish()
{
    auto keep = shared_from_this();
    for (auto& loader : AllLoaders())
        loader->ForceLoadFinish(BundlePackageName);
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
    LoadState = Tolva::LoadState::Finish;
}

Velmor::Connection LoadHandler::AddCompleted(CompletedCallback listener)
{
    if (Asset) {
        listener(std::static_pointer_cast<LoadHandler>(shared_from_this()));
        return {};
    }
    return CompleteCallback.Subscribe(std::move(listener));
}

void LoadHandler::RaiseCompleted()
{
    auto self = std::static_pointer_cast<LoadHandler>(shared_from_this());
    CompleteCallback.InvokeOnce(self);
}

void LoadHandler::ClearAsset()
{
    Asset = nullptr;
    FileAssetBundle = nullptr;
    LoadState = Tolva::LoadState::NoLoad;
    _assetRequestRunning = false;
    // Shared callers still waiting for the asset get none once the unload is over, not never.
    for (auto& waiter : AwaitEtTasks)
        _abandoned.push_back(std::move(waiter));
    AwaitEtTasks.clear();
    ReleaseLoaders();
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto info = registry.find(BundlePackageName);
    if (info == registry.end()) {
        AssetLogHelper::LogError("没要找到分包的信息: " + BundlePackageName);
        return;
    }
    if (HaveHandler) {
        auto& shared = info->second->AllAssetLoadHandler;
        auto entry = shared.find(AssetPath);
        // The handle is compared as well as the path, so another handle listed under the same path
        // is not erased.
        if (entry == shared.end() || entry->second.get() != this) {
            AssetLogHelper::LogError("没要找到缓存的LoadHandler: " + AssetPath);
            return;
        }
        shared.erase(entry);
    }
    CompleteCallback.Clear();
    if (isPool)
        LoadHandlerFactory::EnterPool(std::static_pointer_cast<LoadHandler>(shared_from_this()));
}

void LoadHandler::AfterUnLoad()
{
    // A pooled handle may be back in the pool by now, so the loop walks a local list that a later
    // use cannot change.
    auto abandoned = std::move(_abandoned);
    _abandoned.clear();
    for (auto& waiter : abandoned)
        waiter.TrySetResult();
}

}
