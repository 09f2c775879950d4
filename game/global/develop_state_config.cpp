/*
 * Holds the current debug configuration in one static reference, which Awake replaces and the
 * registered reset clears. IsDebugSet reads through it at each call, so a change to `isDebug`
 * takes effect at once.
 */
#include "game/global/develop_state_config.h"

#include "platform/core/process_state.h"

namespace Game::Global {

namespace {
Engine::Ref<DevelopStateConfig>& InstanceRef()
{
    static Engine::Ref<DevelopStateConfig> instance;
    return instance;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Game::Global::DevelopStateConfig", Velmor::ProcessState::Stage::Facades, [] { DevelopStateConfig::ResetStatics(); });
}

DevelopStateConfig* DevelopStateConfig::Instance()
{
    return InstanceRef().Get();
}

bool DevelopStateConfig::IsDebugSet()
{
    auto* config = Instance();
    return config && config->isDebug;
}

void DevelopStateConfig::ResetStatics()
{
    // After this, IsDebugSet answers false until another config awakes.
    InstanceRef() = nullptr;
}

void DevelopStateConfig::Awake()
{
    InstanceRef() = this;
}

}
