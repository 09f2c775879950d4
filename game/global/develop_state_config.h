#pragma once

#include "platform/engine/objects/script_component.h"

namespace Game::Global {

// The debug switch of a build, set in the scene; the newest one registers itself as Instance when
// created. Main thread.
class DevelopStateConfig final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Global.DevelopStateConfig"; }

    bool isDebug = false;

    // The latest created config, or null.
    static DevelopStateConfig* Instance();
    // Whether a debug switch is set: false when there is no config.
    static bool IsDebugSet();
    bool IsEditor() const { return false; }

    static void ResetStatics();

    void Awake() override;
};

}
