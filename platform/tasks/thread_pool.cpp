/*
 * Runs submitted jobs on a small, fixed set of threads started at first use. Submit queues a job
 * under the mutex and wakes one worker, which takes it from the front of the queue. Destruction
 * lets the workers empty the queue, then joins them.
 */
#include "platform/tasks/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Tasks {

namespace {

class Pool {
public:
    explicit Pool(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            _threads.emplace_back([this] { Run(); });
    }
    ~Pool()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        for (auto& thread : _threads)
            thread.join();
    }
    void Submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _wake.notify_one();
    }
    unsigned Count() const { return static_cast<unsigned>(_threads.size()); }

private:
    void Run()
    {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [&] { return _stopping || !_jobs.empty(); });
                // Tests the queue rather than the flag, so jobs still queued at shutdown run
                // before the workers leave.
                if (_jobs.empty())
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            // Runs unlocked so other workers can take jobs; an exception escaping the job would
            // end the process.
            job();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

Pool& ThePool()
{
    // hardware_concurrency may return 0 when unknown, which becomes 2 threads; 16 becomes 4.
    static Pool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return pool;
}

}

void ThreadPool::Submit(std::function<void()> job)
{
    ThePool().Submit(std::move(job));
}

unsigned ThreadPool::ThreadCount()
{
    return ThePool().Count();
}

}
