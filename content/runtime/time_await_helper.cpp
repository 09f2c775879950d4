/*
 * Starts a timed wait on the longest idle TimerAwait, or on a new one when none is idle, and
 * returns the task of a fresh signal that the timer completes later.
 */
#include "content/runtime/time_await_helper.h"

#include "content/runtime/asset_component_state.h"
#include "content/runtime/timer_await.h"

namespace Tolva {

Tasks::Task<> TimeAwaitHelper::AwaitTime(float time)
{
    auto& idle = ContentState().timerFactoryQueue;
    std::shared_ptr<TimerAwait> timer;
    if (idle.empty()) {
        timer = std::make_shared<TimerAwait>();
    } else {
        timer = std::move(idle.front());
        idle.pop_front();
    }
    Tasks::TaskCompletionSource<> signal;
    timer->Init(time, signal);
    return signal.GetTask();
}

size_t TimeAwaitHelper::IdleCount()
{
    return ContentState().timerFactoryQueue.size();
}

}
