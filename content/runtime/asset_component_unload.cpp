/*
 * Unloads handles by path, by handle, by package or by kind, parks bundle loaders until they are
 * released, and drives the per-frame work of the content runtime. A loader put into preUnLoadPool
 * is copied to trueUnLoadPool at one timer round and unloaded at the next, unless SubPreUnLoadPool
 * takes it out first or ForceUnLoadAll releases it at once. Update advances the timed waits, then
 * the round timer, then the download listeners. The pools, the timer and the package registry all
 * live in ContentState.
 */
#include "content/runtime/asset_component.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_component_state.h"
#include "content/runtime/asset_log_helper.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_base.h"
#include "content/runtime/load_handler.h"
#include "content/runtime/timer_await.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/lifecycle/time.h"

#include <vector>

namespace Tolva {

namespace {

// True tells the caller to stop: Develop loads put nothing into a package, so there is nothing to
// release.
bool RefuseInDevelop()
{
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Develop)
        return false;
    AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
    return true;
}

// Every package record, taken before the walk (unloading changes the maps it walks).
std::vector<std::shared_ptr<BundleRuntimeInfo>> Packages()
{
    std::vector<std::shared_ptr<BundleRuntimeInfo>> packages;
    for (auto& [name, info] : ContentState().bundleNameToRuntimeInfo)
        packages.push_back(info);
    return packages;
}

// A missing package is only an information message here, whereas UnLoadByPath and
// UnInitializePackage report it as an error.
std::shared_ptr<BundleRuntimeInfo> InitialisedPackage(std::string const& name)
{
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto it = registry.find(name);
    if (it == registry.end()) {
        AssetLogHelper::Log("没有找到这个初始化的分包: " + name);
        return nullptr;
    }
    return it->second;
}

enum class Scope {
    Every,  // every handle of UnLoadHandler
    Shared, // the shared handles of AllAssetLoadHandler
    Own,    // the caller-held asset handles
};

// Collects the handles first and unloads them afterwards, because UnLoad may change the very maps
// being walked. The collected pointers also keep each handle alive until its turn.
void UnLoadScope(BundleRuntimeInfo& info, Scope scope)
{
    std::vector<std::shared_ptr<LoadHandlerBase>> handlers;
    if (scope == Scope::Shared) {
        for (auto& [path, handler] : info.AllAssetLoadHandler)
            handlers.push_back(handler);
    } else {
        for (auto& [id, handler] : info.UnLoadHandler) {
            // Despite its name, a handle whose HaveHandler is true is left out of Own; only those
            // with false are taken.
            if (scope == Scope::Every || !handler->HaveHandler)
                handlers.push_back(handler);
        }
    }
    for (auto& handler : handlers)
        handler->UnLoad();
    // Dropping the path entries makes the next shared load of a path start with a new handle. Own
    // leaves the map alone, since the shared handles were not unloaded.
    if (scope != Scope::Own)
        info.AllAssetLoadHandler.clear();
}

void UnLoadEverywhere(Scope scope)
{
    if (RefuseInDevelop())
        return;
    for (auto& info : Packages())
        UnLoadScope(*info, scope);
}

void UnLoadPackage(std::string const& name, Scope scope)
{
    if (RefuseInDevelop())
        return;
    if (auto info = InitialisedPackage(name))
        UnLoadScope(*info, scope);
}

bool RefuseUnInitializeInDevelop()
{
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Develop)
        return false;
    AssetLogHelper::Log("AssetLoadMode = Develop 无法取消初始化分包");
    return true;
}

}

