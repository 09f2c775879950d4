#pragma once

#include <cstdint>

namespace Engine {

// The engine's clocks, in seconds. Scaled values follow timeScale; the frame driver (Runtime)
// advances them. Main thread; values change once per frame (and per fixed step inside FixedUpdate).
class Time {
public:
    // Scaled length of this frame (the frame delta capped at maximumDeltaTime, times timeScale);
    // inside FixedUpdate the fixed step instead.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Frame deltas longer than this count as this much (keeps fixed steps per frame bounded).
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    // Scaled game time at the start of this frame (inside FixedUpdate: the fixed step's time).
    static float time();
    static double timeAsDouble();
    static float fixedTime();
    static float unscaledTime();
    // 1 is normal speed, 0 pauses scaled time, routines' scaled waits and fixed steps.
    static float timeScale();
    static void SetTimeScale(float scale);
    // Real time since the engine started (or was reset), from the steady clock.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Frames begun so far (1 during the first frame).
    static int64_t frameCount();
    static bool inFixedTimeStep();
};

}
