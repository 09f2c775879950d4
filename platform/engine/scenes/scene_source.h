#pragma once

#include "platform/core/event.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A place the scene loader looks for a scene file by path when the path is not in the build list
// (loaded asset bundles register one). Returns the scene file's JSON text, or nothing.
using SceneSource = std::function<std::optional<std::string>(std::string_view scenePath)>;

// Adds a source for as long as the returned connection lasts. Main thread.
[[nodiscard]] Velmor::Connection AddSceneSource(SceneSource source);
// The first source, in the order added, that knows the path. Main thread.
std::optional<std::string> FindSceneInSources(std::string_view scenePath);

}
