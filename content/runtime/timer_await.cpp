/*
 * Counts a wait down by frame times, then completes its signal and queues the timer for reuse.
 */
#include "content/runtime/timer_await.h"

#include "content/runtime/asset_component_state.h"

namespace Tolva {

void TimerAwait::Init(float time, Tasks::TaskCompletionSource<> task)
{
    remainingTime = time;
    tcs = std::move(task);
    ContentState().timerAwaitQueue.push_back(shared_from_this());
}

bool TimerAwait::CalcSubTime(float time)
{
    remainingTime -= time;
    if (remainingTime > 0)
        return false;
    auto keep = shared_from_this();
    auto signal = std::move(tcs);
    tcs.reset();
    if (signal)
        signal->TrySetResult();
    remainingTime = 0;
    // Queued last, so code resumed by the signal cannot take this timer before it is reset.
    ContentState().timerFactoryQueue.push_back(keep);
    return true;
}

}
