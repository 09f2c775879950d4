/*
 * Builds a resolver that holds its own copy of the directory, looks for the bundle among those
 * already loaded, reads it from the directory when none has that name, and then asks it for the
 * sprite.
 */
#include "tools/package_sprites.h"

#include "platform/core/regular_file.h"
#include "platform/engine/assets/asset_bundle.h"

#include <filesystem>

namespace Tools {

namespace {

constexpr uint64_t kMaxBundleBytes = 512u << 20;

}

Engine::UI::SpriteResolver PackageSprites(std::string directory)
{
    return [directory](std::string const& bundle, std::string const& path) -> Velmor::Result<Engine::Sprite*> {
        if (directory.empty())
            return Velmor::Error { "no package directory given (--package DIR)" };
        // Keeps the lookup to files directly in the directory: "ui/icons" and ".." are refused,
        // and so is an absolute path, which would replace the directory when joined to it.
        if (bundle.empty() || bundle.find_first_of("/\\:") != std::string::npos || bundle == "." || bundle == "..")
            return Velmor::Error { "\"" + bundle + "\" is not a bundle file name" };
        Engine::AssetBundle* found = nullptr;
        for (auto* loaded : Engine::AssetBundle::GetAllLoadedAssetBundles())
            if (loaded->name == bundle)
                found = loaded;
        if (!found) {
            auto file = (std::filesystem::path(directory) / bundle).string();
            auto opened = TRY(Velmor::RegularFile::Open(file, kMaxBundleBytes));
            auto bytes = TRY(opened.ReadAll());
            auto made = TRY(Engine::AssetBundle::LoadFromMemory(bytes, bundle));
            found = made;
        }
        // One error covers both a missing asset and one of another type.
        auto* sprite = dynamic_cast<Engine::Sprite*>(found->LoadAsset(path, Engine::AssetType::Sprite));
        if (!sprite)
            return Velmor::Error { "bundle \"" + bundle + "\" has no sprite \"" + path + "\"" };
        return sprite;
    };
}

}
