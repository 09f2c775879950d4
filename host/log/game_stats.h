#pragma once

#include "platform/engine/objects/script_component.h"

#include <cstdint>

namespace Velmor::Core {

// Counts fixed physics steps: a per-second rate, a total and the global debug switch for the
// interpreted game. The counters are process-wide and survive the component. Main thread.
class GameStats final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Velmor.Core.GameStats"; }

    // Creates the surviving scene object "GameStats" with this component, unless one exists.
    static void Initialize();
    void FixedUpdate() override;

    // The global debug switch; set from the boot controller's `debug` when it is created.
    static inline bool Debug = false;

    // Steps of the last closed one-second window plus every step since (the published rate).
    static float FPS() { return float(State()._backupFrames); }
    // Fixed steps since start.
    static int64_t TotalFrames() { return State()._totalFrames; }

    // Counts one fixed step of `fixedDeltaTime` seconds.
    static void OnFixedStep(float fixedDeltaTime);
    // Clears the counters (tests).
    static void ResetCounters();

private:
    struct Counters {
        int32_t _frames = 0;
        int32_t _backupFrames = 0;
        float _timer = 1.0f;
        int64_t _totalFrames = 0;
    };
    static Counters& State();
};

}
