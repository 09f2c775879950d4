#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A place the scene loader looks for a scene file by path when the path is not in the build list
// (loaded asset bundles register one). Returns the scene file's JSON text, or nothing.
using SceneSource = std::function<std::optional<std::string>(std::string_view scenePath)>;

// Adds a source; returns an id for RemoveSceneSource. Main thread.
uint64_t AddSceneSource(SceneSource source);
void RemoveSceneSource(uint64_t id);
// The first source, in the order added, that knows the path. Main thread.
std::optional<std::string> FindSceneInSources(std::string_view scenePath);

}
