#pragma once

#include "hotobjects/uuid.h"
#include "platform/interp/value.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Velmor::Core {

// The main-thread queue: any thread hands work to the main thread, optionally after a delay in game
// time (scaled seconds). The scheduler's per-frame task drains it once per frame while it is active.
class Loom {
public:
    // A work item, the game time at which it becomes due, and its place among all items queued
    // (the lock-free queue keeps order only per producing thread).
    struct DelayedQueueItem {
        float Time = 0;
        std::function<void()> Action;
        uint64_t Order = 0;
    };

    // Registers the drain with the scheduler as a per-frame task that runs while active, then
    // Activate(). No guard: twice registers two drains. The boot calls it right after
    // LifeCycleMgr::Initialize. Main thread.
    static void Initialize();
    static void Activate();
    // Queued work waits; nothing is dropped.
    static void Deactivate();
    // Removes the drain from the scheduler (hot reload). Work queued earlier stays queued; work
    // queued from now until the next Initialize is dropped with one warning. Main thread.
    static void Stop();

    // Queue work for the main thread's next drain, or the first drain `time` seconds of game time
    // after the last one. Work due at one drain runs in the order it was queued, across threads. Any thread (a thread not attached to the runtime is attached first).
    static void QueueOnMainThread(std::function<void(Interp::Value const&)> action, Interp::Value p);
    static void QueueOnMainThread(std::function<void(Interp::Value const&)> action, Interp::Value p, float time);
    static void QueueOnMainThread(std::function<void()> action, float time);
    static void QueueOnMainThread(std::function<void()> action);

    // The drain; called by the scheduler only.
    static void Update();

    // What the queue holds now (tests); main thread.
    static size_t QueuedCount();
    static bool IsActive();
    static Uuid UpdateTaskId();
    // Back to the state of a fresh process, the queue emptied (tests).
    static void ResetStatics();
};

}
