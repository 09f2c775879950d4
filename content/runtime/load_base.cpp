/*
 * Drives one bundle file through NoLoad, Loading and Finish, and ties its lifetime to a reference
 * count. An asynchronous load reads the file, creates the bundle from the bytes and then completes
 * the waiting signals; a synchronous load does the same on the spot and may overtake a running
 * one. Late steps recognise that they were overtaken by a generation number, or by comparing their
 * create request with the current one. A load without a bundle still ends in Finish, but the
 * package gets a fresh record for the next attempt. At no references the loader is parked for
 * release.
 */
#include "content/runtime/load_base.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_state.h"
#include "content/runtime/asset_log_helper.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/format/verify_helper.h"
#include "content/format/web_load_progress.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/web/web_request.h"

namespace Tolva {

LoadBase::LoadBase(Tolva::LoadType type)
    : LoadType(type)
{
}

LoadBase::~LoadBase() = default;

void LoadBase::AddRefCount()
{
    // The old value decides: going from 0 to 1 on a finished loader takes it out of the pools,
    // while going from 1 to 2 touches nothing, since a loader in use is not parked.
    int32_t old = _refCount++;
    if (old == 0 && _loadState == LoadState::Finish)
        AssetComponent::SubPreUnLoadPool(shared_from_this());
}

void LoadBase::SubRefCount()
{
    --_refCount;
    // While loading, only the count drops. If it goes from 1 to 0 here, FinishAsyncLoad finds it
    // at 0 later and does the parking.
    switch (_loadState) {
    case LoadState::Loading:
        AssetLogHelper::Log("资源加载中，等加载完成后再进入卸载逻辑\n" + FilePath);
        break;
    case LoadState::NoLoad:
        AssetLogHelper::LogError("资源未被加载，引用不可能减少\n" + FilePath);
        break;
    case LoadState::Finish:
        if (_refCount <= 0)
            Park();
        break;
    }
}

void LoadBase::Park()
{
    // With no bundle there is nothing for the pools to release, and a parked name would keep the
    // package's fresh record of the same file out of them: the loader is simply not loaded again.
    if (!AssetBundle) {
        // Same end state as UnLoad, reached without the pools: the next load request finds NoLoad
        // and reads the file again.
        ++_generation;
        _assetBundleCreateRequest.reset();
        _loadState = LoadState::NoLoad;
        return;
    }
    AssetComponent::AddPreUnLoadPool(shared_from_this());
}

std::optional<std::u16string> LoadBase::PackageKey(std::string const& bundlePackageName) const
{
    // A package that is not registered is treated like an unencrypted one. The key is returned as
    // a copy, so it does not depend on the package staying registered during a read.
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto it = registry.find(bundlePackageName);
    if (it == registry.end() || !it->second->Encrypt)
        return std::nullopt;
    return it->second->SecretKey;
}

void LoadBase::ReportUnreadable(std::string const& reason) const
{
    AssetLogHelper::LogError("AssetBundle加载失败: " + AssetBundleName + "\n资源名: " + FilePath + "\n" + reason);
}

// Leaves the load state alone; the caller sets Finish for success and failure alike. A thrown
// error, an unreadable file and a rejected bundle each give one report and null.
Engine::Ref<Engine::AssetBundle> LoadBase::LoadNow(std::string const& bundlePackageName)
{
    auto location = AssetComponent::BundleFileExistPath(bundlePackageName, AssetBundleName);
    auto key = PackageKey(bundlePackageName);
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = VerifyHelper::GetDecryptData(location, key ? std::optional<std::u16string_view>(*key) : std::nullopt);
    } catch (std::exception const& error) {
        ReportUnreadable(error.what());
        return nullptr;
    }
    if (!bytes) {
        ReportUnreadable("无法读取文件: " + location);
        return nullptr;
    }
    auto bundle = Engine::AssetBundle::LoadFromMemory(*bytes, AssetBundleName);
    if (!bundle) {
        ReportUnreadable(bundle.GetError().message);
        return nullptr;
    }
    return bundle.Value();
}

