#pragma once

#include "platform/tasks/task.h"

#include <cstdint>

namespace Velmor::Core {

// The framework's awaitable delay in real time.
class TimeMgr {
public:
    // Completes after `delayInMs` milliseconds of real time (0 or less: at once); code awaiting it
    // on the main thread continues there, from a drain of the main-thread queue. Main thread.
    static Tasks::Task<> Delay(int32_t delayInMs);
};

}
