/*
 * Draws floats from one shared Mersenne Twister, built and clock-seeded on first use.
 */
#include "platform/engine/random.h"

#include "platform/core/process_state.h"

#include <chrono>
#include <random>

namespace Engine {

namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

// The registered function reseeds from the clock, which ends any repeatable sequence begun with
// InitState.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Engine::Random", Velmor::ProcessState::Stage::Facades,
    [] { Generator().seed(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())); });

}

float Random::value()
{
    // 24 bits: every draw is exact in a float, and 1 is reachable as the range says.
    return float(Generator()() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float min, float max)
{
    // A draw of 0.25 in Range(2, 6) gives 3.
    return min + (max - min) * value();
}

void Random::InitState(uint32_t seed)
{
    Generator().seed(seed);
}

}
