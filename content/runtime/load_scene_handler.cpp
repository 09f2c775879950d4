/*
 * Resolves a scene to its bundle loaders at construction, then loads those bundles in one direct
 * pass or as parallel asynchronous loads, and keeps the scene's own bundle in FileAssetBundle.
 * Clearing drops that bundle pointer before the loaders are released.
 */
#include "content/runtime/load_scene_handler.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_component_state.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/handler_id_helper.h"
#include "content/runtime/load_base.h"

namespace Tolva {

LoadSceneHandler::LoadSceneHandler(std::string scenePath, std::string bundlePackageName)
{
    HaveHandler = true;
    AssetPath = std::move(scenePath);
    UniqueId = HandlerIdHelper::GetUniqueId();
    BundlePackageName = std::move(bundlePackageName);
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop)
        return;
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    if (auto info = registry.find(BundlePackageName); info != registry.end())
        Resolve(*info->second, "场景依赖的资源没有找到对应的类: ");
}

void LoadSceneHandler::LoadSceneBundle()
{
    for (auto& loader : AllLoaders())
        loader->LoadAssetBundle(BundlePackageName);
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
}

Tasks::Task<> LoadSceneHandler::LoadSceneBundleAsync(Tasks::TaskCompletionSource<> finishTask)
{
    // Keeps this handle alive across the wait, even if the caller lets go of it.
    auto keep = shared_from_this();
    auto loaders = AllLoaders();
    if (loaders.empty()) {
        RefLoadFinishCount = 0;
        finishTask.TrySetResult();
        co_return;
    }
    // Set before the first loader starts, because one may finish at once; three dependencies give
    // 4.
    RefLoadFinishCount = int32_t(DependencyCount()) + 1;
    for (auto& loader : loaders) {
        loader->OpenProgress();
        Tasks::Adopt(LoadAsyncLoader(loader, finishTask));
    }
    co_await finishTask;
    // After an unload during the wait the bundle pointer stays as it is.
    if (!UnloadFinish)
        FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
}

float LoadSceneHandler::GetProgress() const
{
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop)
        return 100;
    if (UnloadFinish)
        return 0;
    float sum = 0;
    for (auto& loader : AllLoaders())
        sum += loader->GetProgress();
    // With two dependencies and loaders at 1, 0.5 and 0 the result is 0.5.
    return sum / float(DependencyCount() + 1);
}

void LoadSceneHandler::ClearAsset()
{
    FileAssetBundle = nullptr;
    ReleaseLoaders();
}

}
