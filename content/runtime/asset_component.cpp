/*
 * Holds the state of the content runtime and the facade's package start-up, shader loading and
 * reset. Initialize registers a record, InitializeRegistered fills it from three manifests read
 * one by one, and LoadShaderBundle then adds the shader bundle that LoadShader and LoadShaderAsync
 * read from. Everything shares the one ContentState without locks, as it runs on the main thread.
 * The registry can change at each co_await, so the start-up coroutines look their record up again
 * after waiting before they treat it as registered.
 */
#include "content/runtime/asset_component.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_component_state.h"
#include "content/runtime/asset_log_helper.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_group.h"
#include "content/format/bundle_file_name.h"
#include "content/runtime/manifest_reader.h"
#include "content/format/verify_helper.h"
#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/web/web_request.h"
#include "content/format/package_file_names.h"

#include <algorithm>
#include <filesystem>

namespace Tolva {

namespace fs = std::filesystem;

AssetComponentState& ContentState()
{
    // Constructed on first use, so code running during static initialisation can already reach it.
    static AssetComponentState state;
    return state;
}

namespace {
// Only the side effect of the initialiser matters: it hands Reset to the process state under the
// Facades stage.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Tolva::AssetComponent", Velmor::ProcessState::Stage::Facades, [] { AssetComponent::Reset(); });
}

// Held as a local in a coroutine, the object counts that operation until the frame ends, also when
// it ends by an exception.
InFlight::InFlight()
{
    ++ContentState().inFlight;
}

InFlight::~InFlight()
{
    --ContentState().inFlight;
}

int AssetComponent::OperationsInFlight()
{
    return ContentState().inFlight;
}

RuntimeInfoRegistry& AssetComponent::BundleNameToRuntimeInfo()
{
    return ContentState().bundleNameToRuntimeInfo;
}

std::string AssetComponent::BundleFileExistPath(std::string_view bundlePackageName, std::string_view fileName)
{
    // Bundle names use "\" between directories where the content tool ran on Windows; here the
    // separator is "/", as the downloads write them.
    std::string name(fileName);
    std::replace(name.begin(), name.end(), '\\', '/');
    auto local = fs::path(AssetComponentConfig::LocalBundlePath.Get()) / bundlePackageName / name;
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Local)
        return local.string();
    auto hot = fs::path(AssetComponentConfig::HotfixPath.Get()) / bundlePackageName / name;
    std::error_code error;
    // A directory of that name does not count as a hotfix file. The local path is the fallback and
    // is not checked for existence, so a missing file shows up only when it is read.
    if (fs::exists(hot, error) && !fs::is_directory(hot, error)) {
        // A "%" in the path would read as an escape in the URL.
        std::string url = "file://";
        for (char c : fs::absolute(hot, error).string()) {
            if (c == '%')
                url += "%25";
            else
                url.push_back(c);
        }
        return url;
    }
    return local.string();
}

std::shared_ptr<BundleRuntimeInfo> AssetComponent::GetBundleRuntimeInfo(PackageName const& bundlePackageName)
{
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop)
        AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    if (bundlePackageName) {
        if (auto it = registry.find(*bundlePackageName); it != registry.end())
            return it->second;
    }
    AssetLogHelper::LogError("初始化的分包里没有这个分包: " + bundlePackageName.value_or(""));
    return nullptr;
}

// Not a coroutine itself: refusals come back as finished tasks, and an accepted name is in the
// registry before the first wait. After a failed start the name stays taken, so another try is
// refused as a duplicate until the record is removed.
Tasks::Task<bool> AssetComponent::Initialize(std::optional<std::string> bundlePackageName, std::optional<std::string> secretKey)
{
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要初始化Bundle配置文件");
        return Tasks::Task<bool>::FromResult(false);
    }
    if (!bundlePackageName) {
        AssetLogHelper::LogError("初始化分包失败: 没有分包名");
        return Tasks::Task<bool>::FromResult(false);
    }
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    if (registry.contains(*bundlePackageName)) {
        AssetLogHelper::LogError(*bundlePackageName + " 重复初始化");
        return Tasks::Task<bool>::FromResult(false);
    }
    // Registered before the first read, so a second Initialize meanwhile is refused as a duplicate.
    auto info = std::make_shared<BundleRuntimeInfo>(*bundlePackageName, secretKey ? std::optional<std::string_view>(*secretKey) : std::nullopt);
    registry.emplace(*bundlePackageName, info);
    return InitializeRegistered(std::move(info));
}

