/*
 * Holds the state of one package and offers the AssetComponent operations with the package name
 * filled in. The forwarding methods pass the name and not the record itself. The other code here
 * prepares the bundle key and swaps a loader record for an unloaded copy.
 */
#include "content/runtime/bundle_runtime_info.h"

#include "platform/core/utf8.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_group.h"

namespace Tolva {

BundleRuntimeInfo::BundleRuntimeInfo(std::string bundlePackageName, std::optional<std::string_view> secretKey)
    : BundlePackageName(std::move(bundlePackageName))
{
    // The key is converted to UTF-16 once, here, and Key() then hands out views of the stored
    // text.
    if (secretKey) {
        Encrypt = true;
        SecretKey = Velmor::Utf8ToUtf16(*secretKey);
    }
}

namespace {

template<typename Loader>
void ReplaceIn(NameMap<Loader>& records, LoadBase const& loader)
{
    auto found = records.find(loader.FilePath);
    // Compared by address, not only by path: if the record has already been replaced, a late call
    // with the old loader must not throw away the newer one.
    if (found == records.end() || found->second.get() != &loader)
        return;
    // A new object is made and the old one is not reset, because others may still share the old
    // loader. Only the manifest fields are carried over, and everything else starts at its
    // defaults.
    auto fresh = std::make_shared<Loader>();
    fresh->FilePath = found->second->FilePath;
    fresh->AssetBundleName = found->second->AssetBundleName;
    if constexpr (requires { fresh->DependFileName; })
        fresh->DependFileName = found->second->DependFileName;
    // This drops the map's ownership of the old loader. Unless someone else holds it, `loader` is
    // a dangling reference from here on.
    found->second = std::move(fresh);
}

}

void BundleRuntimeInfo::ReplaceLoader(LoadBase const& loader)
{
    // LoadType must match the concrete class, as it selects the dictionary that is searched. Null
    // belongs to no dictionary and is ignored.
    switch (loader.LoadType) {
    case LoadType::File:
        ReplaceIn(LoadFileDic, loader);
        break;
    case LoadType::Depend:
        ReplaceIn(LoadDependDic, loader);
        break;
    case LoadType::Group:
        ReplaceIn(LoadGroupDic, loader);
        break;
    case LoadType::Null:
        break;
    }
}

std::optional<std::u16string_view> BundleRuntimeInfo::Key() const
{
    if (!Encrypt)
        return std::nullopt;
    // The view points into SecretKey, so it must not outlive this record or a change of that
    // string.
    return std::u16string_view(SecretKey);
}

Engine::Ref<Engine::Asset> BundleRuntimeInfo::Load(std::string const& assetPath)
{
    return AssetComponent::Load(assetPath, BundlePackageName);
}

Engine::Ref<Engine::Asset> BundleRuntimeInfo::Load(std::shared_ptr<LoadHandler>& loadHandler, std::string const& assetPath, Pooling isPool)
{
    return AssetComponent::Load(loadHandler, assetPath, isPool, BundlePackageName);
}

Tasks::Task<Engine::Ref<Engine::Asset>> BundleRuntimeInfo::LoadAsync(std::string assetPath)
{
    return AssetComponent::LoadAsync(std::move(assetPath), BundlePackageName);
}

Tasks::Task<Engine::Ref<Engine::Asset>> BundleRuntimeInfo::LoadAsync(std::shared_ptr<LoadHandler>& loadHandler, std::string assetPath, Pooling isPool)
{
    return AssetComponent::LoadAsync(loadHandler, std::move(assetPath), isPool, BundlePackageName);
}

std::shared_ptr<LoadSceneHandler> BundleRuntimeInfo::LoadScene(std::string const& scenePath)
{
    return AssetComponent::LoadScene(scenePath, BundlePackageName);
}

Tasks::Task<std::shared_ptr<LoadSceneHandler>> BundleRuntimeInfo::LoadSceneAsync(std::string scenePath)
{
    return AssetComponent::LoadSceneAsync(std::move(scenePath), BundlePackageName);
}

Tasks::Task<> BundleRuntimeInfo::LoadSceneAsync(std::shared_ptr<LoadSceneHandler>& loadSceneHandler, std::string scenePath)
{
    return AssetComponent::LoadSceneAsync(loadSceneHandler, std::move(scenePath), BundlePackageName);
}

// Finds the package again by name in the registry. On a record that is still held after
// UnInitializePackage, this logs an error, or acts on a newer package registered under the same
// name.
void BundleRuntimeInfo::UnLoadByPath(std::string const& assetPath)
{
    AssetComponent::UnLoadByPath(assetPath, BundlePackageName);
}

}
