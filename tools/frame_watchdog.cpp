/*
 * Runs a second thread that compares the frame counter with the last value it saw, about every 100
 * ms. FrameStarted only bumps an atomic, so the main thread never waits on the mutex for it; the
 * mutex and condition variable serve just to stop the thread.
 */
#include "tools/frame_watchdog.h"

#include "platform/interp/runtime.h"

#include <cstdio>
#include <unistd.h>

namespace Tools {

namespace {
// The main loop checks its end time at each frame; this grace lets it end in order first.
constexpr auto kEndGrace = std::chrono::seconds(1);
}

FrameWatchdog::FrameWatchdog(std::chrono::milliseconds frameLimit, std::optional<std::chrono::milliseconds> endAfter, std::string endLine, int exitCode)
    : _frameLimit(frameLimit)
    , _endLine(std::move(endLine))
    , _exitCode(exitCode)
{
    if (endAfter)
        _end = Clock::now() + *endAfter + kEndGrace;
    // Started last: Watch reads `_end` without taking the lock for it, so it must be set by now.
    _thread = std::thread([this] { Watch(); });
}

FrameWatchdog::~FrameWatchdog()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void FrameWatchdog::Watch()
{
    uint64_t seen = _frame.load(std::memory_order_relaxed);
    auto since = Clock::now();
    bool reported = false;
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        // The wait gives up the mutex, so the destructor can set `_stopping`; a spurious wake only
        // makes one check come early.
        _wake.wait_for(lock, std::chrono::milliseconds(100));
        auto now = Clock::now();
        if (_end && now >= *_end) {
            std::fprintf(stderr, "%s\n", _endLine.c_str());
            std::fflush(nullptr);
            // Skips destructors and exit handlers, which could wait on the stuck main thread;
            // hence the flush just before.
            _exit(_exitCode);
        }
        uint64_t frame = _frame.load(std::memory_order_relaxed);
        if (frame != seen) {
            seen = frame;
            // Time counts from when the change was noticed, so a report can come about 100 ms
            // late.
            since = now;
            reported = false;
            continue;
        }
        if (!reported && now - since >= _frameLimit) {
            reported = true;
            double seconds = std::chrono::duration<double>(now - since).count();
            std::fprintf(stderr, "[watchdog] the main thread has run one frame for %.1f s (a script in an endless loop?); the interpreted stacks follow\n", seconds);
            std::fflush(stderr);
            Interp::Runtime::RequestThreadDump();
        }
    }
}

}
