#include "platform/engine/assets/asset_bundle.h"

#include "platform/core/verify.h"
#include "platform/engine/assets/asset_bundle_decoder.h"
#include "platform/engine/scenes/scene_source.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/task_completion_source.h"
#include "platform/tasks/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>

namespace Engine {

struct AssetBundle::Impl {
    std::string registeredName; // the registry's key, whatever happens to Object::name
    Detail::DecodedBundle decoded;
    std::map<std::string, size_t, std::less<>> index;
    std::vector<std::unique_ptr<Asset>> loaded; // by entry index; null until first loaded
};

namespace {

// What the engine owns of bundles; see AssetBundle in the header.
struct Registry {
    std::vector<std::unique_ptr<AssetBundle>> bundles; // load order
    std::set<std::string, std::less<>> names;          // loaded or being created
    std::vector<std::unique_ptr<Asset>> released;       // kept by Unload(false)
};

std::optional<std::string> FindScene(std::string_view scenePath);

Registry& Bundles()
{
    // Never destroyed: bundles hold engine objects, whose own registry may be gone at exit.
    static Registry* registry = [] {
        auto* made = new Registry;
        AddSceneSource(FindScene).Release(); // for the life of the process, as the registry
        return made;
    }();
    return *registry;
}

// By exact entry name first; then, for a bare name, by file name without extension, the way the
// scene manager finds build-list scenes (the first bundle in load order wins).
std::optional<std::string> FindScene(std::string_view scenePath)
{
    for (auto const& bundle : Bundles().bundles)
        if (auto const* text = bundle->SceneText(scenePath))
            return *text;
    if (scenePath.empty() || scenePath.find('/') != std::string_view::npos)
        return std::nullopt;
    for (auto const& bundle : Bundles().bundles)
        for (auto const& path : bundle->GetAllScenePaths())
            if (Detail::AssetNameOf(path) == scenePath)
                return *bundle->SceneText(path);
    return std::nullopt;
}

Velmor::Error NameInUse(std::string const& name)
{
    return { "asset bundle '" + name + "' cannot be loaded: a bundle of the same name is already loaded or being loaded" };
}

// Decoding allocates what the file asks for (within limits); running out of memory fails the bundle
// instead of the process or the pool thread.
Velmor::Result<Detail::DecodedBundle> Decode(std::span<uint8_t const> bytes, std::string const& name, std::atomic<float>* progress)
{
    try {
        return Detail::DecodeAssetBundle(bytes, name, progress);
    } catch (std::bad_alloc const&) {
        return Velmor::Error { "asset bundle '" + name + "': out of memory while decoding" };
    }
}

// Takes the name already reserved in the registry.
AssetBundle* Register(std::string const& name, Detail::DecodedBundle decoded)
{
    auto impl = std::make_unique<AssetBundle::Impl>();
    impl->registeredName = name;
    impl->decoded = std::move(decoded);
    for (size_t i = 0; i < impl->decoded.entries.size(); ++i)
        impl->index.emplace(impl->decoded.entries[i].name, i);
    impl->loaded.resize(impl->decoded.entries.size());
    auto bundle = std::make_unique<AssetBundle>(std::move(impl));
    bundle->name = name;
    auto* raw = bundle.get();
    Bundles().bundles.push_back(std::move(bundle));
    return raw;
}

// The decoding job of one asynchronous creation, shared by the pool thread and the main thread:
// whichever claims it first decodes; the other waits for it (the main thread) or leaves (the pool).
struct CreationWork {
    std::vector<uint8_t> bytes;
    std::string name;
    std::atomic<float> progress { 0 };

    enum class Phase { Queued, Running, Done };
    std::mutex mutex;
    std::condition_variable finished;
    Phase phase = Phase::Queued;
    std::optional<Velmor::Result<Detail::DecodedBundle>> result;

