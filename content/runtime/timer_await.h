#pragma once

#include "platform/tasks/task_completion_source.h"

#include <memory>
#include <optional>

namespace Tolva {

// A pending timed wait of the content runtime, reused through TimeAwaitHelper. Main thread.
class TimerAwait : public std::enable_shared_from_this<TimerAwait> {
public:
    float remainingTime = 0; // seconds
    std::optional<Tasks::TaskCompletionSource<>> tcs;

    // Stores the time and the signal and appends the wait to AssetComponent's timer queue.
    void Init(float time, Tasks::TaskCompletionSource<> task);
    // Subtracts one frame's time in seconds. Once the time has run out: completes the signal,
    // clears it, goes back to the reuse queue and returns true.
    bool CalcSubTime(float time);
};

}
