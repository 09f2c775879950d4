#pragma once

#include "platform/engine/objects/object.h"
#include "platform/core/result.h"
#include "platform/tasks/task.h"

#include <cstdint>
#include <functional>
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

// "TextAsset", "Texture2D", ... for messages; "Any" for the filter, "Unknown" for other values.
std::string_view AssetTypeName(AssetType type);

// An asset loaded from a bundle. The bundle owns it; Unload(true) destroys it, Unload(false) hands it
// to the engine (see AssetBundle). Its `name` is the entry's file name without folders and without
// the last extension ("Assets/UI/Icon.png" gives "Icon"). Main thread.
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

    // A copy of the tree, built as a scene load builds its objects, named after its root +
    // "(Clone)" and placed under `parent` (or in the active scene) keeping the root's stored local
    // values, which with InWorldSpace::Yes are its world position and rotation. Null, with the
    // error logged, for a tree that does not build (the log names the template).
    SceneObject* Instantiate(Transform* parent = nullptr, Object::InWorldSpace inWorldSpace = Object::InWorldSpace::No) const;
    // The same at a world position and rotation.
    SceneObject* Instantiate(Vector3 position, Quaternion rotation, Transform* parent = nullptr) const;
};

class AssetBundle;

// A bundle being created from bytes: checked and decoded on a pool thread, made on the main thread.
// Its completion is signalled exactly once, from a drain of the main-thread queue, also when
// assetBundle() forced it to finish earlier. Main thread.
class AssetBundleCreateRequest {
public:
    float progress() const; // 0..1; 1 once done
    bool isDone() const;
    // The bundle, forcing the creation to finish on the calling (main) thread if it has not
    // (waiting for a pool thread that is decoding it already). The same bundle every time; null
    // when creation failed (error() then says why) or once the bundle has been unloaded.
    AssetBundle* assetBundle();
    // Why creation failed; empty while pending and on success. Valid while the request lives.
    std::string const& error() const;
    // Completes on the main thread when creation is done (success or not). Any number of callers.
    Tasks::Task<> Completion();
    // Runs `callback` on the main thread when creation is done, at once if it is.
    void OnCompleted(std::function<void()> callback);

    struct Impl;
    explicit AssetBundleCreateRequest(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> _impl;
};

// A named asset being loaded from a bundle. It finishes from a drain of the main-thread queue, which
// also signals its completion (exactly once). Main thread.
class AssetBundleRequest {
public:
    bool isDone() const;
    float progress() const; // 0 or 1
    // The asset, loading it at once if the request has not finished. Null when the bundle has no
    // such asset of the requested type, or the bundle or asset is gone.
    Asset* asset() const;
    // Completes on the main thread when the request is done. Any number of callers.
    Tasks::Task<> Completion();
    void OnCompleted(std::function<void()> callback);

    struct Impl;
    explicit AssetBundleRequest(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> _impl;
};

// A loaded asset bundle (the file format is described in asset_bundle_format.h).
//
// Ownership: the engine's bundle registry owns every loaded bundle (in load order) until it is
// unloaded, and reserves each bundle's name from the start of its creation until then: a second
// bundle of a name that is loaded or being created fails. A bundle owns the assets loaded from it.
// Unload(false) moves those assets into the registry's list of released assets, where they live on
// (handles to them stay valid) until UnloadAllAssetBundles(true). Every entry is checked and decoded
// when the bundle is created, so a damaged bundle fails as a whole and never exists in part; so does
// one whose decoded images would take more than 1 GiB together.
// Loaded bundles are a scene source: the scene loader finds a scene file by its entry name, or by
// its bare name (file name without extension) when no entry has that exact name.
// Main thread.
class AssetBundle final : public Object {
public:
    std::string_view TypeName() const override { return "Engine.AssetBundle"; }

    // Creates a bundle from the bytes of a bundle file (copied as needed; `bytes` may go away after
    // the call). `name` becomes the bundle's name and is used in errors. The pointer is valid until
    // the bundle is unloaded.
    static Velmor::Result<AssetBundle*> LoadFromMemory(std::span<uint8_t const> bytes, std::string name);
    // The same, checked and decoded on a pool thread, completing on the main thread. A name in use
    // fails the request (from the next drain).
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes, std::string name);

    // Loads the named asset (of the given type, or any). Null when absent or of another type. The
    // same asset object is returned for repeated loads of the same name.
    Asset* LoadAsset(std::string_view assetName, AssetType type = AssetType::Any);
    // The same, finished from the next drain of the main-thread queue.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view assetName, AssetType type = AssetType::Any);

    // Entry names in file order; the names of the scene entries.
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool Contains(std::string_view assetName) const;
    // The scene file text of the scene entry with exactly this name, or null. Valid until the
    // bundle is unloaded. Reading it creates no asset.
    std::string const* SceneText(std::string_view scenePath) const;

    // Unloads the bundle; with `unloadAllLoadedObjects` every asset loaded from it is destroyed too
    // (handles to them read as none), without it they are kept (see above). The bundle object
    // itself is destroyed by this call; its name is free again afterwards.
    void Unload(bool unloadAllLoadedObjects);

    // Every loaded bundle, in load order. Valid until one of them is unloaded.
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    // Unloads every bundle (tests, reload); with `unloadAllObjects` also destroys the assets kept
    // by earlier Unload(false) calls. Creations still pending finish later as usual.
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    struct Impl;
    explicit AssetBundle(std::unique_ptr<Impl> impl);
    ~AssetBundle() override;

private:
    std::unique_ptr<Impl> _impl;
};

// Writes bundle files (content tools, tests). Payloads are stored as given: the caller provides the
// entry data in the form asset_bundle_format.h describes (SpritePayload builds a sprite's).
class AssetBundleWriter {
public:
    // Adds an entry. `name` must be non-empty UTF-8 of at most 4096 bytes and not added before;
    // `type` must not be Any.
    void Add(std::string name, AssetType type, std::vector<uint8_t> data);
    bool Contains(std::string_view name) const;
    // The bundle file bytes; entries in the order added, byte-for-byte stable for the same input.
    std::vector<uint8_t> Build() const;

    // A sprite entry's data: the rectangle (texture pixels) and pivot (fractions of the rectangle)
    // before the PNG file.
    static std::vector<uint8_t> SpritePayload(float rectX, float rectY, float rectWidth, float rectHeight, float pivotX, float pivotY, std::span<uint8_t const> png);

private:
    struct Entry {
        std::string name;
        AssetType type;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> _entries;
};

}
