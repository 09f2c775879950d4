#pragma once

#include "platform/tasks/main_thread.h"
#include "platform/tasks/task_completion_source.h"

#include <chrono>

namespace Tasks {

// Completes after `milliseconds` of real time, resuming on the main thread from a drain of the
// main-thread queue. Zero or less completes at once. Main thread.
inline Task<> Delay(int milliseconds)
{
    if (milliseconds <= 0)
        co_return;
    TaskCompletionSource<> signal;
    MainThread::AddTimer(MainThread::Now() + std::chrono::milliseconds(milliseconds), [signal]() mutable { signal.SetResult(); });
    co_await signal;
}

}
