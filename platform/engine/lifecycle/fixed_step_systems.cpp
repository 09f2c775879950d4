#include "platform/engine/lifecycle/fixed_step_systems.h"

#include "platform/engine/log/debug.h"

#include <exception>
#include <utility>
#include <vector>

namespace Engine {

namespace {
struct System {
    std::string name;
    std::function<void()> step;
};

std::vector<System>& Systems()
{
    static std::vector<System> systems;
    return systems;
}
}

void FixedStepSystems::Register(std::string name, std::function<void()> step)
{
    for (auto& system : Systems())
        if (system.name == name) {
            system.step = std::move(step);
            return;
        }
    Systems().push_back({ std::move(name), std::move(step) });
}

void FixedStepSystems::RunAll()
{
    for (size_t i = 0; i < Systems().size(); ++i) {
        try {
            Systems()[i].step();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

}
