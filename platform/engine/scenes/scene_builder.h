#pragma once

// Internal to the engine core: building objects from the scene file's object form, and writing it.

#include "platform/engine/engine_context.h"
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string_view>
#include <vector>

namespace Engine::Detail {

// File: references are ids of the same text. Copy: references to objects outside the written
// hierarchy are kept as live handles ({"$handle": packed id}).
enum class ReferenceMode { File, Copy };

struct SceneBuilder {
// Builds every object of `document` ({"objects": [...]}) as roots and children of `into`, which
// must be in the Building state so that nothing is notified yet. Returns the roots in file order.
// On failure nothing built is left behind and the error names `source` and the place.
static Velmor::Result<std::vector<SceneObject*>> Build(nlohmann::json const& document, std::string_view source, SceneData& into, ReferenceMode mode);
// The same from text (ReadDocument).
static Velmor::Result<std::vector<SceneObject*>> Build(std::string_view text, std::string_view source, SceneData& into);
// The document of a scene file or template, read strictly (Velmor::ReadStrictJson): a syntax error
// or a field given twice is refused as "SOURCE:LINE:COLUMN: why".
static Velmor::Result<nlohmann::json> ReadDocument(std::string_view text, std::string_view source);

static nlohmann::json Write(std::span<SceneObject* const> roots, ReferenceMode mode);
};

}
