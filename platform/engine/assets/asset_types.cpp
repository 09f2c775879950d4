/*
 * Turns a decoded bundle entry into the runtime asset object that matches its type tag, and gives
 * type tags printable names. MakeAsset switches on the tag, takes the matching alternative out of
 * the entry's payload and, after the switch, names the asset through AssetNameOf. Bulk data such
 * as pixels and samples is moved out of the payload, so an entry should be converted once.
 */
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/assets/asset_bundle_decoder.h"

namespace Engine {

std::string_view AssetTypeName(AssetType type)
{
    switch (type) {
    case AssetType::Any: return "Any";
    case AssetType::TextAsset: return "TextAsset";
    case AssetType::Texture2D: return "Texture2D";
    case AssetType::Sprite: return "Sprite";
    case AssetType::Shader: return "Shader";
    case AssetType::AudioClip: return "AudioClip";
    case AssetType::Scene: return "Scene";
    case AssetType::Template: return "Template";
    }
    // Covers a value that matches no case above, for instance one cast from a raw number.
    return "Unknown";
}

namespace Detail {

// Keeps what follows the last slash and drops only the last extension: "ui/play.png" gives "play",
// "a.tar.gz" gives "a.tar". A name ending in a slash gives an empty string.
std::string AssetNameOf(std::string_view entryName)
{
    auto slash = entryName.find_last_of('/');
    auto file = slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    auto dot = file.find_last_of('.');
    // A leading dot (".gitkeep") starts the name, it does not begin an extension.
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

namespace {

void Fill(Texture2D& texture, DecodedImage&& image)
{
    texture.width = image.width;
    texture.height = image.height;
    texture.pixels = std::move(image.pixels);
}

}

// The payload must hold the alternative that belongs to entry.type; on a mismatch std::get throws
// std::bad_variant_access.
std::unique_ptr<Asset> MakeAsset(DecodedEntry& entry)
{
    std::unique_ptr<Asset> asset;
    switch (entry.type) {
    case AssetType::TextAsset: {
        auto text = std::make_unique<TextAsset>();
        text->bytes = std::move(std::get<std::vector<uint8_t>>(entry.payload));
        asset = std::move(text);
        break;
    }
    case AssetType::Texture2D: {
        auto texture = std::make_unique<Texture2D>();
        Fill(*texture, std::move(std::get<DecodedImage>(entry.payload)));
        asset = std::move(texture);
        break;
    }
    case AssetType::Sprite: {
        auto& decoded = std::get<DecodedSprite>(entry.payload);
        auto sprite = std::make_unique<Sprite>();
        Fill(sprite->texture, std::move(decoded.image));
        // The naming after the switch reaches only the sprite itself, so its nested texture gets
        // the same name here.
        sprite->texture.name = AssetNameOf(entry.name);
        sprite->rectX = decoded.rectX;
        sprite->rectY = decoded.rectY;
        sprite->rectWidth = decoded.rectWidth;
        sprite->rectHeight = decoded.rectHeight;
        sprite->pivotX = decoded.pivotX;
        sprite->pivotY = decoded.pivotY;
        asset = std::move(sprite);
        break;
    }
    case AssetType::Shader: {
        auto shader = std::make_unique<Shader>();
        shader->source = std::move(std::get<std::string>(entry.payload));
        asset = std::move(shader);
        break;
    }
    case AssetType::AudioClip: {
        auto& decoded = std::get<DecodedAudio>(entry.payload);
        auto clip = std::make_unique<AudioClip>();
        clip->channels = decoded.channels;
        clip->frequency = decoded.frequency;
        clip->samples = decoded.samples;
        clip->data = std::move(decoded.data);
        asset = std::move(clip);
        break;
    }
    case AssetType::Scene: {
        auto scene = std::make_unique<SceneAsset>();
        // Copied rather than moved, so the entry still holds the scene text afterwards.
        scene->json = std::get<std::string>(entry.payload);
        asset = std::move(scene);
        break;
    }
    case AssetType::Template: {
        auto templ = std::make_unique<TemplateObject>();
        templ->json = std::move(std::get<std::string>(entry.payload));
        asset = std::move(templ);
        break;
    }
    // No concrete asset corresponds to this tag. Returning here also skips the naming below, which
    // needs an object.
    case AssetType::Any:
        return nullptr;
    }
    asset->name = AssetNameOf(entry.name);
    return asset;
}

}

}
