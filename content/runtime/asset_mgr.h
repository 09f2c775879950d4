#pragma once

#include "content/runtime/asset_component.h"
#include "platform/engine/assets/asset_bundle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class AsyncOperation;
enum class LoadSceneMode : int32_t;
}

namespace Velmor::Core {

// The short entry point for assets and scenes. Every load takes an own handle that is not kept
// (so Unload, which knows shared handles only, does not find it). `type` is accepted and unused.
// Main thread.
class AssetMgr {
public:
    // True unless the loading mode is Develop.
    static bool RuntimeMode();

    static Engine::Ref<Engine::Asset> Load(std::string const& path, Tolva::PackageName const& package = std::nullopt);
    static Engine::Ref<Engine::Asset> Load(std::string const& path, Engine::AssetType type);
    static Engine::Ref<Engine::Asset> Load(std::string const& path, Tolva::PackageName const& package, Engine::AssetType type);
    template<typename T>
    static Engine::Ref<T> Load(std::string const& path, Tolva::PackageName const& package = std::nullopt)
    {
        std::shared_ptr<Tolva::LoadHandler> handler;
        return Tolva::AssetComponent::Load<T>(handler, path, Tolva::Pooling::No, package);
    }
    template<typename T>
    static Engine::Ref<T> Load(std::string const& path, Engine::AssetType)
    {
        return Load<T>(path);
    }
    template<typename T>
    static Engine::Ref<T> Load(std::string const& path, Tolva::PackageName const& package, Engine::AssetType)
    {
        return Load<T>(path, package);
    }

    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::string path, Tolva::PackageName package = std::nullopt);
    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::string path, Engine::AssetType type);
    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::string path, Tolva::PackageName package, Engine::AssetType type);
    template<typename T>
    static Tasks::Task<Engine::Ref<T>> LoadAsync(std::string path, Tolva::PackageName package = std::nullopt)
    {
        std::shared_ptr<Tolva::LoadHandler> handler;
        return Tolva::AssetComponent::LoadAsync<T>(handler, std::move(path), Tolva::Pooling::No, std::move(package));
    }
    template<typename T>
    static Tasks::Task<Engine::Ref<T>> LoadAsync(std::string path, Engine::AssetType)
    {
        return LoadAsync<T>(std::move(path));
    }
    template<typename T>
    static Tasks::Task<Engine::Ref<T>> LoadAsync(std::string path, Tolva::PackageName package, Engine::AssetType)
    {
        return LoadAsync<T>(std::move(path), std::move(package));
    }

    // Unloads the shared handle of the path; an absent or empty package is the default one.
    static void Unload(std::string const& path, Tolva::PackageName const& package = std::nullopt);

    // Loads the scene's bundles, opens the scene (replacing the open ones unless additive), then
    // releases every parked bundle.
    static void LoadScene(std::string const& path, Engine::LoadSceneMode mode, Tolva::PackageName const& package = std::nullopt);
    static void LoadScene(std::string const& path);

    using LoadingCallback = std::function<void(float)>;
    using FinishedCallback = std::function<void(Engine::AsyncOperation&)>;
    // Runs on by itself: loads the scene's bundles, opens the scene with activation held back while
    // reporting its progress below 0.9, reports 1, lets it activate 30 ms later, and once it is
    // active releases every parked bundle and calls `finishedCallback`. An error inside ends it
    // without callbacks (and goes to the unobserved-error handler).
    static void LoadSceneAsync(std::string path, Engine::LoadSceneMode mode, Tolva::PackageName package = std::nullopt, LoadingCallback loadingCallback = {}, FinishedCallback finishedCallback = {});
    static void LoadSceneAsync(std::string path);

    // Releases every parked bundle at once.
    static void RemoveUnusedAssets();
};

}
