/*
 * Keeps one shared reference to the config whose Awake ran last; the debug query goes through it
 * and answers false when it is empty.
 */
#include "game/global/develop_state_config.h"

namespace Game::Global {

namespace {
Engine::Ref<DevelopStateConfig>& InstanceRef()
{
    static Engine::Ref<DevelopStateConfig> instance;
    return instance;
}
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
    InstanceRef() = nullptr;
}

void DevelopStateConfig::Awake()
{
    InstanceRef() = this;
}

}
