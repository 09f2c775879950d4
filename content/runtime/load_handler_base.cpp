/*
 * Ties a handle to the loaders its asset needs and keeps their reference counts balanced. Resolve
 * turns the path into one main loader and its direct dependencies, LoadAsyncLoader takes a
 * reference on one of them and counts it off when loaded, and ReleaseLoaders returns the
 * references. UnLoad drives the release in a fixed order and leaves the asset side to the derived
 * class through ClearAsset and AfterUnLoad.
 */
#include "content/runtime/load_handler_base.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_component_state.h"
#include "content/runtime/asset_log_helper.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/group_asset_helper.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_group.h"

namespace Tolva {

void LoadHandlerBase::ClearLoaders()
{
    _loadBase.reset();
    _loadDepends.clear();
    _loadDependFiles.clear();
    _loadDependGroups.clear();
}

void LoadHandlerBase::Resolve(BundleRuntimeInfo const& info, std::string_view missingDependency)
{
    ClearLoaders();
    std::vector<std::string> const* dependNames = nullptr;
    // The group test wins: a path containing a group key is served by the group's bundle even if
    // it also has a file record.
    if (auto key = GroupAssetHelper::IsGroupAsset(AssetPath, info.LoadGroupDicKey)) {
        auto group = info.LoadGroupDic.find(*key);
        // The keys and the group records are separate containers, so a matching key does not prove
        // that a record exists.
        if (group == info.LoadGroupDic.end()) {
            AssetLogHelper::LogError("没有找到资源组: " + *key);
            return;
        }
        _loadBase = group->second;
        dependNames = &group->second->DependFileName;
    } else {
        auto file = info.LoadFileDic.find(AssetPath);
        if (file == info.LoadFileDic.end()) {
            AssetLogHelper::LogError("没有找到资源: " + AssetPath);
            return;
        }
        _loadBase = file->second;
        dependNames = &file->second->DependFileName;
    }
    // One level deep: the dependencies of a dependency are not followed.
    for (auto const& name : *dependNames) {
        // The first map that knows the name wins. A name found nowhere is logged and skipped, so
        // the asset still loads with the remaining dependencies.
        if (auto depend = info.LoadDependDic.find(name); depend != info.LoadDependDic.end())
            _loadDepends.push_back(depend->second);
        else if (auto file = info.LoadFileDic.find(name); file != info.LoadFileDic.end())
            _loadDependFiles.push_back(file->second);
        else if (auto group = info.LoadGroupDic.find(name); group != info.LoadGroupDic.end())
            _loadDependGroups.push_back(group->second);
        else
            AssetLogHelper::LogError(std::string(missingDependency) + name);
    }
}

std::vector<std::shared_ptr<LoadBase>> LoadHandlerBase::AllLoaders() const
{
    std::vector<std::shared_ptr<LoadBase>> loaders;
    // Resolve adds dependencies only after it has set the main loader. The result is therefore
    // either empty or DependencyCount() + 1 long, which is the number LoadAsync counts down from.
    if (_loadBase)
        loaders.push_back(_loadBase);
    loaders.insert(loaders.end(), _loadDepends.begin(), _loadDepends.end());
    loaders.insert(loaders.end(), _loadDependFiles.begin(), _loadDependFiles.end());
    loaders.insert(loaders.end(), _loadDependGroups.begin(), _loadDependGroups.end());
    return loaders;
}

void LoadHandlerBase::ReleaseLoaders()
{
    // Taken out of the handle before the releases run, so nothing they trigger sees them twice.
    auto depends = std::move(_loadDepends);
    auto files = std::move(_loadDependFiles);
    auto groups = std::move(_loadDependGroups);
    auto main = std::move(_loadBase);
    // A moved-from vector has no guaranteed content, so the members are cleared explicitly.
    ClearLoaders();
    for (auto& loader : depends)
        loader->SubRefCount();
    for (auto& loader : files)
        loader->SubRefCount();
    for (auto& loader : groups)
        loader->SubRefCount();
    if (main)
        main->SubRefCount();
}

Tasks::Task<> LoadHandlerBase::LoadAsyncLoader(std::shared_ptr<LoadBase> loadBase, Tasks::TaskCompletionSource<> baseTcs)
{
    auto keep = shared_from_this();
    uint32_t id = UniqueId;
    Tasks::TaskCompletionSource<> signal;
    // The signal and the copy passed on share one state. The signal is awaited rather than the
    // task, which can end while the bundle is still being created.
    Tasks::Adopt(loadBase->LoadAssetBundleAsync(signal, BundlePackageName));
    // It is completed for a failed load too, so a missing bundle counts as done and cannot hold up
    // the others.
    co_await signal;
    // A pooled handle unloaded meanwhile and reused for another asset has a new id: this count
    // belongs to its new life. The old load only has to be let go.
    if (UniqueId != id) {
        // Wakes the LoadAsync of the old life, which sees the changed id and ends without touching
        // the handle.
        baseTcs.TrySetResult();
        co_return;
    }
    // With three loaders the count goes 3, 2, 1, 0 and the third one completes baseTcs. A handle
    // unloaded but not reused keeps its id and counts down the same way; LoadAsync then stops on
    // UnloadFinish.
    --RefLoadFinishCount;
    if (RefLoadFinishCount == 0) {
        baseTcs.TrySetResult();
        if (RefLoadFinishCount < 0)
            AssetLogHelper::LogError("资源加载引用计数不正确: " + std::to_string(RefLoadFinishCount));
    } else if (RefLoadFinishCount < 0) {
        AssetLogHelper::LogError("资源加载引用计数不正确: " + std::to_string(RefLoadFinishCount));
    }
}

void LoadHandlerBase::UnLoad()
{
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop)
        return;
    if (UnloadFinish) {
        AssetLogHelper::LogError(AssetPath + "已经卸载完了");
        return;
    }
    // The maps cleaned up below may hold the last pointers to this handle, so it has to be kept
    // alive until the end.
    auto keep = shared_from_this();
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    // The package may already have left the registry; the handle's references must be returned all
    // the same.
    if (auto info = registry.find(BundlePackageName); info != registry.end())
        info->second->UnLoadHandler.erase(UniqueId);
    ClearAsset();
    UnloadFinish = true;
    // Runs last, so that callers woken here find UnloadFinish set and the references already
    // returned.
    AfterUnLoad();
}

}
