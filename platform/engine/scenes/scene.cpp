/*
 * Answers questions about a scene by looking its handle up afresh in the engine context on each
 * call. No data pointer is kept, so a handle to a closed scene yields neutral values (empty text,
 * -1, false, 0) instead of failing.
 */
#include "platform/engine/scenes/scene.h"

#include "platform/engine/engine_context.h"

namespace Engine {

using Detail::Ctx;
using Detail::SceneData;

bool Scene::IsValid() const { return Ctx().Find(*this) != nullptr; }

std::string Scene::name() const
{
    auto* data = Ctx().Find(*this);
    return data ? data->name : std::string();
}

std::string Scene::path() const
{
    auto* data = Ctx().Find(*this);
    return data ? data->path : std::string();
}

int Scene::buildIndex() const
{
    auto* data = Ctx().Find(*this);
    return data ? data->buildIndex : -1;
}

bool Scene::isLoaded() const
{
    auto* data = Ctx().Find(*this);
    // A scene that is still being built, or is closing, can be found but is not Loaded.
    return data && data->state == SceneData::State::Loaded;
}

int Scene::rootCount() const
{
    auto* data = Ctx().Find(*this);
    return data ? int(data->roots.size()) : 0;
}

std::vector<SceneObject*> Scene::GetRootGameObjects() const
{
    std::vector<SceneObject*> roots;
    if (auto* data = Ctx().Find(*this))
        for (auto& root : data->roots)
            roots.push_back(root.get());
    return roots;
}

}