// Searches the shared handles only. An asset loaded into a caller's own handle is not found by its
// path and must be released through that handle or by group.
void AssetComponent::UnLoadByPath(std::string const& assetPath, PackageName const& bundlePackageName)
{
    if (RefuseInDevelop())
        return;
    std::string name = bundlePackageName.value_or(AssetComponentConfig::DefaultBundlePackageName);
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto info = registry.find(name);
    if (info == registry.end()) {
        AssetLogHelper::LogError("没有找到这个分包: " + name);
        return;
    }
    auto& shared = info->second->AllAssetLoadHandler;
    auto handler = shared.find(assetPath);
    if (handler == shared.end()) {
        AssetLogHelper::LogError("卸载没有找到这个资源的Handler: " + assetPath);
        return;
    }
    // The copy keeps the handle alive while it unloads, even if its map entry is removed during
    // the call.
    auto keep = handler->second;
    keep->UnLoad();
}

void AssetComponent::UnLoad(std::shared_ptr<LoadHandlerBase> const& loadHandler)
{
    if (RefuseInDevelop() || !loadHandler)
        return;
    loadHandler->UnLoad();
}

void AssetComponent::UnLoadAllAssets()
{
    UnLoadEverywhere(Scope::Every);
}

void AssetComponent::UnLoadPackageAssets(std::string const& bundlePackageNames)
{
    UnLoadPackage(bundlePackageNames, Scope::Every);
}

// NoHandler means loads whose caller received no handle, that is, the shared ones.
void AssetComponent::UnLoadAllNoHandlerAssets()
{
    UnLoadEverywhere(Scope::Shared);
}

void AssetComponent::UnLoadPackageNoHandlerAssets(std::string const& bundlePackageNames)
{
    UnLoadPackage(bundlePackageNames, Scope::Shared);
}

// Here the caller holds the handle: the group is Own, not the handles whose HaveHandler is true.
void AssetComponent::UnLoadAllHaveHandlerAssets()
{
    UnLoadEverywhere(Scope::Own);
}

void AssetComponent::UnLoadPackageHaveHandlerAssets(std::string const& bundlePackageNames)
{
    UnLoadPackage(bundlePackageNames, Scope::Own);
}

void AssetComponent::UnInitialize(std::string const& bundlePackageName)
{
    if (RefuseUnInitializeInDevelop())
        return;
    UnInitializePackage(bundlePackageName);
    // Releases at once what the package's handles have just parked, instead of waiting for timer
    // rounds. The pools are common to all packages, so parked loaders of other packages go too.
    ForceUnLoadAll();
}

void AssetComponent::UnInitializeAll()
{
    if (RefuseUnInitializeInDevelop())
        return;
    // The names are copied first because UnInitializePackage erases from the registry this loop
    // walks.
    std::vector<std::string> names;
    for (auto& [name, info] : ContentState().bundleNameToRuntimeInfo)
        names.push_back(name);
    for (auto& name : names)
        UnInitializePackage(name);
    ForceUnLoadAll();
}

void AssetComponent::UnInitializePackage(std::string const& bundlePackageName)
{
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto found = registry.find(bundlePackageName);
    if (found == registry.end()) {
        AssetLogHelper::LogError("找不到要取消初始化的分包: " + bundlePackageName);
        return;
    }
    auto info = found->second;
    UnLoadScope(*info, Scope::Every);
    if (auto* shader = info->Shader.Get())
        shader->Unload(true);
    info->Shader = nullptr;
    // From here on, loads naming this package end with the "not initialised" message until it is
    // registered again.
    registry.erase(bundlePackageName);
}

LoaderPool& AssetComponent::PreUnLoadPool()
{
    return ContentState().preUnLoadPool;
}

LoaderPool& AssetComponent::TrueUnLoadPool()
{
    return ContentState().trueUnLoadPool;
}

// An occupied name is not overwritten. Parking the same loader twice changes nothing and logs
// nothing.
void AssetComponent::AddPreUnLoadPool(std::shared_ptr<LoadBase> const& loadBase)
{
    auto [entry, added] = ContentState().preUnLoadPool.emplace(loadBase->AssetBundleName, loadBase);
    // Two initialised packages with a bundle file of the same name: the first parked one keeps the
    // name; the other stays loaded until it is parked again after the first has left.
    if (!added && entry->second != loadBase)
        AssetLogHelper::LogError("卸载池里已经有同名的AssetBundle, 不能放入: " + loadBase->AssetBundleName + "\n资源名: " + loadBase->FilePath);
}

