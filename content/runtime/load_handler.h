#pragma once

#include "content/runtime/load_handler_base.h"
#include "content/runtime/load_state.h"
#include "platform/core/event.h"
#include "platform/engine/assets/asset_bundle.h"

#include <functional>
#include <vector>

namespace Tolva {

// A handle of one asset, recycled through LoadHandlerFactory when created with isPool. A pooled
// handle is reused for another asset with a new id: do not touch a handle after unloading it.
// Main thread only.
class LoadHandler final : public LoadHandlerBase {
public:
    using CompletedCallback = std::function<void(std::shared_ptr<LoadHandler> const&)>;

    explicit LoadHandler(bool pooled);

    Velmor::Event<std::shared_ptr<LoadHandler> const&> CompleteCallback; // listeners of Completed
    bool const isPool;
    Engine::Ref<Engine::Asset> Asset;
    Tolva::LoadState LoadState = Tolva::LoadState::NoLoad;
    // Callers of the shared asynchronous load waiting for this handle's asset.
    std::vector<Tasks::TaskCompletionSource<>> AwaitEtTasks;

    // Identity and resolution; also re-initialises a recycled handle (new id).
    void Init(std::string assetPath, std::string bundlePackageName, bool haveHandler);
    // Loads every bundle now (one reference each).
    void Load();
    // Loads every bundle asynchronously; completes when all are in memory.
    Tasks::Task<> LoadAsync();
    // Finishes a running asynchronous load now; takes no references.
    void ForceAsyncLoadFinish();

    // Completed: a listener added while the asset is present runs at once and is not kept (the
    // connection is empty); otherwise it runs once when the asset arrives, unless its connection
    // ends first. Release the connection to listen for as long as the handle lives.
    [[nodiscard]] Velmor::Connection AddCompleted(CompletedCallback listener);
    // Runs the Completed listeners and ends their subscriptions.
    void RaiseCompleted();

    // An asset request of this handle is running (its bundles are in memory).
    bool IsAssetRequestRunning() const { return _assetRequestRunning; }

protected:
    void ClearAsset() override;
    void AfterUnLoad() override;

private:
    friend class AssetComponent;
    bool _assetRequestRunning = false;
    // Waiters of a shared load that was unloaded before its asset came; woken with none.
    std::vector<Tasks::TaskCompletionSource<>> _abandoned;
};

}
