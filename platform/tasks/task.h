#pragma once

#include "platform/core/verify.h"
#include "platform/tasks/fwd.h"
#include "platform/tasks/unobserved_errors.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Tasks {

namespace Detail {

struct StateBase {
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
    bool done = false;
    bool observed = false;

    StateBase() = default;
    StateBase(StateBase const&) = delete;
    StateBase& operator=(StateBase const&) = delete;
    // The last owner of a failed task that nobody awaited reports its error.
    ~StateBase()
    {
        if (error && !observed)
            UnobservedErrors::Report(error);
    }
};

template<typename T>
struct TaskState : StateBase {
    std::optional<T> value;
};

template<>
struct TaskState<void> : StateBase {
};

template<typename T>
struct PromiseBase;

// Hands the result over, frees the frame, then continues the awaiter without growing the stack.
template<typename Promise>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept
    {
        auto state = std::move(handle.promise().state);
        state->done = true;
        auto next = std::exchange(state->continuation, {});
        handle.destroy(); // the frame (and this awaiter) is gone from here on
        return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept { }
};

template<typename T>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::suspend_never initial_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { state->error = std::current_exception(); }
};

template<typename T>
struct Promise : PromiseBase<T> {
    Task<T> get_return_object();
    FinalAwaiter<Promise> final_suspend() const noexcept { return {}; }
    template<typename U = T>
    void return_value(U&& value)
    {
        this->state->value.emplace(std::forward<U>(value));
    }
};

template<>
struct Promise<void> : PromiseBase<void> {
    Task<void> get_return_object();
    FinalAwaiter<Promise> final_suspend() const noexcept { return {}; }
    void return_void() const noexcept { }
};

}

// An asynchronous operation. It starts running when called (no lazy start), is move-only and is
// awaited at most once. An error thrown inside travels to the awaiter; if nobody ever awaits or reads
// it, the error goes to UnobservedErrors when the last reference goes away.
// Main thread only, like everything that resumes game logic.
template<typename T>
class [[nodiscard]] Task {
public:
    using promise_type = Detail::Promise<T>;
    using State = Detail::TaskState<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> state)
        : _state(std::move(state))
    {
    }
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(Task const&) = delete;
    Task& operator=(Task const&) = delete;

    template<typename U = T>
    static Task FromResult(U value) requires(!std::is_void_v<T>)
    {
        auto state = std::make_shared<State>();
        state->value.emplace(std::move(value));
        state->done = true;
        return Task(std::move(state));
    }
    static Task Completed() requires std::is_void_v<T>
    {
        auto state = std::make_shared<State>();
        state->done = true;
        return Task(std::move(state));
    }
    static Task FromError(std::exception_ptr error)
    {
        auto state = std::make_shared<State>();
        state->error = std::move(error);
        state->done = true;
        return Task(std::move(state));
    }

    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->done; }
    bool IsFaulted() const { return IsCompleted() && _state->error != nullptr; }

    // Result of a completed task; rethrows its error. Marks the error observed.
    T Result()
    {
        VERIFY(IsCompleted(), "Result() of a task that has not completed");
        _state->observed = true;
        if (_state->error)
            std::rethrow_exception(_state->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*_state->value);
    }

    // The error of a completed task (observing it), or none.
    std::exception_ptr Error()
    {
        if (!IsCompleted())
            return nullptr;
        _state->observed = true;
        return _state->error;
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept
        {
            VERIFY(!state->continuation, "a task is awaited once");
            state->continuation = awaiting;
        }
        T await_resume()
        {
            state->observed = true;
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*state->value);
        }
    };

    Awaiter operator co_await() &&
    {
        VERIFY(_state, "awaiting an empty task");
        return Awaiter { std::move(_state) };
    }
    Awaiter operator co_await() &
    {
        VERIFY(_state, "awaiting an empty task");
        return Awaiter { _state };
    }

private:
    std::shared_ptr<State> _state;
};

template<typename T>
Task<T> Detail::Promise<T>::get_return_object()
{
    return Task<T>(this->state);
}

inline Task<void> Detail::Promise<void>::get_return_object()
{
    return Task<void>(this->state);
}

// The producing side of one Task, for platform code that finishes a task from a callback. Unlike a
// completion signal it has one waiter, so the result is moved, not copied. Main thread.
template<typename T = void>
class TaskSource {
public:
    TaskSource()
        : _state(std::make_shared<Detail::TaskState<T>>())
    {
    }
    Task<T> GetTask() const { return Task<T>(_state); }
    bool IsCompleted() const { return _state->done; }

    template<typename... U>
    void SetResult(U&&... value)
    {
        VERIFY(!_state->done, "task completed twice");
        if constexpr (!std::is_void_v<T>)
            _state->value.emplace(std::forward<U>(value)...);
        Finish();
    }
    void SetError(std::exception_ptr error)
    {
        VERIFY(!_state->done, "task completed twice");
        _state->error = std::move(error);
        Finish();
    }

private:
    void Finish()
    {
        auto keep = _state;
        keep->done = true;
        if (auto next = std::exchange(keep->continuation, {}))
            next.resume();
    }
    std::shared_ptr<Detail::TaskState<T>> _state;
};

// Fire-and-forget, said out loud: the task runs on by itself; an error it ends with goes to
// UnobservedErrors.
template<typename T>
void Adopt(Task<T>&& task)
{
    Task<T> dropped = std::move(task);
}

}
