/*
 * Maps points between world space and a camera's screen, and describes the sprite renderer and the
 * camera to the field system under their scene-file keys. Plain values go straight through, while
 * the sprite has its own reader and writer because it can come from a package.
 * RegisterRenderComponents enters both types in the component registry and has the sprite animator
 * registered too.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/engine/ui/sprite_source.h"
#include "platform/render/sprite_animator.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/fields/component_fields.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/toolkit.h"

#include <nlohmann/json.hpp>

namespace Engine {

// The view height alone sets the scale for both axes: with orthographicSize 5 and a screen 1000
// pixels high, one world unit is 100 pixels, so a point 2 units right of the camera lands 200
// pixels right of centre.
Vector2 Camera::WorldToScreenPoint(Vector3 world, Vector2 screenSize) const
{
    float unit = screenSize.y / (2 * orthographicSize);
    Vector3 at = transform()->position();
    return { screenSize.x / 2 + (world.x - at.x) * unit, screenSize.y / 2 + (world.y - at.y) * unit };
}

// Undoes WorldToScreenPoint for x and y; z is 0, whatever the camera's own z.
Vector3 Camera::ScreenToWorldPoint(Vector2 screen, Vector2 screenSize) const
{
    float unit = screenSize.y / (2 * orthographicSize);
    Vector3 at = transform()->position();
    return { at.x + (screen.x - screenSize.x / 2) / unit, at.y + (screen.y - screenSize.y / 2) / unit, 0 };
}

using nlohmann::json;

template<typename IO>
void Fields(IO& io, SpriteRenderer& r)
{
    // {"bundle": file, "asset": path} names a sprite of a package; a reference names one of the scene.
    io.Custom(
        "sprite",
        [&](json const& s, FieldReader& reader) {
            // Bundle and path are kept even when the sprite is not found, so the writer below
            // still has them to pass on.
            UI::SpriteSource source;
            FieldCodec<UI::SpriteSource>::Read(s, source, reader);
            r.sprite = source.sprite;
            r.spriteBundle = source.bundle;
            r.spritePath = source.path;
            if (source.IsUnresolved())
                Debug::LogError("render: " + r.gameObject()->name + ": Engine.SpriteRenderer: sprite \"" + r.spritePath + "\" of bundle \""
                        + r.spriteBundle + "\" not found: " + source.error + "; it is not drawn",
                    &r);
        },
        [&](FieldWriter& writer) -> json {
            return FieldCodec<UI::SpriteSource>::Write({ r.sprite, r.spriteBundle, r.spritePath, {} }, writer);
        });
    io("color", r.color);
    io("flipX", r.flipX);
    io("flipY", r.flipY);
    io("sortingOrder", r.sortingOrder);
    io("pixelsPerUnit", r.pixelsPerUnit);
}

template<typename IO>
void Fields(IO& io, Camera& c)
{
    io("orthographicSize", c.orthographicSize);
    io("backgroundColor", c.backgroundColor);
    io("depth", c.depth);
}

void RegisterRenderComponents()
{
    RegisterComponent<SpriteRenderer>("Engine.SpriteRenderer");
    RegisterComponent<Camera>("Engine.Camera");
    RegisterSpriteAnimator();
}

}
