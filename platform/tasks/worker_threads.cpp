/*
 * Worker threads share one job deque: Submit appends and wakes one, and Run takes from the front
 * until stopping is set and the deque is empty.
 */
#include "platform/tasks/worker_threads.h"

namespace Tasks {

WorkerThreads::WorkerThreads(unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        _threads.emplace_back([this] { Run(); });
}

WorkerThreads::~WorkerThreads()
{
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so that a worker between its check and its sleep cannot miss the
        // wake-up.
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads)
        thread.join();
}

void WorkerThreads::Submit(std::function<void()> job)
{
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void WorkerThreads::Run()
{
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Runs unlocked, so other workers can take jobs meanwhile and the job itself may call
        // Submit.
        job();
    }
}

}
