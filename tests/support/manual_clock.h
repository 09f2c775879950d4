#pragma once

#include "platform/tasks/main_thread.h"

#include <chrono>

namespace TestSupport {

// The main thread's timers and the engine's real time on a clock the test moves itself, from
// construction to destruction, so no test waits for a delay on the wall clock. Main thread.
class ManualClock {
public:
    ManualClock()
    {
        Tasks::MainThread::SetClock([this] { return _now; });
    }
    ~ManualClock() { Tasks::MainThread::SetClock({}); }
    ManualClock(ManualClock const&) = delete;
    ManualClock& operator=(ManualClock const&) = delete;

    void Advance(std::chrono::milliseconds by) { _now += by; }
    Tasks::Clock::time_point now() const { return _now; }

private:
    Tasks::Clock::time_point _now = Tasks::Clock::now();
};

}
