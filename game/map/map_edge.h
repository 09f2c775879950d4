#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/objects/transform.h"

namespace Game::Map {

// The map's bounds as two marker transforms set in the scene; the game code reads them. Main thread.
class MapEdge final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Map.MapEdge"; }

    Engine::Ref<Engine::Transform> leftTop;
    Engine::Ref<Engine::Transform> rightDown;
};

}
