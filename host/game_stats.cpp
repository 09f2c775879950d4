#include "host/game_stats.h"

namespace Velmor::Core {

GameStats::Counters& GameStats::State()
{
    static Counters counters;
    return counters;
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
