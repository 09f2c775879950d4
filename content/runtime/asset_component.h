#pragma once

#include "content/runtime/asset_type_of.h"
#include "content/fwd.h"
#include "content/runtime/insertion_ordered_map.h"
#include "platform/core/event.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/objects/object.h"
#include "platform/core/result.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tolva {

// A package name argument: absent (std::nullopt) means AssetComponentConfig::DefaultBundlePackageName;
// an empty string is a name like any other.
using PackageName = std::optional<std::string>;

// Whether an own handle goes back to the handle pool once it is unloaded.
enum class Pooling : bool {
    No = false,
    Yes = true,
};

using LoaderPool = std::map<std::string, std::shared_ptr<LoadBase>, std::less<>>;
using RuntimeInfoRegistry = std::map<std::string, std::shared_ptr<BundleRuntimeInfo>, std::less<>>;

// The static facade of the content runtime: packages, their bundles, assets and scenes. All of it
// runs on the main thread; awaitables complete there, and completing a signal runs its waiters
// inside the completing call. Assets are returned as engine handles, valid (not none) until their
// bundle is released.
class AssetComponent {
public:
    // --- Package files

    // Where a package file is read from: in Local mode LocalBundlePath/package/file; otherwise
    // "file://" + HotfixPath/package/file when that file exists, else LocalBundlePath/package/file.
    // A "\" in the file name separates directories, as it does in the version logs.
    static std::string BundleFileExistPath(std::string_view bundlePackageName, std::string_view fileName);

    // --- Packages

    // Reads the package's three manifests into a new registered record and loads its shader
    // bundle. False when refused (Develop mode, no name, already registered) or a manifest is
    // missing; fails with ManifestFormatError when a manifest is malformed. The record is
    // registered before the first read and stays registered on failure.
    static Tasks::Task<bool> Initialize(std::optional<std::string> bundlePackageName, std::optional<std::string> secretKey = std::nullopt);
    // The registered record, or none (with an error). An absent name is not replaced by the default.
    static std::shared_ptr<BundleRuntimeInfo> GetBundleRuntimeInfo(PackageName const& bundlePackageName);
    // The registry of initialised packages by name.
    static RuntimeInfoRegistry& BundleNameToRuntimeInfo();

    // A shader of the package's shader bundle, or none.
    static Engine::Ref<Engine::Shader> LoadShader(std::string const& shaderPath, PackageName const& bundlePackageName = std::nullopt);
    static Tasks::Task<Engine::Ref<Engine::Shader>> LoadShaderAsync(std::string shaderPath, PackageName bundlePackageName = std::nullopt);

    // --- Loading assets. Shared forms keep one handle per package and path; own-handle forms hand
    // the caller a new handle that takes its own references.

