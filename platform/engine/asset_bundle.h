#pragma once

#include "platform/engine/object.h"
#include "platform/result.h"
#include "platform/tasks/task.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Asset types as stored in a bundle's entry table (32-bit).
enum class AssetType : uint32_t {
    Any = 0, // only as a filter
    TextAsset = 1,
    Texture2D = 2,
    Sprite = 3,
    Shader = 4,
    AudioClip = 5,
    Scene = 6,
    Template = 7,
};

std::string_view AssetTypeName(AssetType type);

// An asset loaded from a bundle. The bundle owns it; Unload(true) destroys it.
class Asset : public Object {
public:
    virtual AssetType Type() const = 0;
};

class TextAsset final : public Asset {
public:
    AssetType Type() const override { return AssetType::TextAsset; }
    std::string_view TypeName() const override { return "Engine.TextAsset"; }
    std::vector<uint8_t> bytes;
    std::string_view text() const { return { reinterpret_cast<char const*>(bytes.data()), bytes.size() }; }
};

// RGBA8 pixels decoded from PNG, rows top to bottom.
class Texture2D final : public Asset {
public:
    AssetType Type() const override { return AssetType::Texture2D; }
    std::string_view TypeName() const override { return "Engine.Texture2D"; }
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// A rectangle of a texture (the sprite entry carries its own PNG and rectangle).
class Sprite final : public Asset {
public:
    AssetType Type() const override { return AssetType::Sprite; }
    std::string_view TypeName() const override { return "Engine.Sprite"; }
    Texture2D texture;
    float rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
    float pivotX = 0.5f, pivotY = 0.5f;
};

class Shader final : public Asset {
public:
    AssetType Type() const override { return AssetType::Shader; }
    std::string_view TypeName() const override { return "Engine.Shader"; }
    std::string source;
};

// PCM audio from a WAV entry.
class AudioClip final : public Asset {
public:
    AssetType Type() const override { return AssetType::AudioClip; }
    std::string_view TypeName() const override { return "Engine.AudioClip"; }
    int channels = 0;
    int frequency = 0;
    int samples = 0; // per channel
    std::vector<int16_t> data;
    float length() const { return frequency ? float(samples) / float(frequency) : 0.f; }
};

// A scene file (JSON) stored in a bundle; the scene loader opens it by path.
class SceneAsset final : public Asset {
public:
    AssetType Type() const override { return AssetType::Scene; }
    std::string_view TypeName() const override { return "Engine.SceneAsset"; }
    std::string json;
};

// A template object (JSON object tree in the scene file's object form), instantiated as copies.
class TemplateObject final : public Asset {
public:
    AssetType Type() const override { return AssetType::Template; }
    std::string_view TypeName() const override { return "Engine.GameObject"; }
    std::string json;
};

class AssetBundle;

// A bundle being created from bytes on a worker thread.
class AssetBundleCreateRequest {
public:
    float progress() const; // 0..1; 1 once done
    bool isDone() const;
    // The bundle, forcing the creation to finish on the calling (main) thread if it has not.
    // Null when creation failed; error() then says why.
    AssetBundle* assetBundle();
    std::string const& error() const;
    // Completes on the main thread when creation is done (success or not).
    Tasks::Task<> Completion();

    struct Impl;
    explicit AssetBundleCreateRequest(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> _impl;
};

// A named asset being loaded from a bundle.
class AssetBundleRequest {
public:
    bool isDone() const;
    float progress() const;
    Asset* asset() const; // null when not found
    Tasks::Task<> Completion();

    struct Impl;
    explicit AssetBundleRequest(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> _impl;
};

// A loaded asset bundle. The engine keeps every loaded bundle until it is unloaded.
class AssetBundle final : public Object {
public:
    std::string_view TypeName() const override { return "Engine.AssetBundle"; }

    // Creates a bundle from the bytes of a bundle file. `name` is used in errors. Main thread.
    static Velmor::Result<AssetBundle*> LoadFromMemory(std::span<uint8_t const> bytes, std::string name);
    // The same, decoded on a worker thread, completing on the main thread.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes, std::string name);

    // Loads the named asset (of the given type, or any). Null when absent. The same asset object is
    // returned for repeated loads of the same name.
    Asset* LoadAsset(std::string_view assetName, AssetType type = AssetType::Any);
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view assetName, AssetType type = AssetType::Any);

    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool Contains(std::string_view assetName) const;

    // Unloads the bundle; with `unloadAllLoadedObjects` every asset loaded from it is destroyed too.
    // The bundle object itself is destroyed by this call.
    void Unload(bool unloadAllLoadedObjects);

    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    // Unloads every bundle (tests, reload).
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    struct Impl;
    explicit AssetBundle(std::unique_ptr<Impl> impl);
    ~AssetBundle() override;

private:
    std::unique_ptr<Impl> _impl;
};

// Writes bundle files (content tools, tests).
class AssetBundleWriter {
public:
    void Add(std::string name, AssetType type, std::vector<uint8_t> data);
    // The bundle file bytes; entries in the order added, byte-for-byte stable for the same input.
    std::vector<uint8_t> Build() const;

private:
    struct Entry {
        std::string name;
        AssetType type;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> _entries;
};

}