// Searches both pools, because after a timer round the same loader stands in each. Left in
// trueUnLoadPool, a loader taken back into use would still be unloaded at the next round.
void AssetComponent::SubPreUnLoadPool(std::shared_ptr<LoadBase> const& loadBase)
{
    // Only this loader leaves; another one parked under the same name stays parked.
    for (auto* pool : { &ContentState().preUnLoadPool, &ContentState().trueUnLoadPool }) {
        auto entry = pool->find(loadBase->AssetBundleName);
        if (entry != pool->end() && entry->second == loadBase)
            pool->erase(entry);
    }
}

// Gives a parked loader at least one full round of grace. One parked between rounds 1 and 2 is
// copied to trueUnLoadPool at round 2 and unloaded at round 3, so it waits between one and two
// periods.
void AssetComponent::AutoAddToTrueUnLoadPool()
{
    auto& state = ContentState();
    // The pool is emptied before any UnLoad runs, since unloading may itself park or remove
    // loaders and would disturb the walk. The clear is needed because a moved-from container has
    // no guaranteed content.
    auto released = std::move(state.trueUnLoadPool);
    state.trueUnLoadPool.clear();
    for (auto& [name, loader] : released) {
        // Without this the copy below would list the loader again and unload it a second time. The
        // pointer comparison spares a different loader parked under the same name.
        auto entry = state.preUnLoadPool.find(name);
        if (entry != state.preUnLoadPool.end() && entry->second == loader)
            state.preUnLoadPool.erase(entry);
        loader->UnLoad();
    }
    // Taken after the loop, so loaders parked by the unloads above are included and released at
    // the next round.
    state.trueUnLoadPool = state.preUnLoadPool;
}

void AssetComponent::ForceUnLoadAll()
{
    auto& state = ContentState();
    // Cleared without unloading: its entries were copied from preUnLoadPool and are removed from
    // both together, so the loop below reaches them.
    state.trueUnLoadPool.clear();
    // Loaders parked while the loop runs land in the emptied pool and stay there for a later round
    // or call.
    auto parked = std::move(state.preUnLoadPool);
    state.preUnLoadPool.clear();
    for (auto& [name, loader] : parked)
        loader->UnLoad();
}

void AssetComponent::Update()
{
    Update(Engine::Time::deltaTime());
}

void AssetComponent::Update(float deltaTime)
{
    auto& state = ContentState();
    // Waits added while this runs are first advanced next frame.
    size_t count = state.timerAwaitQueue.size();
    // Each wait leaves the queue before it is advanced, so it may add others; an unfinished one
    // goes to the back. With A, B and C queued and B ending, A and C remain in that order. The
    // empty check covers a queue cleared from inside a wait.
    for (size_t i = 0; i < count && !state.timerAwaitQueue.empty(); ++i) {
        auto wait = std::move(state.timerAwaitQueue.front());
        state.timerAwaitQueue.pop_front();
        if (!wait->CalcSubTime(deltaTime))
            state.timerAwaitQueue.push_back(std::move(wait));
    }
    state.timer += deltaTime;
    if (state.timer >= kUnLoadCirculateTime) {
        // Restarts from zero instead of subtracting the period, so one very long frame causes a
        // single round, not several in a row.
        state.timer = 0;
        AutoAddToTrueUnLoadPool();
    }
    if (!state.downLoadAction.Empty())
        state.downLoadAction.Invoke(deltaTime);
}

float AssetComponent::UnLoadTimer()
{
    return ContentState().timer;
}

// Hands out the live queue, not a copy: a wait pushed here is advanced by Update.
std::deque<std::shared_ptr<TimerAwait>>& AssetComponent::TimerAwaitQueue()
{
    return ContentState().timerAwaitQueue;
}

Velmor::Event<float>& AssetComponent::DownLoadAction()
{
    return ContentState().downLoadAction;
}

}
