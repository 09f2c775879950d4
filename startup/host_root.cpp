/*
 * Brings up the host in a fixed sequence: component types first, then the engine binding and the
 * runtime, then the groups of internal calls, with the completion mark last. That mark is what
 * turns later calls into no-ops, so it may only be set once everything before it has run.
 */
#include "startup/host_root.h"

#include "boot/host_component_types.h"
#include "boot/host_installation.h"
#include "boot/init_velmor_calls.h"
#include "boot/load_ostrel.h"
#include "content/runtime/asset_mgr_calls.h"
#include "game/game_calls.h"
#include "game/game_component_types.h"
#include "game/localization/localization_calls.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_object_calls.h"
#include "hotobjects/managed_dispatch.h"
#include "hotobjects/tools.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/engine/lifecycle/fixed_step_systems.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/interp/engine/engine_binding.h"
#include "platform/interp/runtime.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/sprite_renderer.h"
#include "startup/startup_component_types.h"

namespace Velmor::Startup {

Velmor::Result<void> InstallHost()
{
    using namespace Velmor::Core;
    // A failed runtime start leaves the mark unset, so the next call passes this check and runs
    // the registrations again from the top.
    if (HostInstallation::IsComplete())
        return {};

    Engine::UI::Toolkit::RegisterComponents();
    Engine::RegisterRenderComponents();
    Physics::Physics2D::RegisterComponents();
    // The engine's fixed step runs the physics world after every FixedUpdate of the step.
    Engine::FixedStepSystems::Set({ &Physics::Physics2D::Step });
    Audio::RegisterAudioComponents();
    RegisterHostComponentTypes();
    RegisterHotObjectComponentTypes();
    // Clones of scene objects get carriers of their own, which the cloning redirection fills.
    Engine::ComponentRegistry::Register<ComponentAdapter::Adaptor>("ComponentAdapter.Adaptor");
    RegisterStartupComponentTypes();
    Game::RegisterGameComponentTypes();

    // The binding goes in before the runtime starts, and the call groups follow only after a
    // successful start; on failure the function returns before registering any of them.
    Interp::InstallEngineBinding();
    if (auto started = Interp::Runtime::Start(); !started)
        return Velmor::Error { started.GetError().FullText() };
    RegisterHotObjectCalls();
    RegisterDispatchCalls();
    RegisterInitVelmorCalls();
    RegisterLocalizationCalls();
    Velmor::Core::RegisterAssetMgrCalls();
    Game::RegisterGameCalls();

    // Passes the function itself, not a result.
    Tools::SetRegistrations(&LoadOstrel::InitializeOstrel);
    HostInstallation::MarkComplete();
    return {};
}

}
