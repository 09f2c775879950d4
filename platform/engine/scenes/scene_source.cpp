#include "platform/engine/scenes/scene_source.h"

#include <utility>
#include <vector>

namespace Engine {

namespace {
struct Sources {
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, SceneSource>> list;
};
Sources& All()
{
    // Never destroyed: connections held by other statics may end after this file's statics.
    static Sources* sources = new Sources;
    return *sources;
}
}

Velmor::Connection AddSceneSource(SceneSource source)
{
    auto& all = All();
    uint64_t id = all.nextId++;
    all.list.emplace_back(id, std::move(source));
    return Velmor::Connection([id] { std::erase_if(All().list, [id](auto const& entry) { return entry.first == id; }); });
}

std::optional<std::string> FindSceneInSources(std::string_view scenePath)
{
    auto list = All().list; // a source may add or remove sources
    for (auto& [id, source] : list)
        if (auto found = source(scenePath))
            return found;
    return std::nullopt;
}

}
