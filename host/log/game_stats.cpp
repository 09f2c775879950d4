#include "host/log/game_stats.h"

#include "platform/core/process_state.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"

namespace Velmor::Core {

GameStats::Counters& GameStats::State()
{
    static Counters counters;
    return counters;
}

namespace {
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::GameStats", Velmor::ProcessState::Stage::Facades, [] { GameStats::ResetCounters(); });
}

void GameStats::Initialize()
{
    if (Engine::SceneObject::Find("GameStats"))
        return;
    auto* object = Engine::SceneObject::Create("GameStats");
    object->AddComponent<GameStats>();
    Engine::Object::DontDestroyOnLoad(object);
}

void GameStats::FixedUpdate()
{
    // During a fixed step the frame delta is the fixed step length.
    OnFixedStep(float(Engine::Time::deltaTime()));
}

void GameStats::OnFixedStep(float fixedDeltaTime)
{
    auto& s = State();
    // Both counters grow at every step: the published rate keeps rising until the window closes.
    s._frames += 1;
    s._backupFrames += 1;
    s._totalFrames += 1;
    s._timer -= fixedDeltaTime;
    if (s._timer <= 0) {
        s._backupFrames = s._frames;
        s._frames = 0;
        s._timer = 1.0f;
    }
}

void GameStats::ResetCounters()
{
    State() = {};
    Debug = false;
}

}
