#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Tasks {

// A fixed set of threads taking jobs first in, first out. The destructor lets the queued jobs run,
// then joins. The shared pool is one; work that blocks for long (syncs) gets threads of its own so
// that it does not hold up the pool's short file reads.
class WorkerThreads {
public:
    explicit WorkerThreads(unsigned count);
    ~WorkerThreads();
    WorkerThreads(WorkerThreads const&) = delete;
    WorkerThreads& operator=(WorkerThreads const&) = delete;

    // Any thread.
    void Submit(std::function<void()> job);
    unsigned Count() const { return static_cast<unsigned>(_threads.size()); }

private:
    void Run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}