    static Engine::Ref<Engine::Asset> Load(std::string const& assetPath, PackageName const& bundlePackageName = std::nullopt);
    static Engine::Ref<Engine::Asset> Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, Pooling isPool, PackageName const& bundlePackageName = std::nullopt);
    static Engine::Ref<Engine::Asset> Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, PackageName const& bundlePackageName = std::nullopt);
    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::string assetPath, PackageName bundlePackageName = std::nullopt);
    // The handle is returned at once; the task completes when its asset is loaded.
    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, Pooling isPool, PackageName bundlePackageName = std::nullopt);
    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, PackageName bundlePackageName = std::nullopt);
    // Second half of the own-handle asynchronous load: waits for the handle's bundles, loads the
    // asset, raises Completed, then completes `finishTcs` with the asset.
    static Tasks::Task<> LoadAsyncTcs(std::shared_ptr<LoadHandler> handlerRef, std::string assetPath, Tasks::TaskCompletionSource<Engine::Ref<Engine::Asset>> finishTcs);

    // Typed forms: the asset is loaded with T's type as filter. A shared handle that already holds
    // an asset of another type throws AssetTypeError (the asynchronous forms fail with it).
    template<typename T>
    static Engine::Ref<T> Load(std::string const& assetPath, PackageName const& bundlePackageName = std::nullopt);
    template<typename T>
    static Engine::Ref<T> Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, Pooling isPool, PackageName const& bundlePackageName = std::nullopt);
    template<typename T>
    static Engine::Ref<T> Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, PackageName const& bundlePackageName = std::nullopt);
    template<typename T>
    static Tasks::Task<Engine::Ref<T>> LoadAsync(std::string assetPath, PackageName bundlePackageName = std::nullopt);
    template<typename T>
    static Tasks::Task<Engine::Ref<T>> LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, Pooling isPool, PackageName bundlePackageName = std::nullopt);
    template<typename T>
    static Tasks::Task<Engine::Ref<T>> LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, PackageName bundlePackageName = std::nullopt);
    template<typename T>
    static Tasks::Task<> LoadAsyncTcs(std::shared_ptr<LoadHandler> handlerRef, std::string assetPath, Tasks::TaskCompletionSource<Engine::Ref<T>> finishTcs);

    // --- Loading scene bundles (the caller then opens the scene by path through the engine).

    // A scene handle with the scene's bundles loaded, or none when the package is not initialised.
    static std::shared_ptr<LoadSceneHandler> LoadScene(std::string const& scenePath, PackageName const& bundlePackageName = std::nullopt);
    // Completes with the handle once its bundles are in memory (progress probes open).
    static Tasks::Task<std::shared_ptr<LoadSceneHandler>> LoadSceneAsync(std::string scenePath, PackageName bundlePackageName = std::nullopt);
    // The handle is returned at once (poll its GetProgress); the task completes when the bundles are
    // in memory.
    static Tasks::Task<> LoadSceneAsync(std::shared_ptr<LoadSceneHandler>& loadSceneHandler, std::string scenePath, PackageName bundlePackageName = std::nullopt);

    // --- Unloading

    // Unloads the package's shared handle of the path.
    static void UnLoadByPath(std::string const& assetPath, PackageName const& bundlePackageName = std::nullopt);
    // Unloads one handle (asset or scene).
    static void UnLoad(std::shared_ptr<LoadHandlerBase> const& loadHandler);
    // Every handle of every package, or of one.
    static void UnLoadAllAssets();
    static void UnLoadPackageAssets(std::string const& bundlePackageNames);
    // The shared handles.
    static void UnLoadAllNoHandlerAssets();
    static void UnLoadPackageNoHandlerAssets(std::string const& bundlePackageNames);
    // The own asset handles (scene and shared handles stay).
    static void UnLoadAllHaveHandlerAssets();
    static void UnLoadPackageHaveHandlerAssets(std::string const& bundlePackageNames);
    // Removes a package (or every package), then releases every parked bundle of every package.
    static void UnInitialize(std::string const& bundlePackageName);
    static void UnInitializeAll();
    static void UnInitializePackage(std::string const& bundlePackageName);

    // --- Unload pools (keyed by bundle file name)

    // Loaded loaders whose count fell to 0 or below.
    static LoaderPool& PreUnLoadPool();
    // Loaders already parked at the last cycle; released at the next one (all are in PreUnLoadPool).
    static LoaderPool& TrueUnLoadPool();
    // Parks a loader under its bundle name; another loader parked under that name keeps it (error).
    static void AddPreUnLoadPool(std::shared_ptr<LoadBase> const& loadBase);
    // Takes a loader out of both pools (a loader parked under the same name by another stays).
    static void SubPreUnLoadPool(std::shared_ptr<LoadBase> const& loadBase);
    // One pool cycle: releases what was parked at the last cycle, then marks what is parked now.
    static void AutoAddToTrueUnLoadPool();
    // Releases every parked bundle at once; referenced loaders are not touched.
    static void ForceUnLoadAll();

    // --- Per-frame step

    // Once per frame with the engine's scaled delta time: advances the timed waits, runs the pool
    // cycle every five seconds of frame time, then calls DownLoadAction.
    static void Update();
    // The same with an explicit delta time in seconds.
    static void Update(float deltaTime);
    static constexpr float kUnLoadCirculateTime = 5.f;
    // Frame time accumulated since the last pool cycle, in seconds.
    static float UnLoadTimer();
    // Pending timed waits, advanced once per frame.
    static std::deque<std::shared_ptr<TimerAwait>>& TimerAwaitQueue();
    // Per-frame hook, called with the frame's delta time while downloads run.
    static Velmor::Event<float>& DownLoadAction();

    // Asynchronous reads, bundle creations and asset requests of the runtime still running.
    static int OperationsInFlight();

    // Drops every package, handle, pooled loader, timed wait and setting and releases their
    // bundles: the state of a fresh process (tests, reload).
    static void Reset();

    // --- Content update (update check and download) ---

    // Compares each named package (in map order; the bool chooses the recomputed-CRC rule) with the
    // server's version log and lists what must be downloaded. Only the Build mode checks anything.
    // A malformed or unsafe version log ends the check with that error. Main thread.
    static Tasks::Task<std::shared_ptr<UpdateBundleDataInfo>> CheckAllBundlePackageUpdate(InsertionOrderedMap<std::string, bool> bundlePackageNames);
    // Downloads what the check found, MaxDownLoadCount files at a time, then each package's
    // manifests and version log. Completes when done, after a cancellation or failure (the record
    // then has Cancel set), and at once when there is nothing to fetch. Main thread.
    static Tasks::Task<> DownLoadUpdate(std::shared_ptr<UpdateBundleDataInfo> updateBundleDataInfo);

