// libFuzzer target for the asset bundle reader: any bytes either make a bundle whose every asset
// loads and unloads again, or fail with an error, leaving nothing behind.
//
//   asset_bundle_fuzz --seeds DIR      writes a small seed bundle per asset type into DIR, then exits
//   asset_bundle_fuzz CORPUS [flags]   fuzzes (libFuzzer's flags)

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/assets/asset_bundle_format.h"
#include "platform/tasks/main_thread.h"
#include "tests/platform/engine/assets/test_media.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace Engine;

// A broken invariant is a fault to report: abort so libFuzzer keeps the input.
void Check(bool holds, char const* what)
{
    if (!holds) {
        std::fprintf(stderr, "asset_bundle_fuzz: %s\n", what);
        std::abort();
    }
}

std::vector<uint8_t> Pixels(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 37);
    return pixels;
}

std::vector<std::pair<char const*, std::vector<uint8_t>>> Seeds()
{
    using TestMedia::Bytes;
    auto bundle = [](std::initializer_list<std::tuple<char const*, AssetType, std::vector<uint8_t>>> entries) {
        AssetBundleWriter writer;
        for (auto const& [name, type, data] : entries)
            writer.Add(name, type, data);
        return writer.Build();
    };
    auto png = TestMedia::EncodePng(3, 2, Pixels(3, 2));
    auto grey = TestMedia::EncodePng(4, 4, std::vector<uint8_t>(16, 99), 0 /* PNG_FORMAT_GRAY */);
    auto sprite = AssetBundleWriter::SpritePayload(1, 0, 2, 2, 0.5f, 0, TestMedia::EncodePng(4, 4, Pixels(4, 4)));
    auto wav = TestMedia::EncodeWav(2, 22050, { 0, -1, 32767, -32768, 1234, -4321 });
    return {
        { "empty.ab", bundle({}) },
        { "text.ab", bundle({ { "Assets/a.txt", AssetType::TextAsset, Bytes("hello") }, { "Assets/e.txt", AssetType::TextAsset, {} } }) },
        { "texture.ab", bundle({ { "Assets/UI/Icon.png", AssetType::Texture2D, png }, { "Assets/UI/Grey.png", AssetType::Texture2D, grey } }) },
        { "sprite.ab", bundle({ { "Assets/UI/Button.png", AssetType::Sprite, sprite } }) },
        { "shader.ab", bundle({ { "Sprite", AssetType::Shader, Bytes("Shader \"Sprites/Default\" {}") } }) },
        { "audio.ab", bundle({ { "Assets/Audio/Click.wav", AssetType::AudioClip, wav } }) },
        { "scene.ab", bundle({ { "Assets/Scenes/Game.unity", AssetType::Scene, Bytes(R"({"objects":[{"id":1,"name":"Main Camera","active":true}]})") } }) },
        { "template.ab", bundle({ { "Assets/Prefabs/Enemy.prefab", AssetType::Template, Bytes(R"({"objects":[{"id":1,"name":"Enemy","parent":null}]})") } }) },
        { "mixed.ab", bundle({ { "资源/图标.txt", AssetType::TextAsset, Bytes("x") }, { "b.png", AssetType::Texture2D, png }, { "c.wav", AssetType::AudioClip, wav }, { "d.unity", AssetType::Scene, Bytes("[]") } }) },
    };
}

void WriteSeeds(std::filesystem::path const& dir)
{
    std::filesystem::create_directories(dir);
    for (auto const& [name, bytes] : Seeds()) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
        Check(bool(out), "cannot write a seed file");
    }
}

// Every asset of the bundle, loaded by name (any type, then its own type) and checked.
void LoadEverything(AssetBundle& bundle)
{
    for (auto const& name : bundle.GetAllAssetNames()) {
        Check(bundle.Contains(name), "a listed name is not contained");
        Asset* asset = bundle.LoadAsset(name);
        Check(asset != nullptr, "a listed asset does not load");
        Check(bundle.LoadAsset(name, asset->Type()) == asset, "a second load gives another asset");
        Check(bundle.LoadAsset(name, asset->Type() == AssetType::TextAsset ? AssetType::Shader : AssetType::TextAsset) == nullptr, "a load of another type succeeds");
        if (auto* texture = dynamic_cast<Texture2D*>(asset)) {
            Check(texture->width > 0 && texture->height > 0 && texture->pixels.size() == size_t(texture->width) * size_t(texture->height) * 4, "texture size and pixels disagree");
        } else if (auto* sprite = dynamic_cast<Sprite*>(asset)) {
            auto const& t = sprite->texture;
            Check(t.pixels.size() == size_t(t.width) * size_t(t.height) * 4, "sprite texture size and pixels disagree");
            Check(sprite->rectX >= 0 && sprite->rectY >= 0 && sprite->rectX + sprite->rectWidth <= float(t.width) && sprite->rectY + sprite->rectHeight <= float(t.height), "sprite rectangle outside its texture");
        } else if (auto* clip = dynamic_cast<AudioClip*>(asset)) {
            Check(clip->channels > 0 && clip->frequency > 0 && clip->data.size() == size_t(clip->samples) * size_t(clip->channels), "audio clip sizes disagree");
            (void)clip->length();
        }
    }
    for (auto const& path : bundle.GetAllScenePaths())
        Check(bundle.SceneText(path) != nullptr, "a scene path has no text");
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc == 3 && std::string_view((*argv)[1]) == "--seeds") {
        WriteSeeds((*argv)[2]);
        std::exit(0);
    }
    Tasks::MainThread::BindToCurrentThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace BundleFormat;
    // Seal the header over whatever the mutation made, so the reader looks past the checksum.
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= kHeaderSize) {
        WriteU64(file.data() + 16, file.size());
        WriteU32(file.data() + kChecksumOffset, Checksum(file));
    }
    size_t live = Object::LiveCount();
    // Synchronous only: the pool decodes with the same function, and pool state that outlives a
    // run makes libFuzzer scan for leaks after it, which costs ten times the run.
    auto result = AssetBundle::LoadFromMemory(file, "fuzz.ab");
    if (!result) {
        Check(result.GetError().message.starts_with("asset bundle 'fuzz.ab': "), "an error without the bundle's name");
        Check(AssetBundle::GetAllLoadedAssetBundles().empty(), "a failed bundle is loaded");
    } else {
        AssetBundle* bundle = result.Value();
        LoadEverything(*bundle);
        // Both ways of unloading: destroying the assets with the bundle, or keeping them until the end.
        bool keepAssets = size & 1;
        bundle->Unload(!keepAssets);
        if (keepAssets)
            AssetBundle::UnloadAllAssetBundles(true);
        Check(AssetBundle::GetAllLoadedAssetBundles().empty(), "an unloaded bundle is still loaded");
    }
    Tasks::MainThread::Drain();
    Check(Object::LiveCount() == live, "objects outlived their bundle");
    return 0;
}
