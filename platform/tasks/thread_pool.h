#pragma once

#include "platform/core/result.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/task.h"
#include "platform/tasks/worker_threads.h"

#include <optional>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace Tasks {

// The small background pool for file reads, large writes and CRCs.
class ThreadPool {
public:
    // Runs `job` on a pool thread. Any thread.
    static void Submit(std::function<void()> job);
    static unsigned ThreadCount();
    static WorkerThreads& Threads();
};

namespace Detail {
template<typename R>
inline constexpr bool kIsErrorResult = false;
template<typename T>
inline constexpr bool kIsErrorResult<Velmor::Result<T, Velmor::Error>> = true;
}

// Runs `work` on `threads`; the task completes on the main thread with its result or error.
//
// The task library is the host's one boundary for exceptions of the libraries (std::filesystem,
// allocation, nlohmann::json). Here, background work that returns a Result gets one as its error,
// so the coroutine awaiting it sees a result and nothing is thrown into it; the main thread calls
// the non-throwing forms (std::error_code, allow_exceptions = false); and what still escapes an
// item of the main-thread queue is reported by MainThread::Drain, which goes on with the next.
template<typename F, typename R = std::invoke_result_t<F>>
Task<R> RunOn(WorkerThreads& threads, F work)
{
    TaskSource<R> source;
    auto task = source.GetTask();
    // The pool's job hands everything it holds of the task (the source, the result, the error) to the
    // posted work, so that the last owner of a dropped task, and its value and unobserved-error
    // report, is always the main thread.
    threads.Submit([source = std::move(source), work = std::move(work)]() mutable {
        std::exception_ptr error;
        using Held = std::conditional_t<std::is_void_v<R>, bool, R>;
        std::optional<Held> result;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                result.emplace(true);
            } else {
                result.emplace(work());
            }
        } catch (std::exception const& thrown) {
            if constexpr (Detail::kIsErrorResult<R>)
                result.emplace(Velmor::Error { thrown.what() });
            else
                error = std::current_exception();
        } catch (...) {
            error = std::current_exception();
        }
        MainThread::Post([source = std::move(source), result = std::make_shared<std::optional<Held>>(std::move(result)), error = std::move(error)]() mutable {
            if (error)
                source.SetError(std::move(error));
            else if constexpr (std::is_void_v<R>)
                source.SetResult();
            else
                source.SetResult(std::move(**result));
        });
    });
    return task;
}

// Runs `work` on the pool; the task completes on the main thread with its result or error.
template<typename F, typename R = std::invoke_result_t<F>>
Task<R> RunInBackground(F work)
{
    return RunOn(ThreadPool::Threads(), std::move(work));
}

}
