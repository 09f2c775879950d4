#pragma once

#include "content/runtime/asset_component.h"
#include "content/fwd.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/objects/object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva {

template<typename T>
using NameMap = std::map<std::string, std::shared_ptr<T>, std::less<>>;

// One initialised package: its manifest records (loaders), its live handles and its key. Lives from
// Initialize until UnInitializePackage; owns its loaders and handles. Main thread.
class BundleRuntimeInfo {
public:
    // `secretKey` present (even empty): the package's bundles are decrypted with its characters.
    BundleRuntimeInfo(std::string bundlePackageName, std::optional<std::string_view> secretKey);

    NameMap<LoadFile> LoadFileDic;     // "FileLogs.txt" by asset path
    NameMap<LoadDepend> LoadDependDic; // "DependLogs.txt" by dependency name
    NameMap<LoadGroup> LoadGroupDic;   // "GroupLogs.txt" by group key
    std::vector<std::string> LoadGroupDicKey; // group keys in file order: the first contained one wins
    NameMap<LoadHandler> AllAssetLoadHandler; // shared handles by asset path
    std::map<uint32_t, std::shared_ptr<LoadHandlerBase>> UnLoadHandler; // every live handle by id
    std::string BundlePackageName;
    bool Encrypt = false;
    std::u16string SecretKey; // only when Encrypt
    Engine::Ref<Engine::AssetBundle> Shader; // the shader bundle once loaded

    // Puts a fresh copy of `loader`'s record (not loaded, no references) in its place, when `loader`
    // is this package's record; handles made from now on use the copy.
    void ReplaceLoader(LoadBase const& loader);

    // The key for the bundle readers: SecretKey when Encrypt, else none.
    std::optional<std::u16string_view> Key() const;

    // The AssetComponent operations of the same shape, with this package's name.
    Engine::Ref<Engine::Asset> Load(std::string const& assetPath);
    Engine::Ref<Engine::Asset> Load(std::shared_ptr<LoadHandler>& loadHandler, std::string const& assetPath, Pooling isPool = Pooling::No);
    template<typename T>
    Engine::Ref<T> Load(std::string const& assetPath) { return AssetComponent::Load<T>(assetPath, BundlePackageName); }
    template<typename T>
    Engine::Ref<T> Load(std::shared_ptr<LoadHandler>& loadHandler, std::string const& assetPath, Pooling isPool = Pooling::No)
    {
        return AssetComponent::Load<T>(loadHandler, assetPath, isPool, BundlePackageName);
    }
    Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::string assetPath);
    Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsync(std::shared_ptr<LoadHandler>& loadHandler, std::string assetPath, Pooling isPool = Pooling::No);
    template<typename T>
    Tasks::Task<Engine::Ref<T>> LoadAsync(std::string assetPath) { return AssetComponent::LoadAsync<T>(std::move(assetPath), BundlePackageName); }
    template<typename T>
    Tasks::Task<Engine::Ref<T>> LoadAsync(std::shared_ptr<LoadHandler>& loadHandler, std::string assetPath, Pooling isPool = Pooling::No)
    {
        return AssetComponent::LoadAsync<T>(loadHandler, std::move(assetPath), isPool, BundlePackageName);
    }
    std::shared_ptr<LoadSceneHandler> LoadScene(std::string const& scenePath);
    Tasks::Task<std::shared_ptr<LoadSceneHandler>> LoadSceneAsync(std::string scenePath);
    Tasks::Task<> LoadSceneAsync(std::shared_ptr<LoadSceneHandler>& loadSceneHandler, std::string scenePath);
    void UnLoadByPath(std::string const& assetPath);
};

}
