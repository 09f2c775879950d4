#pragma once

#include "content/fwd.h"
#include "content/runtime/load_state.h"
#include "platform/engine/objects/object.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class AssetBundle;
class AssetBundleCreateRequest;
}

namespace Tolva {

// One manifest record: the one owner of one bundle file of a package while the package is
// initialised. Handles take references on it; at zero it is parked in the unload pools of
// AssetComponent and released by their cycle unless it is wanted again first. Main thread only;
// the load state is the only guard, every transition happens inside one call or one completion.
class LoadBase : public std::enable_shared_from_this<LoadBase> {
public:
    virtual ~LoadBase();
    LoadBase(LoadBase const&) = delete;
    LoadBase& operator=(LoadBase const&) = delete;

    std::string FilePath;        // manifest field 0 (asset path, dependency name or group key)
    std::string AssetBundleName; // bundle file name inside the package directory; the pool key
    Tolva::LoadType LoadType = Tolva::LoadType::Null;
    // The loaded bundle, or none (not loaded, or its file could not be read or decoded).
    Engine::Ref<Engine::AssetBundle> AssetBundle;

    // Takes a reference; a loaded loader taken from 0 leaves both unload pools.
    void AddRefCount();
    // Gives a reference back; a loaded loader at 0 or below is parked in the pre-unload pool.
    void SubRefCount();

    // Loads the bundle now, taking a reference. A running asynchronous load is overtaken.
    void LoadAssetBundle(std::string const& bundlePackageName);
    // Takes a reference and completes `tcs` once the bundle is in memory (at once when it is).
    // One file read serves every concurrent request. The task only tells that this call has ended.
    Tasks::Task<> LoadAssetBundleAsync(Tasks::TaskCompletionSource<> tcs, std::string bundlePackageName);
    // Second half of an asynchronous load: creates the bundle from the read bytes (none: the read
    // failed). Ignored once the load is finished.
    void LoadDataFinish(std::optional<std::vector<uint8_t>> data);
    // Turns a running asynchronous load into a synchronous one; takes no reference.
    void ForceLoadFinish(std::string const& bundlePackageName);

    // Creates the progress probe; without it GetProgress reports an error.
    void OpenProgress();
    // 0..1: the file read covers 0..0.5, the bundle creation 0.5..1.
    float GetProgress() const;

    // Releases the bundle and every asset loaded from it; the count stays. Unload pools only.
    void UnLoad();

    int32_t RefCount() const { return _refCount; }
    LoadState GetLoadState() const { return _loadState; }
    // Signals waiting for the running load.
    size_t WaitingCount() const { return _loadFinishTasks.size(); }
    bool IsProgressOpen() const { return _loadProgress != nullptr; }
    // The read bytes are being turned into a bundle (an asynchronous load past its file read).
    bool IsCreatingBundle() const { return _loadState == LoadState::Loading && _assetBundleCreateRequest != nullptr; }

protected:
    explicit LoadBase(Tolva::LoadType type);

private:
    std::optional<std::u16string> PackageKey(std::string const& bundlePackageName) const;
    // Reads and creates the bundle on the spot; none (with one error) when either step fails.
    Engine::Ref<Engine::AssetBundle> LoadNow(std::string const& bundlePackageName);
    Tasks::Task<> ReadAsync(std::string bundlePackageName, uint64_t generation);
    Tasks::Task<> AwaitCreation(std::shared_ptr<Engine::AssetBundleCreateRequest> request);
    void CompleteWaiters();
    // The end of an asynchronous load: waiters first, then Finish, then the pool if unwanted.
    void FinishAsyncLoad();
    void ReportUnreadable(std::string const& reason) const;
    // A load that ended with no bundle: the package's record is replaced by a fresh one, so that the
    // next load reads the file again; this loader stays as it is for the handles that hold it.
    void DropIfFailed();
    // At no reference: into the pre-unload pool.
    void Park();

    int32_t _refCount = 0;
    LoadState _loadState = LoadState::NoLoad;
    std::shared_ptr<Engine::AssetBundleCreateRequest> _assetBundleCreateRequest;
    std::vector<Tasks::TaskCompletionSource<>> _loadFinishTasks;
    std::unique_ptr<WebLoadProgress> _loadProgress;
    // Moves on whenever a load ends or the bundle is released, so a read started before that
    // delivers nothing when it yields late.
    uint64_t _generation = 0;
    // The package of the running (or last) load.
    std::string _bundlePackageName;
};

}
