/*
 * Keeps the most recently awakened colour table reachable through one static reference and looks
 * colours up in it by name. Awake replaces the reference, and the reset registered with the
 * process state clears it.
 */
#include "game/global/color_prefab.h"

#include "platform/core/process_state.h"

namespace Game::Global {

namespace {

// A function-local static is built on first use, so it does not depend on the order in which the
// files' static objects are initialised.
Engine::Ref<ColorPrefab>& InstanceRef()
{
    static Engine::Ref<ColorPrefab> instance;
    return instance;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Game::Global::ColorPrefab", Velmor::ProcessState::Stage::Facades, [] { ColorPrefab::ResetStatics(); });

}

ColorPrefab* ColorPrefab::Instance()
{
    return InstanceRef().Get();
}

void ColorPrefab::ResetStatics()
{
    InstanceRef() = nullptr;
}

void ColorPrefab::Awake()
{
    InstanceRef() = this;
}

Engine::Color ColorPrefab::GetColor(std::string_view key) const
{
    for (auto const& entry : values)
        if (entry.key == key)
            return entry.color;
    return { 1, 1, 1, 1 };
}

}
