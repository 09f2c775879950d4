#pragma once

#include "platform/engine/objects/script_component.h"

namespace Game::Helper {

// Marks an object's centre in an editor's scene view; there is no editor in this host, so it
// draws nothing in a game. Main thread.
class CenterGizmoHelper final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Helper.CenterGizmoHelper"; }
};

}
