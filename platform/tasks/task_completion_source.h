#pragma once

#include "platform/core/verify.h"
#include "platform/tasks/task.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace Tasks {

// A completion signal: completed once, awaited by any number of waiters. Completing it runs every
// waiter at once, inside the completing call, in the order they started waiting. The content
// runtime depends on that order. Copies share one signal. Main thread only.
template<typename T>
class TaskCompletionSource {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Value> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::variant<std::coroutine_handle<>, std::function<void()>>> waiters;
    };

public:
    TaskCompletionSource()
        : _state(std::make_shared<State>())
    {
    }

    bool IsCompleted() const { return _state->done; }
    bool IsFaulted() const { return _state->done && _state->error; }

    // Completes the signal; false when it was completed before.
    template<typename... U>
    bool TrySetResult(U&&... value)
    {
        if (_state->done)
            return false;
        _state->value.emplace(std::forward<U>(value)...);
        Finish();
        return true;
    }
    template<typename... U>
    void SetResult(U&&... value)
    {
        bool first = TrySetResult(std::forward<U>(value)...);
        VERIFY(first, "completion signal completed twice");
        (void)first;
    }
    bool TrySetError(std::exception_ptr error)
    {
        if (_state->done)
            return false;
        _state->error = std::move(error);
        Finish();
        return true;
    }

    // Runs callback when the signal completes (at once if it has).
    void OnCompleted(std::function<void()> callback) const
    {
        if (_state->done) {
            callback();
            return;
        }
        _state->waiters.emplace_back(std::move(callback));
    }

    // Result of a completed signal (a copy for each waiter); rethrows its error.
    Value const& Result() const
    {
        VERIFY(_state->done, "result of a signal that has not completed");
        if (_state->error)
            std::rethrow_exception(_state->error);
        return *_state->value;
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> awaiting) { state->waiters.emplace_back(awaiting); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter { _state }; }

    // A task that completes with the signal.
    Task<T> GetTask() const { return Wait(*this); }

private:
    // Takes a copy of the signal: GCC 12 destroys a braced temporary awaiter inside co_await twice.
    static Task<T> Wait(TaskCompletionSource signal) { co_return co_await signal; }

    void Finish()
    {
        // Waiters may complete, copy or drop this signal; keep the state alive while they run.
        auto keep = _state;
        keep->done = true;
        auto waiters = std::move(keep->waiters);
        keep->waiters.clear();
        for (auto& waiter : waiters) {
            if (auto* handle = std::get_if<std::coroutine_handle<>>(&waiter))
                handle->resume();
            else
                std::get<std::function<void()>>(waiter)();
        }
    }

    std::shared_ptr<State> _state;
};

}