namespace {

struct ManifestFile {
    std::string_view fileName;
    char const* missingMessage;
    // Parses the manifest text into the record; an error means the text is malformed.
    Velmor::Result<void> (*read)(std::string_view, BundleRuntimeInfo&);
};

constexpr ManifestFile kManifests[] = {
    { Tolva::kFileLogsFileName, "初始化分包未找到FileLogs 分包名: ", &ManifestReader::ReadFileLogs },
    { Tolva::kDependLogsFileName, "初始化分包未找到DependLogs 分包名: ", &ManifestReader::ReadDependLogs },
    { Tolva::kGroupLogsFileName, "初始化分包未找到GroupLogs 分包名: ", &ManifestReader::ReadGroupLogs },
};

}

// Takes the shared pointer by value, so the record outlives every wait even if it is removed from
// the registry meanwhile.
Tasks::Task<bool> AssetComponent::InitializeRegistered(std::shared_ptr<BundleRuntimeInfo> info)
{
    InFlight running;
    std::string name = info->BundlePackageName;
    // UnInitialize may run during any read (and Initialize again after it): then this package record
    // is no longer the registered one, and this initialisation has failed.
    auto stillRegistered = [&] {
        auto& registry = ContentState().bundleNameToRuntimeInfo;
        auto found = registry.find(name);
        // Comparing the pointer as well as the name matters: after UnInitialize and a new
        // Initialize the name is found again, but it belongs to another record.
        return found != registry.end() && found->second == info;
    };
    // One request after the other, each released as soon as its text is taken.
    for (auto const& manifest : kManifests) {
        auto request = Web::WebRequest::Get(BundleFileExistPath(name, manifest.fileName));
        co_await request->Completion();
        // Checked before the response is judged, so a removed package ends quietly with false
        // instead of logging a missing manifest.
        if (!stillRegistered()) {
            request->Release();
            co_return false;
        }
        if (!request->GetResponse().success) {
            AssetLogHelper::LogError(manifest.missingMessage + name);
            request->Release();
            co_return false;
        }
        // The body is moved out before the release and must live until the parser returns, as the
        // parser gets only a view of it.
        auto body = request->TakeBody();
        request->Release();
        // A malformed manifest fails the initialisation's awaitable with the format error.
        if (auto read = manifest.read(std::string_view(reinterpret_cast<char const*>(body.data()), body.size()), *info); !read)
            throw ManifestFormatError(read.GetError().message);
    }
    // Its outcome does not decide the result: a package whose shader bundle is absent or fails to
    // load still initialises with true. Only losing the registration during this wait gives false.
    co_await LoadShaderBundle(name);
    co_return stillRegistered();
}