private:
    struct CrcCheckLine;
    static Tasks::Task<std::optional<std::string>> GetRemoteBundlePackageVersionLog(std::string bundlePackageName);
    // The check's steps; a failure is the error that ends the whole check.
    static Tasks::Task<Velmor::Result<void>> CheckBundlePackages(UpdateBundleDataInfo& updateBundleDataInfo, InsertionOrderedMap<std::string, bool> bundlePackageNames);
    static Tasks::Task<Velmor::Result<void>> CalcNeedUpdateBundle(UpdateBundleDataInfo& updateBundleDataInfo, std::string const& bundlePackageName, std::string const& remoteVersionLog, std::string const& localVersionLog);
    static Tasks::Task<Velmor::Result<void>> CalcNeedUpdateBundleFileCRC(UpdateBundleDataInfo& updateBundleDataInfo, std::string const& bundlePackageName, std::string const& remoteVersionLog, std::string const& localVersionLog);
    static Tasks::Task<> CheckFileCRC(std::string_view remoteVersionDataLine, std::string const& bundlePackageName, CrcCheckLine& result, Tasks::TaskCompletionSource<> finishTcs);
    // Creates or replaces the file with fileData (none: empty) and one line feed, atomically.
    static Velmor::Result<void> CreateUpdateLogFile(std::string const& filePath, std::optional<std::string_view> fileData);
    // CRC checks of the current batch that have not finished (recomputed-CRC rule).
    static inline int32_t _checkCount = 0;

    static Engine::Ref<Engine::Asset> LoadShared(std::string const& assetPath, PackageName const& bundlePackageName, Engine::AssetType type);
    static Engine::Ref<Engine::Asset> LoadOwn(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, Pooling isPool, PackageName const& bundlePackageName, Engine::AssetType type);
    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadSharedAsync(std::string assetPath, PackageName bundlePackageName, Engine::AssetType type);
    static Tasks::Task<Engine::Ref<Engine::Asset>> LoadOwnAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, Pooling isPool, PackageName bundlePackageName, Engine::AssetType type);
    static Tasks::Task<> LoadOwnAsyncRest(std::shared_ptr<LoadHandler> handler, std::string assetPath, Tasks::TaskCompletionSource<Engine::Ref<Engine::Asset>> finishTcs, Engine::AssetType type);
    static Tasks::Task<> LoadShaderBundle(std::string bundlePackageName);
    static Tasks::Task<bool> InitializeRegistered(std::shared_ptr<BundleRuntimeInfo> info);
    static void UnLoadHandlers(std::string const& operation, std::shared_ptr<BundleRuntimeInfo> const& info, bool sharedOnly, bool ownOnly);
};

template<typename T>
Engine::Ref<T> AssetComponent::Load(std::string const& assetPath, PackageName const& bundlePackageName)
{
    return CastAsset<T>(LoadShared(assetPath, bundlePackageName, AssetTypeOf<T>::value), assetPath);
}

template<typename T>
Engine::Ref<T> AssetComponent::Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, Pooling isPool, PackageName const& bundlePackageName)
{
    return CastAsset<T>(LoadOwn(handler, assetPath, isPool, bundlePackageName, AssetTypeOf<T>::value), assetPath);
}

template<typename T>
Engine::Ref<T> AssetComponent::Load(std::shared_ptr<LoadHandler>& handler, std::string const& assetPath, PackageName const& bundlePackageName)
{
    return Load<T>(handler, assetPath, Pooling::No, bundlePackageName);
}

template<typename T>
Tasks::Task<Engine::Ref<T>> AssetComponent::LoadAsync(std::string assetPath, PackageName bundlePackageName)
{
    auto asset = co_await LoadSharedAsync(assetPath, std::move(bundlePackageName), AssetTypeOf<T>::value);
    co_return CastAsset<T>(asset, assetPath);
}

namespace Detail {
template<typename T>
Tasks::Task<Engine::Ref<T>> CastWhenLoaded(Tasks::Task<Engine::Ref<Engine::Asset>> load, std::string assetPath)
{
    auto asset = co_await std::move(load);
    co_return CastAsset<T>(asset, assetPath);
}
}

template<typename T>
Tasks::Task<Engine::Ref<T>> AssetComponent::LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, Pooling isPool, PackageName bundlePackageName)
{
    auto load = LoadOwnAsync(handler, assetPath, isPool, std::move(bundlePackageName), AssetTypeOf<T>::value);
    return Detail::CastWhenLoaded<T>(std::move(load), std::move(assetPath));
}

template<typename T>
Tasks::Task<Engine::Ref<T>> AssetComponent::LoadAsync(std::shared_ptr<LoadHandler>& handler, std::string assetPath, PackageName bundlePackageName)
{
    return LoadAsync<T>(handler, std::move(assetPath), Pooling::No, std::move(bundlePackageName));
}

template<typename T>
Tasks::Task<> AssetComponent::LoadAsyncTcs(std::shared_ptr<LoadHandler> handlerRef, std::string assetPath, Tasks::TaskCompletionSource<Engine::Ref<T>> finishTcs)
{
    Tasks::TaskCompletionSource<Engine::Ref<Engine::Asset>> untyped;
    untyped.OnCompleted([untyped, finishTcs, assetPath]() mutable {
        try {
            finishTcs.TrySetResult(CastAsset<T>(untyped.Result(), assetPath));
        } catch (...) {
            finishTcs.TrySetError(std::current_exception());
        }
    });
    co_await LoadOwnAsyncRest(std::move(handlerRef), assetPath, untyped, AssetTypeOf<T>::value);
}

}
