/*
 * Forwards each call to one process-wide set of workers, started on first use.
 */
#include "platform/tasks/thread_pool.h"

#include <algorithm>
#include <thread>

namespace Tasks {

WorkerThreads& ThreadPool::Threads()
{
    // An unknown core count reads 0 and gives 2 threads; 16 cores give 4.
    static WorkerThreads pool(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return pool;
}

void ThreadPool::Submit(std::function<void()> job)
{
    Threads().Submit(std::move(job));
}

unsigned ThreadPool::ThreadCount()
{
    return Threads().Count();
}

}
