/*
 * Makes scene objects from JSON text or by copying a live object. Both routes end in
 * BuildAndPlace: a copy is first written out as a document, so it is built by the same code as a
 * template. The order there is build, place, adjust, then notify, so a script first hears of its
 * object when name and position are final.
 */
#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"
#include "platform/engine/scenes/scene_builder.h"

namespace Engine {

using Detail::Ctx;
using Detail::Lifecycle;
using Detail::SceneBuilder;
using Detail::SceneData;

namespace {

// Builds one root from `document` in a scene of its own, so nothing is notified before every
// field is read, then moves it into place and notifies.
Velmor::Result<SceneObject*> BuildAndPlace(nlohmann::json const& document, std::string_view source, Detail::ReferenceMode mode,
    Transform* parent, std::function<void(SceneObject&)> const& adjust)
{
    auto& ctx = Ctx();
    // Held as a handle: if the parent is gone by the time the root is placed, Get() gives null and
    // the root goes to the active scene.
    Ref<Transform> parentRef(parent);
    auto* staging = ctx.NewScene("", "", -1);
    auto built = SceneBuilder::Build(document, source, *staging, mode);
    if (!built) {
        ctx.FreeScene(staging);
        return built.GetError();
    }
    if (built.Value().size() != 1) {
        // Deletes the built objects before their scene is freed. The pointers in built.Value()
        // dangle from here on; only their count is still read, for the message.
        staging->roots.clear();
        ctx.FreeScene(staging);
        return Velmor::Error { std::string(source) + ": a template must have exactly one root object, not " + std::to_string(built.Value().size()) };
    }
    auto* root = built.Value().front();
    auto owned = staging->TakeRoot(root);
    ctx.FreeScene(staging);
    Lifecycle::Place(std::move(owned), parentRef.Get());
    // Runs after Place, because world position and rotation can only be turned into local values
    // once the parent is set.
    if (adjust)
        adjust(*root);
    Lifecycle::RefreshHierarchy(*root);
    return root;
}

}

Velmor::Result<SceneObject*> Object::InstantiateFromJson(std::string_view json, Transform* parent, std::string_view sourceName)
{
    return InstantiateFromJson(json, parent, sourceName, {});
}

Velmor::Result<SceneObject*> Object::InstantiateFromJson(std::string_view json, Transform* parent, std::string_view sourceName, std::function<void(SceneObject&)> const& adjust)
{
    auto document = Detail::SceneBuilder::ReadDocument(json, sourceName);
    if (!document)
        return Velmor::Error { document.GetError().message };
    return BuildAndPlace(document.Value(), sourceName, Detail::ReferenceMode::File, parent, adjust);
}

SceneObject* Object::Instantiate(SceneObject* original, Transform* parent, InWorldSpace inWorldSpace)
{
    if (!original)
        return nullptr;
    SceneObject* roots[] = { original };
    auto document = SceneBuilder::Write(roots, Detail::ReferenceMode::Copy);
    // The copy keeps the original's world placement when asked to, or when it has no parent.
    Vector3 worldPosition = original->transform()->position();
    Quaternion worldRotation = original->transform()->rotation();
    auto result = BuildAndPlace(document, original->name, Detail::ReferenceMode::Copy, parent, [&](SceneObject& copy) {
        copy.name = original->name + "(Clone)";
        // With unrotated, unscaled parents, an original at local x 2 under a parent at x 3 has
        // world x 5. Copied under a parent at x 10 it lands at 12, or at 5 with InWorldSpace::Yes
        // or no parent. Scale is not adjusted here.
        if (!parent || inWorldSpace == InWorldSpace::Yes) {
            copy.transform()->SetPosition(worldPosition);
            copy.transform()->SetRotation(worldRotation);
        }
    });
    if (!result) {
        Debug::LogError("Instantiate: " + result.GetError().message);
        return nullptr;
    }
    return result.Value();
}

SceneObject* Object::Instantiate(SceneObject* original, Vector3 position, Quaternion rotation, Transform* parent)
{
    if (!original)
        return nullptr;
    SceneObject* roots[] = { original };
    auto document = SceneBuilder::Write(roots, Detail::ReferenceMode::Copy);
    auto result = BuildAndPlace(document, original->name, Detail::ReferenceMode::Copy, parent, [&](SceneObject& copy) {
        copy.name = original->name + "(Clone)";
        copy.transform()->SetPosition(position);
        copy.transform()->SetRotation(rotation);
    });
    if (!result) {
        Debug::LogError("Instantiate: " + result.GetError().message);
        return nullptr;
    }
    return result.Value();
}

}
