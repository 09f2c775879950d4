/*
 * Holds one process-wide list of step functions and calls them in list order, catching exceptions
 * step by step.
 */
#include "platform/engine/lifecycle/fixed_step_systems.h"

#include "platform/engine/log/debug.h"

#include <exception>
#include <vector>

namespace Engine {

namespace {
std::vector<FixedStepSystems::Step>& Systems()
{
    static std::vector<FixedStepSystems::Step> systems;
    return systems;
}
}

void FixedStepSystems::Set(std::initializer_list<Step> steps)
{
    Systems().assign(steps);
}

void FixedStepSystems::RunAll()
{
    // The loop walks the live list, so a step must not call Set.
    for (Step step : Systems()) {
        try {
            step();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

}
