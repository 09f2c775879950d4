#pragma once

#include "platform/engine/objects/script_component.h"

namespace Game::Global {

// Sets the application's target frame rate to 60 when created; the run loop keeps it. Main thread.
class FrameTarget final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Global.FrameTarget"; }

    static constexpr int kFramesPerSecond = 60;

    void Awake() override;
};

}
