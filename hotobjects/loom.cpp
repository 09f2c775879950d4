/*
 * Carries work from other threads to the main thread, at once or after a delay. The
 * QueueOnMainThread overloads end in one that gives the work a due time and an order number and
 * enqueues it; the scheduler's per-frame task calls Update, which runs what is due and puts the
 * rest back. Initialize needs an existing scheduler and otherwise changes nothing. Stop turns new
 * work away, while Deactivate only pauses the running.
 */
#include "hotobjects/loom.h"

#include "hotobjects/hot_carrier.h"
#include "hotobjects/life_cycle_mgr.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/interp/runtime.h"
#include "platform/tasks/main_thread.h"

#include <concurrentqueue.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace Velmor::Core {

namespace {

struct LoomState {
    Uuid updateTaskId;
    std::atomic<bool> active { false };
    std::atomic<bool> stopped { false };
    std::atomic<bool> warnedStopped { false };
    moodycamel::ConcurrentQueue<Loom::DelayedQueueItem> delayed;
    std::vector<std::function<void()>> curActions;
    std::atomic<float> curTime { 0 };
    std::atomic<uint64_t> nextOrder { 0 };

    LoomState() { curActions.reserve(100); }
};

// The state lives for the process; ResetStatics swaps in a fresh one on the main thread.
std::unique_ptr<LoomState>& StatePtr()
{
    static std::unique_ptr<LoomState> state = std::make_unique<LoomState>();
    return state;
}

LoomState& State()
{
    return *StatePtr();
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::Loom", Velmor::ProcessState::Stage::Facades, [] { Loom::ResetStatics(); });

}

void Loom::Initialize()
{
    auto* scheduler = LifeCycleMgr::Instance();
    if (!scheduler)
        return;
    State().stopped = false;
    State().warnedStopped = false;
    // The condition asks State() anew each time, so after ResetStatics it reads the fresh state's
    // false and the task idles.
    State().updateTaskId = scheduler->AddUpdateTask(&Loom::Update, [] { return State().active.load(); });
    Activate();
}

void Loom::Activate()
{
    State().active = true;
}

void Loom::Deactivate()
{
    // Work is still accepted meanwhile; what fell due runs together in the first Update after
    // Activate.
    State().active = false;
}

void Loom::Stop()
{
    if (auto* scheduler = LifeCycleMgr::Instance())
        scheduler->RemoveUpdateItem(State().updateTaskId);
    State().stopped = true;
}

void Loom::QueueOnMainThread(std::function<void(Interp::Value const&)> action, Interp::Value p)
{
    QueueOnMainThread(std::move(action), std::move(p), 0.0f);
}

void Loom::QueueOnMainThread(std::function<void(Interp::Value const&)> action, Interp::Value p, float time)
{
    EnsureThreadAttached();
    if (!action) {
        QueueOnMainThread(std::function<void()>(), time);
        return;
    }
    // Copies of the std::function share this one value, which lives until the last copy goes.
    auto held = std::make_shared<Interp::Value>(std::move(p));
    QueueOnMainThread([action = std::move(action), held]() { action(*held); }, time);
}

void Loom::QueueOnMainThread(std::function<void()> action, float time)
{
    EnsureThreadAttached();
    LoomState& state = State();
    if (state.stopped.load()) {
        // The exchange lets one thread through, so each stop warns at most once.
        if (!state.warnedStopped.exchange(true))
            Tasks::MainThread::Post([] { Engine::Debug::LogWarning("Loom is stopped: work queued for the main thread is dropped until it is initialised again"); });
        return;
    }
    // The delay counts from the last Update's time: with curTime 10.0 and a delay of 0.5 the item
    // is due at 10.5 and runs in the first Update at or past that.
    state.delayed.enqueue(DelayedQueueItem { state.curTime.load() + time, std::move(action), state.nextOrder.fetch_add(1) });
}

void Loom::QueueOnMainThread(std::function<void()> action)
{
    QueueOnMainThread(std::move(action), 0.0f);
}

void Loom::Update()
{
    LoomState& state = State();
    float now = Engine::Time::time();
    state.curTime = now;
    // Take what is queued now before putting anything back, so an item put back is not taken twice.
    size_t count = state.delayed.size_approx();
    std::vector<DelayedQueueItem> taken(count);
    // The count is approximate, so the list shrinks to what was really taken; anything missed
    // waits for the next Update.
    taken.resize(state.delayed.try_dequeue_bulk(taken.begin(), count));
    // The queue keeps no order between producing threads, so the order number restores it. Due
    // times do not reorder: if item 0 is due at 12.0 and item 1 at 10.5, an Update at 12.1 that
    // finds both runs item 0 first.
    std::sort(taken.begin(), taken.end(), [](DelayedQueueItem const& a, DelayedQueueItem const& b) { return a.Order < b.Order; });
    for (auto& item : taken) {
        if (item.Time <= now)
            state.curActions.push_back(std::move(item.Action));
        else
            state.delayed.enqueue(std::move(item));
    }
    // Run from a list of its own: an action may queue more work or drain again.
    std::vector<std::function<void()>> running;
    running.swap(state.curActions);
    for (auto& action : running) {
        if (!action)
            continue;
        try {
            action();
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    }
    running.clear();
    // Hands the emptied buffer back so its capacity is reused. State() is asked again because an
    // action may have replaced the state.
    if (State().curActions.empty())
        State().curActions.swap(running);
}

size_t Loom::QueuedCount()
{
    return State().delayed.size_approx();
}

bool Loom::IsActive()
{
    return State().active;
}

Uuid Loom::UpdateTaskId()
{
    return State().updateTaskId;
}

void Loom::ResetStatics()
{
    // Work still queued is destroyed without running, and the new state stays inactive until
    // Initialize or Activate.
    StatePtr() = std::make_unique<LoomState>();
}

}
