/*
 * Reads and sets the clock held in the engine context; no state is kept here. While the clock's
 * inFixedStep flag is set, deltaTime and timeAsDouble switch to the fixed step's values, so the
 * same game code works in either pass.
 */
#include "platform/engine/lifecycle/time.h"

#include "platform/engine/engine_context.h"
#include "platform/tasks/main_thread.h"

#include <algorithm>
#include <cassert>

namespace Engine {

using Detail::Ctx;

float Time::deltaTime()
{
    auto& clock = Ctx().clock;
    return float(clock.inFixedStep ? clock.fixedDeltaTime : clock.deltaTime);
}

float Time::unscaledDeltaTime() { return float(Ctx().clock.unscaledDeltaTime); }
float Time::fixedDeltaTime() { return float(Ctx().clock.fixedDeltaTime); }

void Time::SetFixedDeltaTime(float seconds)
{
    assert(seconds > 0 && "the fixed step must be positive");
    // Where assert is compiled out, the floor still keeps the step above zero: 0 or -1 is stored
    // as 0.0001.
    Ctx().clock.fixedDeltaTime = std::max(double(seconds), 0.0001);
}

float Time::maximumDeltaTime() { return float(Ctx().clock.maximumDeltaTime); }

void Time::SetMaximumDeltaTime(float seconds)
{
    Ctx().clock.maximumDeltaTime = std::max(double(seconds), 0.0001);
}

float Time::time() { return float(timeAsDouble()); }

// Prefer this over time() in long sessions: near 100000 seconds neighbouring floats are 1/128
// second apart.
double Time::timeAsDouble()
{
    auto& clock = Ctx().clock;
    return clock.inFixedStep ? clock.fixedTime : clock.time;
}

float Time::fixedTime() { return float(Ctx().clock.fixedTime); }
float Time::unscaledTime() { return float(Ctx().clock.unscaledTime); }
float Time::timeScale() { return float(Ctx().clock.timeScale); }

void Time::SetTimeScale(float scale)
{
    // A negative scale is stored as 0, so scaled time never runs backwards.
    Ctx().clock.timeScale = std::max(0.0, double(scale));
}

float Time::realtimeSinceStartup() { return float(realtimeSinceStartupAsDouble()); }

double Time::realtimeSinceStartupAsDouble()
{
    return std::chrono::duration<double>(Tasks::MainThread::Now() - Ctx().clock.start).count();
}

int64_t Time::frameCount() { return Ctx().clock.frameCount; }
bool Time::inFixedTimeStep() { return Ctx().clock.inFixedStep; }

}
