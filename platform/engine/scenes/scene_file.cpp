/*
 * Writes hierarchies as indented JSON text through SceneBuilder in File mode, where a reference
 * leaving the written roots becomes null.
 */
#include "platform/engine/scenes/scene_file.h"

#include "platform/engine/scenes/scene_builder.h"

namespace Engine {

std::string SceneFile::Write(std::span<SceneObject* const> roots)
{
    return Detail::SceneBuilder::Write(roots, Detail::ReferenceMode::File).dump(2);
}

std::string SceneFile::Write(Scene scene)
{
    auto roots = scene.GetRootGameObjects();
    return Write(roots);
}

}
