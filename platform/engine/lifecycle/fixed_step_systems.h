#pragma once

#include <initializer_list>

namespace Engine {

// Platform subsystems that simulate at the engine's fixed step (the 2D physics world). Each runs
// once per fixed step, after every FixedUpdate of that step, in the order set. They lie above the
// engine, so the engine does not name them: the composition root (startup/host_root) sets the list
// when it brings the host up, and so do the tests and benchmarks that step such a subsystem without
// the host. Not reset with the engine. Main thread.
class FixedStepSystems {
public:
    using Step = void (*)();
    // Replaces the whole list.
    static void Set(std::initializer_list<Step> steps);
    // Runs every system once (the frame driver calls it); a system that throws is logged and the
    // others still run.
    static void RunAll();
};

}