void LoadBase::CompleteWaiters()
{
    // A waiter may add another signal while this runs; it is completed in the same pass.
    for (size_t i = 0; i < _loadFinishTasks.size(); ++i) {
        // Copied out of the vector because completing it may run a waiter that adds a signal, and
        // the growing vector would invalidate a reference to the element.
        auto signal = _loadFinishTasks[i];
        signal.TrySetResult();
    }
    _loadFinishTasks.clear();
}

void LoadBase::LoadAssetBundle(std::string const& bundlePackageName)
{
    // Completing waiters or replacing the package's record may drop the last outside owner; this
    // keeps the object alive until the call returns.
    auto keep = shared_from_this();
    // Taken before the state is looked at, so each call counts one reference whatever the outcome,
    // and a failed load has to be given back too.
    AddRefCount();
    if (_loadState == LoadState::Finish)
        return;
    if (_loadState == LoadState::Loading) {
        AssetLogHelper::LogError("同步加载了正在异步加载的资源, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: " + FilePath + "\nAssetBundle包名: " + AssetBundleName);
        // Past the file read, the bundle is taken from the running request. The state stays
        // Loading, as AwaitCreation still waits on that request and does the finishing.
        if (_assetBundleCreateRequest) {
            AssetBundle = _assetBundleCreateRequest->assetBundle();
            return;
        }
    }
    // Makes a read still under way stale. If it began with generation 0, this raises the number to
    // 1, and ReadAsync drops its bytes when it compares the two.
    ++_generation;
    _bundlePackageName = bundlePackageName;
    AssetBundle = LoadNow(bundlePackageName);
    _loadState = LoadState::Finish;
    CompleteWaiters();
    DropIfFailed();
}

Tasks::Task<> LoadBase::LoadAssetBundleAsync(Tasks::TaskCompletionSource<> tcs, std::string bundlePackageName)
{
    auto keep = shared_from_this();
    AddRefCount();
    switch (_loadState) {
    case LoadState::Loading:
        _loadFinishTasks.push_back(std::move(tcs));
        co_return;
    case LoadState::Finish:
        tcs.TrySetResult();
        co_return;
    case LoadState::NoLoad:
        break;
    }
    // Queued before the read starts, so that the signal is already in the list if the load
    // finishes within this same call.
    _loadFinishTasks.push_back(std::move(tcs));
    _loadState = LoadState::Loading;
    _bundlePackageName = bundlePackageName;
    co_await ReadAsync(std::move(bundlePackageName), _generation);
}

Tasks::Task<> LoadBase::ReadAsync(std::string bundlePackageName, uint64_t generation)
{
    auto keep = shared_from_this();
    InFlight running;
    auto location = AssetComponent::BundleFileExistPath(bundlePackageName, AssetBundleName);
    auto key = PackageKey(bundlePackageName);
    std::optional<std::vector<uint8_t>> bytes;
    std::string failure;
    try {
        // The key is viewed, not copied, so the local `key` must live across the suspension, which
        // it does in the coroutine frame. The probe pointer is null unless OpenProgress was called
        // before this point.
        bytes = co_await VerifyHelper::GetDecryptDataAsync(location, _loadProgress.get(), key ? std::optional<std::u16string_view>(*key) : std::nullopt);
        if (!bytes)
            failure = "无法读取文件: " + location;
    } catch (std::exception const& error) {
        failure = error.what();
    }
    // A load that ended meanwhile (synchronous, forced, or released and started again) owns the
    // bundle now; these bytes are stale.
    if (generation != _generation || _loadState != LoadState::Loading)
        co_return;
    if (!bytes) {
        ReportUnreadable(failure);
        FinishAsyncLoad();
        co_return;
    }
    LoadDataFinish(std::move(bytes));
}

