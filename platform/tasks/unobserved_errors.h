#pragma once

#include "platform/core/event.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace Tasks {

// Process-wide multicast callback for errors that finished inside a task nobody awaited.
// Handlers run on the thread that drops the last reference to the failed task (the main thread in
// practice). With no handler installed the error's text goes to stderr.
class UnobservedErrors {
public:
    using Handler = std::function<void(std::exception_ptr)>;

    // Adds a handler for as long as the returned connection lasts. Any thread.
    [[nodiscard]] static Velmor::Connection Add(Handler handler);
    // Delivers one error to every handler, in the order they were added.
    static void Report(std::exception_ptr error);
    // Removes every handler (tests).
    static void Reset();
};

// Removes its handler when it goes out of scope.
class ScopedUnobservedHandler {
public:
    explicit ScopedUnobservedHandler(UnobservedErrors::Handler handler)
        : _connection(UnobservedErrors::Add(std::move(handler)))
    {
    }

private:
    Velmor::Connection _connection;
};

// Text of an error for logs: what() of a std::exception, or a generic line.
std::string DescribeError(std::exception_ptr const& error);

}
