#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

// What a routine waits for. A routine says `co_await WaitForNextFrame {}` and so on.
struct WaitForNextFrame {
};
// Scaled game time; a time scale of 0 holds the routine.
struct WaitForSeconds {
    float seconds = 0;
};
struct WaitForSecondsRealtime {
    float seconds = 0;
};
// After the frame's late callbacks, before deferred destructions.
struct WaitForEndOfFrame {
};

// A running routine as its starter sees it (StartCoroutine's result); zero id means none.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(Coroutine, Coroutine) = default;
};

namespace Detail {
enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Routine };
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0; // Seconds and SecondsRealtime: the clock value to reach
    uint64_t routine = 0; // Routine: the routine to outlive
    int64_t frame = 0; // frame in which the wait began
};
// Fills in a wait from the engine's clocks (routine.cpp).
RoutineWait MakeWait(WaitKind kind, double seconds, uint64_t routine);
void ReportRoutineError(std::exception_ptr error);
}

// A routine spread over frames: a C++20 coroutine returning Routine, started with
// ScriptComponent::StartCoroutine, which runs it at once up to its first wait. It may await the
// Wait* values above and other coroutines started by StartCoroutine (waiting until they end). An
// error thrown inside is logged as an exception and ends the routine. Move-only; main thread.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        Detail::RoutineWait wait;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_always final_suspend() const noexcept { return {}; }
        void return_void() const noexcept { }
        void unhandled_exception() const noexcept { Detail::ReportRoutineError(std::current_exception()); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept { }
            void await_resume() const noexcept { }
        };
        Suspend await_transform(WaitForNextFrame)
        {
            wait = Detail::MakeWait(Detail::WaitKind::NextFrame, 0, 0);
            return {};
        }
        Suspend await_transform(WaitForSeconds w)
        {
            wait = Detail::MakeWait(Detail::WaitKind::Seconds, w.seconds, 0);
            return {};
        }
        Suspend await_transform(WaitForSecondsRealtime w)
        {
            wait = Detail::MakeWait(Detail::WaitKind::SecondsRealtime, w.seconds, 0);
            return {};
        }
        Suspend await_transform(WaitForEndOfFrame)
        {
            wait = Detail::MakeWait(Detail::WaitKind::EndOfFrame, 0, 0);
            return {};
        }
        Suspend await_transform(Coroutine other)
        {
            wait = Detail::MakeWait(Detail::WaitKind::Routine, 0, other.id);
            return {};
        }
    };

    Routine(Routine&& other) noexcept
        : _handle(std::exchange(other._handle, {}))
    {
    }
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            if (_handle)
                _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Routine()
    {
        if (_handle)
            _handle.destroy();
    }

    // Hands the coroutine over (to the engine's routine list).
    std::coroutine_handle<promise_type> Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> handle)
        : _handle(handle)
    {
    }
    std::coroutine_handle<promise_type> _handle;
};

}
