#pragma once

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/assets/png_decoder.h"
#include "platform/engine/assets/wav_decoder.h"
#include "platform/core/result.h"

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine::Detail {

struct DecodedSprite {
    DecodedImage image;
    float rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
    float pivotX = 0, pivotY = 0;
};

// What an entry holds once checked and decoded: raw bytes (text asset), an image (texture), a
// sprite, text (shader, scene, template) or audio. Plain data: built on any thread; engine
// objects are made from it on the main thread.
using DecodedPayload = std::variant<std::vector<uint8_t>, DecodedImage, DecodedSprite, std::string, DecodedAudio>;

struct DecodedEntry {
    std::string name;
    AssetType type;
    DecodedPayload payload;
};

// Every entry of a bundle file, checked and decoded, in file order.
struct DecodedBundle {
    std::vector<DecodedEntry> entries;
};

// The decoded images (textures and sprites) of one bundle may take at most this many bytes
// together. PNG packs a plain image some 30,000 to 1, so a bundle of a few hundred KiB could
// otherwise ask for gigabytes; the per-image side limit alone does not stop that.
inline constexpr size_t kMaxDecodedImageBytes = size_t(1) << 30;

// Checks a whole bundle file and decodes every entry; nothing is kept on failure. `bundleName`
// appears in every error, with the entry concerned. `progress`, when given, moves from 0 towards 1
// as entries are decoded. `maxImageBytes` bounds the decoded images together (tests lower it).
// Any thread; touches no engine state.
Velmor::Result<DecodedBundle> DecodeAssetBundle(std::span<uint8_t const> file, std::string_view bundleName, std::atomic<float>* progress = nullptr, size_t maxImageBytes = kMaxDecodedImageBytes);

}

namespace Engine::Detail {

// The engine asset for a decoded entry, taking the entry's payload (a scene's text is copied: the
// scene source keeps reading it from the entry). Main thread.
std::unique_ptr<Asset> MakeAsset(DecodedEntry& entry);

// An asset's name for an entry name: the file name without folders and without its last extension.
std::string AssetNameOf(std::string_view entryName);

}
