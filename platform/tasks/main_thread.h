#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace Tasks {

using Clock = std::chrono::steady_clock;

// The engine's main-thread queue. Any thread may Post; the main thread drains it once per frame and
// inside blocking waits. Timers (for Delay) fire on the main thread from the same drain.
class MainThread {
public:
    // Queues work for the main thread. Any thread; never blocks on the main thread.
    static void Post(std::function<void()> work);

    // Main thread: runs the work posted before this call and the timers that are due. Work posted
    // while draining waits for the next drain. An item that throws goes to UnobservedErrors and the
    // others still run. Returns how many items ran.
    static size_t Drain();

    // Main thread: runs `work` at or after `deadline` of Now(), from a drain.
    static void AddTimer(Clock::time_point deadline, std::function<void()> work);

    // The time the timers and the engine's real time read: the steady clock, or the clock set
    // with SetClock. Main thread.
    static Clock::time_point Now();
    // Main thread: timers and real time read `now` instead of the steady clock (a test steps time
    // itself); an empty function, or Reset, brings the steady clock back. While a clock is set,
    // waits do not sleep for timers: only the clock's owner makes them due.
    static void SetClock(std::function<Clock::time_point()> now);

    // Main thread: sleeps until work is posted, the next timer is due, or `limit` passes.
    static void WaitForWork(Clock::duration limit);

    // Main thread: drains and waits until done() is true. Used by synchronous code that must wait
    // for asynchronous work while the queue keeps moving.
    static void RunUntil(std::function<bool()> const& done);

    static bool IsMainThread();
    // Makes the calling thread the main thread (the thread that first used the queue is by default).
    static void BindToCurrentThread();

    // Drops every queued item and timer and binds the calling thread (tests).
    static void Reset();

    static size_t PendingTimers();
};

}