    bool Claim()
    {
        std::lock_guard lock(mutex);
        if (phase != Phase::Queued)
            return false;
        phase = Phase::Running;
        return true;
    }
    void Decode()
    {
        auto decoded = Engine::Decode(bytes, name, &progress);
        std::vector<uint8_t>().swap(bytes);
        {
            std::lock_guard lock(mutex);
            result.emplace(std::move(decoded));
            phase = Phase::Done;
        }
        finished.notify_all();
    }
    void WaitDone()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return phase == Phase::Done; });
    }
};

}

// Main thread only, apart from `work`.
struct AssetBundleCreateRequest::Impl {
    std::string name;
    std::shared_ptr<CreationWork> work;
    bool finalized = false;
    bool signalled = false;
    Ref<AssetBundle> bundle;
    std::string error;
    Tasks::TaskCompletionSource<> completion;

    // Turns the finished work into a bundle or an error; once.
    void Finalize()
    {
        if (finalized)
            return;
        finalized = true;
        auto result = std::move(*work->result);
        work.reset();
        if (!result) {
            error = result.GetError().message;
            Bundles().names.erase(name);
            return;
        }
        bundle = Register(name, std::move(result).Value());
    }
    void Signal()
    {
        if (std::exchange(signalled, true))
            return;
        completion.SetResult();
    }
};

AssetBundleCreateRequest::AssetBundleCreateRequest(std::shared_ptr<Impl> impl)
    : _impl(std::move(impl))
{
}

float AssetBundleCreateRequest::progress() const
{
    return _impl->finalized ? 1.f : _impl->work->progress.load(std::memory_order_relaxed);
}

bool AssetBundleCreateRequest::isDone() const
{
    return _impl->finalized;
}

AssetBundle* AssetBundleCreateRequest::assetBundle()
{
    if (!_impl->finalized) {
        auto& work = *_impl->work;
        if (work.Claim())
            work.Decode();
        else
            work.WaitDone();
        _impl->Finalize();
        // The completion still comes from a drain, as it would have without the forcing.
        Tasks::MainThread::Post([impl = _impl] { impl->Signal(); });
    }
    return _impl->bundle.Get();
}

std::string const& AssetBundleCreateRequest::error() const
{
    return _impl->error;
}

Tasks::Task<> AssetBundleCreateRequest::Completion()
{
    return _impl->completion.GetTask();
}

void AssetBundleCreateRequest::OnCompleted(std::function<void()> callback)
{
    _impl->completion.OnCompleted(std::move(callback));
}

// Main thread only.
struct AssetBundleRequest::Impl {
    Ref<AssetBundle> bundle;
    std::string assetName;
    AssetType type = AssetType::Any;
    bool done = false;
    bool signalled = false;
    Ref<Asset> asset;
    Tasks::TaskCompletionSource<> completion;

    void Finish()
    {
        if (std::exchange(done, true))
            return;
        if (auto* from = bundle.Get())
            asset = from->LoadAsset(assetName, type);
    }
    void Signal()
    {
        if (std::exchange(signalled, true))
            return;
        completion.SetResult();
    }
};

AssetBundleRequest::AssetBundleRequest(std::shared_ptr<Impl> impl)
    : _impl(std::move(impl))
{
}

bool AssetBundleRequest::isDone() const
{
    return _impl->done;
}

float AssetBundleRequest::progress() const
{
    return _impl->done ? 1.f : 0.f;
}

Asset* AssetBundleRequest::asset() const
{
    _impl->Finish();
    return _impl->asset.Get();
}

Tasks::Task<> AssetBundleRequest::Completion()
{
    return _impl->completion.GetTask();
}

void AssetBundleRequest::OnCompleted(std::function<void()> callback)
{
    _impl->completion.OnCompleted(std::move(callback));
}

AssetBundle::AssetBundle(std::unique_ptr<Impl> impl)
    : _impl(std::move(impl))
{
}

AssetBundle::~AssetBundle() = default;

