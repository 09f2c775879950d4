#pragma once

#include "platform/engine/assets/asset_bundle.h"

#include <stdexcept>
#include <string>

namespace Tolva {

// The bundle entry type that a typed load filters by.
template<typename T>
struct AssetTypeOf;
template<>
struct AssetTypeOf<Engine::Asset> {
    static constexpr Engine::AssetType value = Engine::AssetType::Any;
};
template<>
struct AssetTypeOf<Engine::TextAsset> {
    static constexpr Engine::AssetType value = Engine::AssetType::TextAsset;
};
template<>
struct AssetTypeOf<Engine::Texture2D> {
    static constexpr Engine::AssetType value = Engine::AssetType::Texture2D;
};
template<>
struct AssetTypeOf<Engine::Sprite> {
    static constexpr Engine::AssetType value = Engine::AssetType::Sprite;
};
template<>
struct AssetTypeOf<Engine::Shader> {
    static constexpr Engine::AssetType value = Engine::AssetType::Shader;
};
template<>
struct AssetTypeOf<Engine::AudioClip> {
    static constexpr Engine::AssetType value = Engine::AssetType::AudioClip;
};
template<>
struct AssetTypeOf<Engine::SceneAsset> {
    static constexpr Engine::AssetType value = Engine::AssetType::Scene;
};
template<>
struct AssetTypeOf<Engine::TemplateObject> {
    static constexpr Engine::AssetType value = Engine::AssetType::Template;
};

// A typed load met an asset of another type that a shared handle already holds.
class AssetTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `asset` as a T; none stays none; an asset of another type throws AssetTypeError.
template<typename T>
Engine::Ref<T> CastAsset(Engine::Ref<Engine::Asset> const& asset, std::string const& assetPath)
{
    Engine::Asset* object = asset.Get();
    if (!object)
        return nullptr;
    if (auto* typed = dynamic_cast<T*>(object))
        return typed;
    throw AssetTypeError("资源类型不匹配: " + assetPath + " 是 " + std::string(Engine::AssetTypeName(object->Type())) + ", 不是 "
        + std::string(Engine::AssetTypeName(AssetTypeOf<T>::value)));
}

}