// Reads and decrypts the bundle file, creates the bundle from memory and stores it in the record.
// Errors are logged and leave Shader unset.
Tasks::Task<> AssetComponent::LoadShaderBundle(std::string bundlePackageName)
{
    InFlight running;
    auto fileName = ShaderBundleFileName(bundlePackageName);
    auto location = BundleFileExistPath(bundlePackageName, fileName);
    // This reference stays valid across the waits, because Reset assigns into the same state
    // object. Iterators do not, hence the second find below.
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto found = registry.find(bundlePackageName);
    if (found == registry.end())
        co_return;
    // Keeps the record, and with it the key passed to the read, alive while the coroutine is
    // suspended.
    std::shared_ptr<BundleRuntimeInfo> info = found->second;
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = co_await VerifyHelper::GetDecryptDataAsync(location, nullptr, info->Key());
    } catch (std::exception const& error) {
        // `bytes` stays empty after an exception, so the check below ends this case too.
        AssetLogHelper::LogError("AssetBundle加载失败: " + fileName + "\n" + error.what());
    }
    // No shader bundle is no error: the package simply has none.
    if (!bytes)
        co_return;
    auto request = Engine::AssetBundle::LoadFromMemoryAsync(std::move(*bytes), fileName);
    co_await request->Completion();
    Engine::Ref<Engine::AssetBundle> bundle = request->assetBundle();
    if (!bundle) {
        AssetLogHelper::LogError("AssetBundle加载失败: " + fileName + "\n" + request->error());
        co_return;
    }
    auto current = registry.find(bundlePackageName);
    if (current == registry.end() || current->second != info) {
        // Un-initialised while the shader bundle was being created.
        bundle->Unload(true);
        co_return;
    }
    info->Shader = bundle;
}

// An absent package name means the default package here, unlike in GetBundleRuntimeInfo. An
// unknown package is logged, while a package without a shader bundle gives none silently.
Engine::Ref<Engine::Shader> AssetComponent::LoadShader(std::string const& shaderPath, PackageName const& bundlePackageName)
{
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) {
        AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
        return nullptr;
    }
    std::string name = bundlePackageName.value_or(AssetComponentConfig::DefaultBundlePackageName);
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto info = registry.find(name);
    if (info == registry.end()) {
        AssetLogHelper::LogError("加载Shader没有此分包: " + name);
        return nullptr;
    }
    auto* shaders = info->second->Shader.Get();
    if (!shaders)
        return nullptr;
    // The cast gives none when the asset is missing or is not a shader.
    return dynamic_cast<Engine::Shader*>(shaders->LoadAsset(shaderPath, Engine::AssetType::Shader));
}

Tasks::Task<Engine::Ref<Engine::Shader>> AssetComponent::LoadShaderAsync(std::string shaderPath, PackageName bundlePackageName)
{
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) {
        AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
        co_return nullptr;
    }
    std::string name = bundlePackageName.value_or(AssetComponentConfig::DefaultBundlePackageName);
    auto& registry = ContentState().bundleNameToRuntimeInfo;
    auto info = registry.find(name);
    if (info == registry.end()) {
        AssetLogHelper::LogError("加载Shader没有此分包: " + name);
        co_return nullptr;
    }
    auto* shaders = info->second->Shader.Get();
    if (!shaders)
        co_return nullptr;
    // Counted only from here, as the earlier returns start no engine request.
    InFlight running;
    auto request = shaders->LoadAssetAsync(shaderPath, Engine::AssetType::Shader);
    // The iterator and the raw bundle pointer are not used after this wait, since the package may
    // be gone by then.
    co_await request->Completion();
    co_return Engine::Ref<Engine::Shader>(dynamic_cast<Engine::Shader*>(request->asset()));
}

// Releases loaders and shader bundles while the maps still hold them, and only then replaces the
// state; the other way round there would be nothing left to walk.
void AssetComponent::Reset()
{
    auto& state = ContentState();
    // Every loader, also one still loading: its late read or creation then finds it released.
    auto release = [](auto& map) {
        for (auto& [name, loader] : map)
            loader->UnLoad();
    };
    for (auto& [name, info] : state.bundleNameToRuntimeInfo) {
        release(info->LoadFileDic);
        release(info->LoadDependDic);
        release(info->LoadGroupDic);
        if (auto* shader = info->Shader.Get())
            shader->Unload(true);
    }
    // Loaders in the second pool are in this one as well, so one pass reaches both.
    release(state.preUnLoadPool);
    // Operations still running will each subtract one when they end. With two of them running, a
    // count reset to 0 would end at -2.
    int inFlight = state.inFlight;
    state = AssetComponentState {};
    state.inFlight = inFlight;
    // A static of the class, not part of the state object, so it needs its own reset.
    _checkCount = 0;
    AssetComponentConfig::Reset();
}

}
