#include "platform/render/sprite_renderer.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/toolkit.h"

#include <nlohmann/json.hpp>

namespace Engine {

Vector2 Camera::WorldToScreenPoint(Vector3 world, Vector2 screenSize) const
{
    float unit = screenSize.y / (2 * orthographicSize);
    Vector3 at = transform()->position();
    return { screenSize.x / 2 + (world.x - at.x) * unit, screenSize.y / 2 + (world.y - at.y) * unit };
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen, Vector2 screenSize) const
{
    float unit = screenSize.y / (2 * orthographicSize);
    Vector3 at = transform()->position();
    return { at.x + (screen.x - screenSize.x / 2) / unit, at.y + (screen.y - screenSize.y / 2) / unit, 0 };
}

namespace {

using nlohmann::json;

float Number(json const& fields, char const* name, float fallback)
{
    auto it = fields.find(name);
    return it != fields.end() && it->is_number() ? it->get<float>() : fallback;
}

Color ReadColor(json const& fields, char const* name, Color fallback)
{
    auto it = fields.find(name);
    if (it == fields.end() || !it->is_array() || it->size() < 3)
        return fallback;
    return { (*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), it->size() > 3 ? (*it)[3].get<float>() : 1.f };
}

json WriteColor(Color c) { return json::array({ c.r, c.g, c.b, c.a }); }

}

void RegisterRenderComponents()
{
    ComponentRegistry::Register<SpriteRenderer>(
        "Engine.SpriteRenderer",
        [](SpriteRenderer& r, json const& fields, FieldReader& reader) {
            if (auto s = fields.find("sprite"); s != fields.end() && s->is_object() && s->contains("asset")) {
                r.spriteBundle = s->value("bundle", std::string());
                r.spritePath = s->value("asset", std::string());
                if (auto found = UI::Toolkit::ResolveSprite(r.spriteBundle, r.spritePath))
                    r.sprite = found.Value();
                else
                    Debug::LogError("render: " + r.gameObject()->name + ": Engine.SpriteRenderer: sprite \"" + r.spritePath + "\" of bundle \""
                            + r.spriteBundle + "\" not found: " + found.GetError().message + "; it is not drawn",
                        &r);
            } else if (s != fields.end() && !s->is_null()) {
                r.sprite = reader.ResolveAs<Sprite>(*s);
            }
            r.color = ReadColor(fields, "color", r.color);
            r.flipX = fields.value("flipX", r.flipX);
            r.flipY = fields.value("flipY", r.flipY);
            r.sortingOrder = fields.value("sortingOrder", r.sortingOrder);
            r.pixelsPerUnit = Number(fields, "pixelsPerUnit", r.pixelsPerUnit);
        },
        [](SpriteRenderer const& r, json& fields, FieldWriter& writer) {
            if (!r.spritePath.empty())
                fields["sprite"] = { { "bundle", r.spriteBundle }, { "asset", r.spritePath } };
            else
                fields["sprite"] = writer.Reference(r.sprite.Get());
            fields["color"] = WriteColor(r.color);
            fields["flipX"] = r.flipX;
            fields["flipY"] = r.flipY;
            fields["sortingOrder"] = r.sortingOrder;
            fields["pixelsPerUnit"] = r.pixelsPerUnit;
        });
    ComponentRegistry::Register<Camera>(
        "Engine.Camera",
        [](Camera& c, json const& fields, FieldReader&) {
            c.orthographicSize = Number(fields, "orthographicSize", c.orthographicSize);
            c.backgroundColor = ReadColor(fields, "backgroundColor", c.backgroundColor);
            c.depth = fields.value("depth", c.depth);
        },
        [](Camera const& c, json& fields, FieldWriter&) {
            fields["orthographicSize"] = c.orthographicSize;
            fields["backgroundColor"] = WriteColor(c.backgroundColor);
            fields["depth"] = c.depth;
        });
}

}
