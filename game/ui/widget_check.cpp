#include "game/ui/widget_check.h"

#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"

#include <string>

namespace Game::UI {

namespace {

std::string PathOf(Engine::SceneObject const* object)
{
    if (!object)
        return "(none)";
    std::string path = object->name;
    // Parent chains are capped by the engine; the cap here only keeps a broken one from looping.
    int depth = 0;
    for (auto* t = object->transform()->parent(); t && depth < 1000; t = t->parent(), ++depth)
        path = t->gameObject()->name + "/" + path;
    return path;
}

}

void ReportField(Engine::Component const& widget, std::string_view field, std::string_view problem)
{
    Engine::Debug::LogError(std::string(widget.TypeName()) + " on \"" + PathOf(widget.gameObject()) + "\": field \"" + std::string(field) + "\" " + std::string(problem),
        const_cast<Engine::Component*>(&widget));
}

bool CheckRequired(Engine::Component const& widget, std::initializer_list<RequiredField> fields)
{
    bool all = true;
    for (auto const& field : fields) {
        if (!field.set) {
            ReportField(widget, field.name, "is not set");
            all = false;
        }
    }
    return all;
}

}