void LoadBase::LoadDataFinish(std::optional<std::vector<uint8_t>> data)
{
    if (_loadState == LoadState::Finish)
        return;
    if (!data) {
        ReportUnreadable("没有数据");
        FinishAsyncLoad();
        return;
    }
    _assetBundleCreateRequest = Engine::AssetBundle::LoadFromMemoryAsync(std::move(*data), AssetBundleName);
    // Creation is awaited by a separate task, so the task of LoadAssetBundleAsync can end before
    // the bundle exists. Callers must wait on their signal, not on that task.
    Tasks::Adopt(AwaitCreation(_assetBundleCreateRequest));
}

// Holds its own pointer to the request. UnLoad and Park clear the member and a new load sets
// another, so comparing the two tells whether this load is still current.
Tasks::Task<> LoadBase::AwaitCreation(std::shared_ptr<Engine::AssetBundleCreateRequest> request)
{
    auto keep = shared_from_this();
    InFlight running;
    co_await request->Completion();
    // Released (or reset) before the creation ended: the request is not this load's any more.
    if (_assetBundleCreateRequest != request || _loadState != LoadState::Loading)
        co_return;
    AssetBundle = request->assetBundle();
    if (!AssetBundle)
        ReportUnreadable(request->error());
    FinishAsyncLoad();
}

void LoadBase::FinishAsyncLoad()
{
    ++_generation;
    // Runs while the state is still Loading, so a waiter that gives its reference back only lowers
    // the count; whether to park is decided once, at the end.
    CompleteWaiters();
    _loadState = LoadState::Finish;
    DropIfFailed();
    // Every load that wanted it may have been released while it loaded.
    if (_refCount <= 0)
        Park();
}

void LoadBase::DropIfFailed()
{
    if (AssetBundle)
        return;
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto package = registry.find(_bundlePackageName);
    // The package may have been uninitialised during the load; then there is no record to replace.
    if (package == registry.end())
        return;
    package->second->ReplaceLoader(*this);
}

void LoadBase::ForceLoadFinish(std::string const& bundlePackageName)
{
    auto keep = shared_from_this();
    if (_loadState == LoadState::Finish)
        return;
    if (_loadState == LoadState::Loading && _assetBundleCreateRequest) {
        AssetLogHelper::LogError("触发强制加载, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: " + FilePath + "\nAssetBundle包名: " + AssetBundleName);
        AssetBundle = _assetBundleCreateRequest->assetBundle();
        return;
    }
    ++_generation;
    _bundlePackageName = bundlePackageName;
    AssetBundle = LoadNow(bundlePackageName);
    // Ends like an asynchronous load because no reference was taken: with a count of 0 the loader
    // is parked immediately instead of staying loaded unwanted.
    FinishAsyncLoad();
}

// Call it before the load starts: a read receives the probe pointer when it begins, so one already
// running does not report to a probe created later.
void LoadBase::OpenProgress()
{
    if (!_loadProgress)
        _loadProgress = std::make_unique<WebLoadProgress>();
}

float LoadBase::GetProgress() const
{
    if (!_loadProgress) {
        AssetLogHelper::LogError("未打开进度统计无法获取进度");
        return 0;
    }
    switch (_loadState) {
    case LoadState::NoLoad:
        return 0;
    case LoadState::Finish:
        return 1;
    case LoadState::Loading:
        break;
    }
    // Creation fills the upper half: at 0.4 the result is (0.4 + 1) * 0.5 = 0.7. A file read at
    // 0.6 gives 0.3 below. With neither operation at hand, the midpoint 0.5 is returned.
    if (_assetBundleCreateRequest)
        return (_assetBundleCreateRequest->progress() + 1) * 0.5f;
    if (_loadProgress->WeqOperation)
        return _loadProgress->WeqOperation->Progress() * 0.5f;
    return 0.5f;
}

void LoadBase::UnLoad()
{
    // Together with clearing the request, this cuts off both halves of a running load: a late read
    // fails the generation check, and a late creation no longer matches the member.
    ++_generation;
    _assetBundleCreateRequest.reset();
    if (auto* bundle = AssetBundle.Get())
        bundle->Unload(true);
    AssetBundle = nullptr;
    _loadState = LoadState::NoLoad;
}

}
