#pragma once

#include <functional>
#include <string>

namespace Engine {

// Platform subsystems that simulate at the engine's fixed step (the 2D physics world). Each runs
// once per fixed step, after every FixedUpdate of that step, in the order registered. A subsystem
// registers itself once per process when it is first used; registrations are not reset with the
// engine. Main thread.
class FixedStepSystems {
public:
    // Registers (or, under the same name, replaces) one system.
    static void Register(std::string name, std::function<void()> step);
    // Runs every system once (the frame driver calls it).
    static void RunAll();
};

}
