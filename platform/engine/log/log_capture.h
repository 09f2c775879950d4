#pragma once

#include "platform/engine/log/log_handler.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Records what reaches the default logger's handler while it lives (tests). Installs itself as the
// handler, optionally forwarding to the handler it replaced, and puts that one back when destroyed.
class LogCapture {
public:
    enum class Forward { No, Yes };
    struct Entry {
        LogType type;
        std::string text; // the formatted message, or an exception's ToString()
        std::shared_ptr<ExceptionInfo const> exception; // set for exceptions
    };

    explicit LogCapture(Forward forward = Forward::No);
    ~LogCapture();
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    std::vector<Entry> const& Entries() const;
    // The texts of the entries of one level (all levels when none is given).
    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(LogType type) const;
    // Whether some entry's text contains `part`.
    bool Contains(std::string_view part) const;
    void Clear();

private:
    class Handler;
    std::shared_ptr<Handler> _handler;
    std::shared_ptr<ILogHandler> _previous;
};

}
