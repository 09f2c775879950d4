/*
 * Puts a path-only interface in front of AssetComponent for callers that keep no handle, and joins
 * loading a scene's bundles with opening the scene. Scene loads run in a fixed order: bundles,
 * scene manager, then the release of parked bundle loaders. The asynchronous form reports only
 * through its callbacks.
 */
#include "content/runtime/asset_mgr.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/load_handler.h"
#include "content/runtime/time_mgr.h"
#include "platform/engine/scenes/async_operation.h"
#include "platform/engine/scenes/scene_manager.h"

namespace Velmor::Core {

using Tolva::AssetComponent;

// True for Local and Build, the modes in which assets come from packages.
bool AssetMgr::RuntimeMode()
{
    return Tolva::AssetComponentConfig::AssetLoadMode != Tolva::AssetLoadMode::Develop;
}

// The local handle is dropped on return, but a successful load leaves it registered in the
// package's UnLoadHandler, so the group unloads can still release it.
Engine::Ref<Engine::Asset> AssetMgr::Load(std::string const& path, Tolva::PackageName const& package)
{
    std::shared_ptr<Tolva::LoadHandler> handler;
    return AssetComponent::Load(handler, path, Tolva::Pooling::No, package);
}

Engine::Ref<Engine::Asset> AssetMgr::Load(std::string const& path, Engine::AssetType)
{
    return Load(path);
}

Engine::Ref<Engine::Asset> AssetMgr::Load(std::string const& path, Tolva::PackageName const& package, Engine::AssetType)
{
    return Load(path, package);
}

Tasks::Task<Engine::Ref<Engine::Asset>> AssetMgr::LoadAsync(std::string path, Tolva::PackageName package)
{
    std::shared_ptr<Tolva::LoadHandler> handler;
    // The local handler may vanish while the load runs: the reference is filled before this call
    // returns, and the remaining work holds its own pointer.
    return AssetComponent::LoadAsync(handler, std::move(path), Tolva::Pooling::No, std::move(package));
}

Tasks::Task<Engine::Ref<Engine::Asset>> AssetMgr::LoadAsync(std::string path, Engine::AssetType)
{
    return LoadAsync(std::move(path));
}

Tasks::Task<Engine::Ref<Engine::Asset>> AssetMgr::LoadAsync(std::string path, Tolva::PackageName package, Engine::AssetType)
{
    return LoadAsync(std::move(path), std::move(package));
}

void AssetMgr::Unload(std::string const& path, Tolva::PackageName const& package)
{
    // Here an empty name counts as absent too.
    std::string name = package && !package->empty() ? *package : Tolva::AssetComponentConfig::DefaultBundlePackageName;
    AssetComponent::UnLoadByPath(path, name);
}

// The bundles come first so that the scene manager can find the scene in them.
void AssetMgr::LoadScene(std::string const& path, Engine::LoadSceneMode mode, Tolva::PackageName const& package)
{
    (void)AssetComponent::LoadScene(path, package);
    (void)Engine::SceneManager::LoadScene(path, mode);
    RemoveUnusedAssets();
}

void AssetMgr::LoadScene(std::string const& path)
{
    LoadScene(path, Engine::LoadSceneMode::Single);
}

namespace {

// All parameters are taken by value, because the coroutine goes on after the call that started it
// has returned.
Tasks::Task<> OpenSceneAsync(std::string path, Engine::LoadSceneMode mode, Tolva::PackageName package, AssetMgr::LoadingCallback loadingCallback, AssetMgr::FinishedCallback finishedCallback)
{
    (void)co_await AssetComponent::LoadSceneAsync(path, std::move(package));
    auto operation = Engine::SceneManager::LoadSceneAsync(path, mode);
    operation->allowSceneActivation = false;
    // With activation held back, progress stops at 0.9 and the operation does not finish, so 0.9
    // is the end of loading here. The isDone test ends the loop for an operation that finishes
    // early, as on failure.
    while (!operation->isDone() && operation->progress() < 0.9f) {
        if (loadingCallback)
            loadingCallback(operation->progress());
        co_await TimeMgr::Delay(1);
    }
    // A scene that could not be opened (the scene manager has logged why) is never reported as
    // finished: whoever waits for it would go on with no scene.
    if (operation->isDone() && !operation->error().empty())
        co_return;
    // The loop reports only values it sampled while loading, such as 0.3 and 0.7, so the full
    // value is sent separately.
    if (loadingCallback)
        loadingCallback(1.f);
    co_await TimeMgr::Delay(30);
    operation->allowSceneActivation = true;
    // The callback moves into the listener because this coroutine can end before the scene has
    // been activated.
    operation->OnCompleted([finishedCallback = std::move(finishedCallback)](Engine::AsyncOperation& done) {
        if (!done.error().empty())
            return;
        AssetMgr::RemoveUnusedAssets();
        if (finishedCallback)
            finishedCallback(done);
    });
}

}

// Returns without waiting for the scene. When the scene fails to open, finishedCallback is not
// called, so callers must not count on it as a signal for every outcome.
void AssetMgr::LoadSceneAsync(std::string path, Engine::LoadSceneMode mode, Tolva::PackageName package, LoadingCallback loadingCallback, FinishedCallback finishedCallback)
{
    Tasks::Adopt(OpenSceneAsync(std::move(path), mode, std::move(package), std::move(loadingCallback), std::move(finishedCallback)));
}

void AssetMgr::LoadSceneAsync(std::string path)
{
    LoadSceneAsync(std::move(path), Engine::LoadSceneMode::Single);
}

// Releases the parked bundle loaders of all packages at once; it does not unload handles, so what
// they hold is not searched for unused assets.
void AssetMgr::RemoveUnusedAssets()
{
    AssetComponent::ForceUnLoadAll();
}

}
