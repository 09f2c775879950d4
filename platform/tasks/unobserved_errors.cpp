/*
 * Keeps a mutex-guarded list of handlers and passes each reported error to them in order, or
 * prints its text to stderr when there are none. Add returns a connection that holds only the
 * handler's id, and ending it erases the entry with that id.
 */
#include "platform/tasks/unobserved_errors.h"

#include "platform/core/process_state.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Tasks {

namespace {
struct HandlerList {
    std::mutex mutex;
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, UnobservedErrors::Handler>> handlers;
};

HandlerList& List()
{
    // Never destroyed: connections held by other statics may end after this file's statics.
    static HandlerList* list = new HandlerList;
    return *list;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Tasks::UnobservedErrors", Velmor::ProcessState::Stage::Queues, [] { UnobservedErrors::Reset(); });
}

Velmor::Connection UnobservedErrors::Add(Handler handler)
{
    auto& list = List();
    std::lock_guard lock(list.mutex);
    uint64_t id = list.nextId++;
    list.handlers.emplace_back(id, std::move(handler));
    return Velmor::Connection([id] {
        auto& all = List();
        std::lock_guard removing(all.mutex);
        std::erase_if(all.handlers, [id](auto const& entry) { return entry.first == id; });
    });
}

void UnobservedErrors::Report(std::exception_ptr error)
{
    // Calling copies with the mutex released lets a handler add or remove handlers, or report
    // again, without deadlock. A handler removed meanwhile may still get this error.
    std::vector<Handler> copy;
    {
        auto& list = List();
        std::lock_guard lock(list.mutex);
        for (auto const& entry : list.handlers)
            copy.push_back(entry.second);
    }
    if (copy.empty()) {
        std::fprintf(stderr, "unobserved task error: %s\n", DescribeError(error).c_str());
        return;
    }
    // A handler must not throw: it runs from destructors.
    for (auto& handler : copy) {
        try {
            handler(error);
        } catch (...) {
            std::fprintf(stderr, "unobserved-error handler threw\n");
        }
    }
}

void UnobservedErrors::Reset()
{
    auto& list = List();
    std::lock_guard lock(list.mutex);
    // nextId is not rewound, so a connection from before the reset finds no entry and cannot
    // remove a newer handler.
    list.handlers.clear();
}

std::string DescribeError(std::exception_ptr const& error)
{
    // std::rethrow_exception needs a non-null pointer, so null is answered first.
    if (!error)
        return "no error";
    try {
        std::rethrow_exception(error);
    } catch (std::exception const& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}
