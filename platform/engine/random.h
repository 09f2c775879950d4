#pragma once

#include <cstdint>

namespace Engine {

// The engine's one random source for game code. Seeded from the clock at start; InitState makes
// the draws repeatable. Main thread.
class Random {
public:
    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [min, max] for floats.
    static float Range(float min, float max);
    static void InitState(uint32_t seed);
};

}
