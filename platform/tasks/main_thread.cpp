#include "platform/tasks/main_thread.h"
#include "platform/tasks/unobserved_errors.h"

#include "platform/core/process_state.h"
#include "platform/core/verify.h"

#include <atomic>
#include <concurrentqueue.h>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace Tasks {

namespace {

struct Timer {
    Clock::time_point deadline;
    uint64_t sequence;
    std::function<void()> work;
    bool operator>(Timer const& other) const
    {
        return deadline != other.deadline ? deadline > other.deadline : sequence > other.sequence;
    }
};

// Posted work with its place in the order of posting.
struct Item {
    uint64_t sequence = 0;
    std::function<void()> work;
};

struct Context {
    // The queue gives no order between producers, so a drain knows what was posted before it began
    // by sequence number: every item below the count taken at its start. Later ones it meets are
    // carried to the next drain (main thread only), which runs them first.
    moodycamel::ConcurrentQueue<Item> queue;
    std::atomic<uint64_t> posted { 0 };
    uint64_t ran = 0; // items run or dropped; all of them lie below the count of the last drain
    std::vector<Item> carried;
    // The waiting main thread is woken through the condition variable; posters take the mutex only
    // while it sleeps.
    std::atomic<bool> sleeping { false };
    std::mutex mutex;
    std::condition_variable wake;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers;
    uint64_t timerSequence = 0;
    std::thread::id mainThread = std::this_thread::get_id();
    std::function<Clock::time_point()> clock;
};

Context& Ctx()
{
    // Never destroyed: work still waiting on a timer when the process ends (a routine between
    // frames) stays reachable instead of being dropped under code that may still run at exit.
    static Context& context = *new Context;
    return context;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Tasks::MainThread", Velmor::ProcessState::Stage::Queues, [] { MainThread::Reset(); });

}

void MainThread::Post(std::function<void()> work)
{
    auto& ctx = Ctx();
    ctx.queue.enqueue(Item { ctx.posted.fetch_add(1), std::move(work) });
    // Pairs with the fence in WaitForWork: either the sleeper sees the item or we see it asleep.
    // The queue's own stores are only release, which lets this load pass them otherwise.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ctx.sleeping.load()) {
        std::lock_guard lock(ctx.mutex);
        ctx.wake.notify_one();
    }
}

// The frame's edge: an item that throws (a completion callback, a timer) is reported like a task
// nobody awaited, and the items after it still run in this drain.
static void RunReported(std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        UnobservedErrors::Report(std::current_exception());
    }
}

size_t MainThread::Drain()
{
    auto& ctx = Ctx();
    VERIFY(IsMainThread(), "MainThread::Drain off the main thread");
    size_t ran = 0;

    uint64_t limit = ctx.posted.load();
    auto run = [&](Item& item) {
        ++ran;
        ++ctx.ran;
        auto work = std::move(item.work);
        RunReported(work);
    };
    auto carried = std::move(ctx.carried);
    ctx.carried.clear();
    for (auto& item : carried)
        run(item);
    // Stops once every item below the limit has run, or when the queue is empty (a poster that
    // took its number but has not enqueued yet is met by the next drain).
    Item item;
    while (ctx.ran < limit && ctx.queue.try_dequeue(item)) {
        if (item.sequence >= limit)
            ctx.carried.push_back(std::move(item));
        else
            run(item);
    }

    auto now = Now();
    // Timers added while firing wait for the next drain.
    std::vector<std::function<void()>> due;
    while (!ctx.timers.empty() && ctx.timers.top().deadline <= now) {
        due.push_back(std::move(const_cast<Timer&>(ctx.timers.top()).work));
        ctx.timers.pop();
    }
    for (auto& timerWork : due) {
        ++ran;
        RunReported(timerWork);
    }
    return ran;
}

Clock::time_point MainThread::Now()
{
    auto& clock = Ctx().clock;
    return clock ? clock() : Clock::now();
}

void MainThread::SetClock(std::function<Clock::time_point()> now)
{
    assert(IsMainThread() && "the timers' clock is set on the main thread");
    Ctx().clock = std::move(now);
}

void MainThread::AddTimer(Clock::time_point deadline, std::function<void()> work)
{
    auto& ctx = Ctx();
    VERIFY(IsMainThread(), "timers are added on the main thread");
    ctx.timers.push(Timer { deadline, ctx.timerSequence++, std::move(work) });
}

void MainThread::WaitForWork(Clock::duration limit)
{
    auto& ctx = Ctx();
    auto until = Clock::now() + limit;
    if (!ctx.timers.empty()) {
        // The next timer's distance on the timers' clock; a set clock does not move while we sleep.
        auto left = ctx.timers.top().deadline - Now();
        if (left <= Clock::duration::zero())
            return;
        if (!ctx.clock && Clock::now() + left < until)
            until = Clock::now() + left;
    }
    std::unique_lock lock(ctx.mutex);
    ctx.sleeping.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ctx.queue.size_approx() == 0 && ctx.carried.empty())
        ctx.wake.wait_until(lock, until, [&] { return ctx.queue.size_approx() != 0; });
    ctx.sleeping.store(false);
}

void MainThread::RunUntil(std::function<bool()> const& done)
{
    while (true) {
        Drain();
        if (done())
            return;
        WaitForWork(std::chrono::milliseconds(100));
    }
}

bool MainThread::IsMainThread()
{
    return std::this_thread::get_id() == Ctx().mainThread;
}

void MainThread::BindToCurrentThread()
{
    Ctx().mainThread = std::this_thread::get_id();
}

void MainThread::Reset()
{
    auto& ctx = Ctx();
    Item item;
    while (ctx.queue.try_dequeue(item))
        ++ctx.ran;
    ctx.ran += ctx.carried.size();
    ctx.carried.clear();
    while (!ctx.timers.empty())
        ctx.timers.pop();
    ctx.clock = nullptr;
    ctx.mainThread = std::this_thread::get_id();
}

size_t MainThread::PendingTimers()
{
    return Ctx().timers.size();
}

}