Velmor::Result<AssetBundle*> AssetBundle::LoadFromMemory(std::span<uint8_t const> bytes, std::string name)
{
    auto& registry = Bundles();
    if (registry.names.contains(name))
        return NameInUse(name);
    auto decoded = TRY(Decode(bytes, name, nullptr));
    registry.names.insert(name);
    return Register(name, std::move(decoded));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes, std::string name)
{
    auto& registry = Bundles();
    auto impl = std::make_shared<AssetBundleCreateRequest::Impl>();
    impl->name = name;
    auto request = std::make_shared<AssetBundleCreateRequest>(impl);
    if (registry.names.contains(name)) {
        impl->finalized = true;
        impl->error = NameInUse(name).message;
        Tasks::MainThread::Post([impl] { impl->Signal(); });
        return request;
    }
    registry.names.insert(name);
    auto work = std::make_shared<CreationWork>();
    work->bytes = std::move(bytes);
    work->name = std::move(name);
    impl->work = work;
    // The request's state is only touched on the main thread: the pool hands it back through the
    // queue, so its last reference is never dropped on the pool thread either.
    Tasks::ThreadPool::Submit([work, impl]() mutable {
        if (work->Claim())
            work->Decode();
        Tasks::MainThread::Post([impl = std::move(impl)] {
            impl->Finalize();
            impl->Signal();
        });
    });
    return request;
}

Asset* AssetBundle::LoadAsset(std::string_view assetName, AssetType type)
{
    auto found = _impl->index.find(assetName);
    if (found == _impl->index.end())
        return nullptr;
    auto& entry = _impl->decoded.entries[found->second];
    if (type != AssetType::Any && type != entry.type)
        return nullptr;
    auto& slot = _impl->loaded[found->second];
    if (!slot)
        slot = Detail::MakeAsset(entry);
    return slot.get();
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view assetName, AssetType type)
{
    auto impl = std::make_shared<AssetBundleRequest::Impl>();
    impl->bundle = this;
    impl->assetName = assetName;
    impl->type = type;
    Tasks::MainThread::Post([impl] {
        impl->Finish();
        impl->Signal();
    });
    return std::make_shared<AssetBundleRequest>(impl);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    for (auto const& entry : _impl->decoded.entries)
        names.push_back(entry.name);
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const
{
    std::vector<std::string> paths;
    for (auto const& entry : _impl->decoded.entries)
        if (entry.type == AssetType::Scene)
            paths.push_back(entry.name);
    return paths;
}

bool AssetBundle::Contains(std::string_view assetName) const
{
    return _impl->index.contains(assetName);
}

std::string const* AssetBundle::SceneText(std::string_view scenePath) const
{
    auto found = _impl->index.find(scenePath);
    if (found == _impl->index.end())
        return nullptr;
    auto const& entry = _impl->decoded.entries[found->second];
    return entry.type == AssetType::Scene ? &std::get<std::string>(entry.payload) : nullptr;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    auto& registry = Bundles();
    auto found = std::find_if(registry.bundles.begin(), registry.bundles.end(), [this](auto const& bundle) { return bundle.get() == this; });
    VERIFY(found != registry.bundles.end(), "unloading a bundle that is not loaded");
    std::unique_ptr<AssetBundle> self = std::move(*found);
    registry.bundles.erase(found);
    registry.names.erase(_impl->registeredName);
    if (!unloadAllLoadedObjects)
        for (auto& asset : _impl->loaded)
            if (asset)
                registry.released.push_back(std::move(asset));
    self.reset(); // destroys this bundle and the assets it still owns
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles()
{
    std::vector<AssetBundle*> all;
    for (auto const& bundle : Bundles().bundles)
        all.push_back(bundle.get());
    return all;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects)
{
    for (auto* bundle : GetAllLoadedAssetBundles())
        bundle->Unload(unloadAllObjects);
    if (unloadAllObjects) {
        auto released = std::move(Bundles().released);
        Bundles().released.clear();
    }
}

}
