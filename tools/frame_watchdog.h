#pragma once

// Watches the main thread's frames from a thread of its own. A frame that runs longer than the limit
// (a script stuck in a loop) is reported once, with the interpreted stacks; past the end time the
// process ends even while a frame is stuck, since the main loop's own check cannot run then.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Tools {

class FrameWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    // `endAfter`: real time after which a stuck process ends with `exitCode`, `endLine` printed first.
    FrameWatchdog(std::chrono::milliseconds frameLimit, std::optional<std::chrono::milliseconds> endAfter = std::nullopt,
        std::string endLine = "timed out", int exitCode = 2);
    ~FrameWatchdog();
    FrameWatchdog(FrameWatchdog const&) = delete;
    FrameWatchdog& operator=(FrameWatchdog const&) = delete;

    // Main thread, at the start of each frame (and of each other long piece of work).
    void FrameStarted() { _frame.fetch_add(1, std::memory_order_relaxed); }

private:
    void Watch();

    std::chrono::milliseconds _frameLimit;
    std::optional<Clock::time_point> _end;
    std::string _endLine;
    int _exitCode;
    std::atomic<uint64_t> _frame { 0 };
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}
