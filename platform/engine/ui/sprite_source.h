#pragma once

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/fields/component_fields.h"
#include "platform/engine/ui/toolkit.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Engine::UI {

// A sprite a component's scene data names: {"bundle": file, "asset": path} of a package (found
// through the toolkit's sprite resolver) or a reference. A named sprite the resolver cannot find
// keeps its names with no sprite, so the component can say which one is missing.
struct SpriteSource {
    Ref<Sprite> sprite;
    std::string bundle;
    std::string path;
    // Why the named sprite was not found (the resolver's message).
    std::string error;

    // Names a sprite that was not found.
    bool IsUnresolved() const { return !path.empty() && !sprite; }
};

}

namespace Engine {

template<>
struct FieldCodec<UI::SpriteSource> {
    static constexpr bool kAcceptsNull = true;
    static void Read(nlohmann::json const& v, UI::SpriteSource& value, FieldReader& reader)
    {
        value = {};
        if (v.is_null())
            return;
        if (!v.is_object())
            throw FieldError("must be {\"bundle\": file, \"asset\": path}, a reference or null");
        if (v.contains("$ref") || v.contains("$handle")) {
            value.sprite = reader.ResolveAs<Sprite>(v);
            return;
        }
        auto bundle = v.find("bundle");
        auto asset = v.find("asset");
        if (v.size() != 2 || bundle == v.end() || asset == v.end() || !bundle->is_string() || !asset->is_string())
            throw FieldError("needs \"bundle\" and \"asset\" strings");
        value.bundle = bundle->get<std::string>();
        value.path = asset->get<std::string>();
        if (auto found = UI::Toolkit::ResolveSprite(value.bundle, value.path))
            value.sprite = found.Value();
        else
            value.error = found.GetError().message;
    }
    static nlohmann::json Write(UI::SpriteSource const& value, FieldWriter& writer)
    {
        if (!value.path.empty())
            return { { "bundle", value.bundle }, { "asset", value.path } };
        return writer.Reference(value.sprite.Get());
    }
};

}
