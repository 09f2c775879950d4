/*
 * Advances the engine one frame at a time: Step moves the clock in the shared context, then runs
 * the script passes in a fixed order. RunRealTime repeats Step against the steady clock, and on a
 * quit request ends with Shutdown.
 */
#include "platform/engine/runtime.h"

#include "platform/engine/application.h"
#include "platform/engine/engine_context.h"
#include "platform/engine/lifecycle/fixed_step_systems.h"
#include "platform/engine/settings/player_prefs.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/lifecycle/tween.h"
#include "platform/tasks/main_thread.h"

#include <algorithm>
#include <thread>

namespace Engine {

using Detail::Ctx;
using Detail::Lifecycle;

namespace Detail {
void AdvanceSceneOperations(); // scene_manager.cpp
void SaveSettingsIfChanged(); // player_prefs.cpp
void CloseAllScenes(); // scene_manager.cpp
}

void Runtime::Step(float deltaSeconds)
{
    auto& ctx = Ctx();
    auto& clock = ctx.clock;
    ++clock.frameCount;
    double unscaled = std::max(0.0, double(deltaSeconds));
    // The cap comes before the time scale: a delta of 0.5 capped at 0.1 with time scale 2 gives
    // 0.2. The unscaled clock takes the full delta, and a negative delta counts as 0.
    double scaled = std::min(unscaled, clock.maximumDeltaTime) * clock.timeScale;
    clock.unscaledDeltaTime = unscaled;
    clock.unscaledTime += unscaled;
    clock.deltaTime = scaled;
    clock.time += scaled;

    Tasks::MainThread::Drain();
    Detail::AdvanceSceneOperations();
    Lifecycle::RunStarts();

    // A small tolerance keeps 0.02 + 0.02 + ... from losing a step to rounding.
    clock.accumulator += scaled;
    // The remainder carries over: 0.05 accumulated with steps of 0.02 runs two and leaves 0.01 for
    // the next frame.
    while (clock.accumulator >= clock.fixedDeltaTime - 1e-9) {
        clock.accumulator -= clock.fixedDeltaTime;
        clock.fixedTime += clock.fixedDeltaTime;
        clock.inFixedStep = true;
        Lifecycle::RunPass<&ScriptComponent::FixedUpdate>();
        FixedStepSystems::RunAll();
        clock.inFixedStep = false;
    }
    // A step taken within the tolerance can leave a tiny negative remainder.
    if (clock.accumulator < 0)
        clock.accumulator = 0;

    Lifecycle::RunPass<&ScriptComponent::Update>();
    Tween::StepAll(float(scaled));
    Lifecycle::RunInvokes();
    Lifecycle::RunRoutines(Lifecycle::RoutinePhase::Frame);
    Lifecycle::RunPass<&ScriptComponent::LateUpdate>();
    Lifecycle::RunRoutines(Lifecycle::RoutinePhase::EndOfFrame);
    Lifecycle::RunDeferredDestroys();
    Detail::SaveSettingsIfChanged();
    Lifecycle::Compact();
}

void Runtime::Reset()
{
    Detail::ResetContext();
}

Runtime::StopReason Runtime::RunRealTime(std::function<bool()> until, int framesPerSecond)
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (;;) {
        // The game may change its target frame rate in any frame.
        auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / std::max(1, Application::FrameRateOr(framesPerSecond))));
        auto now = Clock::now();
        Step(std::chrono::duration<float>(now - last).count());
        last = now;
        // Checked before `until`, so Quit wins when both hold. Stopping through `until` does not
        // run Shutdown.
        if (Application::quitRequested()) {
            Shutdown();
            return StopReason::Quit;
        }
        if (until && until())
            return StopReason::Until;
        // Posted work waits for the next frame's drain; waiting for it here would only spin while
        // it is pending.
        std::this_thread::sleep_until(now + frame);
    }
}

void Runtime::BroadcastNotification(std::string_view name, NotificationArgs const& args)
{
    // Works on a copy of references because a handler may add or destroy scripts. Each one is
    // looked up again before its turn, and scripts added meanwhile are not told.
    std::vector<Ref<ScriptComponent>> scripts;
    for (auto* script : Ctx().scripts)
        if (script)
            scripts.emplace_back(script);
    for (auto& ref : scripts)
        if (auto* script = ref.Get(); script && script->gameObject()->activeInHierarchy())
            Lifecycle::Notify(*script, name, args);
}

// Saving comes after the quit handlers, so settings they change are included. Scenes close after
// that, so the handlers still find their objects.
void Runtime::Shutdown()
{
    BroadcastNotification("OnApplicationQuit");
    Ctx().application.quitting.Invoke();
    PlayerPrefs::Save();
    Detail::CloseAllScenes();
    Lifecycle::Compact();
}

}
