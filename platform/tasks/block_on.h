#pragma once

#include "platform/tasks/main_thread.h"
#include "platform/tasks/task.h"

namespace Tasks {

// Waits for a task from synchronous code on the main thread, draining the main-thread queue
// meanwhile; returns its result or rethrows its error.
template<typename T>
T BlockOn(Task<T>&& task)
{
    Task<T> owned = std::move(task);
    MainThread::RunUntil([&] { return owned.IsCompleted(); });
    return owned.Result();
}

}
