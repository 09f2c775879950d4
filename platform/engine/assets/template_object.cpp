/*
 * Makes scene objects from a template's stored JSON. Both Instantiate overloads hand Build a
 * placement callback; Build renames the copy and runs that callback inside InstantiateFromJson's
 * setup step, and turns a failure into a logged error and a null result.
 */
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"

namespace Engine {

namespace {

SceneObject* Build(TemplateObject const& original, Transform* parent, std::function<void(Transform&)> const& place)
{
    auto made = Object::InstantiateFromJson(original.json, parent, original.name, [&](SceneObject& copy) {
        copy.name += "(Clone)";
        place(*copy.transform());
    });
    if (!made) {
        Debug::LogError("Instantiate: " + made.GetError().message);
        return nullptr;
    }
    return made.Value();
}

}

SceneObject* TemplateObject::Instantiate(Transform* parent, Object::InWorldSpace inWorldSpace) const
{
    return Build(*this, parent, [&](Transform& root) {
        // A template has no world of its own: its stored values are where it goes.
        if (parent && inWorldSpace == Object::InWorldSpace::Yes) {
            // Both stored values are read before the setters change the transform. Under an
            // unrotated, unscaled parent at x = 10, a stored x of 1 becomes world x 1, hence local
            // x -9.
            Vector3 position = root.localPosition;
            Quaternion rotation = root.localRotation;
            root.SetPosition(position);
            root.SetRotation(rotation);
        }
    });
}

SceneObject* TemplateObject::Instantiate(Vector3 position, Quaternion rotation, Transform* parent) const
{
    return Build(*this, parent, [&](Transform& root) {
        root.SetPosition(position);
        root.SetRotation(rotation);
    });
}

}
