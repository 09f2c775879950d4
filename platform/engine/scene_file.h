#pragma once

#include "platform/engine/scene.h"

#include <span>
#include <string>

namespace Engine {

class SceneObject;

// Writes the scene file form (JSON; see the scene loader): {"objects": [...]}, each object with
// "id", "name", "active", "parent", "transform" and "components" (registered types only, with
// the fields their writers give; references as {"$ref": id}). Main thread.
class SceneFile {
public:
    // The hierarchies of `roots` (a template object when there is one root).
    static std::string Write(std::span<SceneObject* const> roots);
    // Every root of an open scene.
    static std::string Write(Scene scene);
};

}
