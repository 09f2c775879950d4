/*
 * Swaps a recording handler into the default logger for the capture's lifetime. The handler stores
 * each message as an entry, and the query methods read that list. It sits behind the logger's
 * filter, so messages stopped there are not recorded.
 */
#include "platform/engine/log/log_capture.h"

#include "platform/engine/log/debug.h"

namespace Engine {

class LogCapture::Handler final : public ILogHandler {
public:
    std::vector<Entry> entries;
    std::shared_ptr<ILogHandler> forwardTo;

    void LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args) override
    {
        // Stored already formatted, because `format` and `args` are only views of the caller's
        // data.
        entries.push_back({ type, FormatLogMessage(format, args), nullptr });
        if (forwardTo)
            forwardTo->LogFormat(type, context, format, args);
    }
    void LogException(ExceptionInfo const& exception, Object* context) override
    {
        // The exception is copied so that the entry can outlive the caller's object.
        entries.push_back({ LogType::Exception, exception.ToString(), std::make_shared<ExceptionInfo>(exception) });
        if (forwardTo)
            forwardTo->LogException(exception, context);
    }
};

LogCapture::LogCapture(Forward forward)
    : _handler(std::make_shared<Handler>())
{
    auto& logger = Debug::logger();
    _previous = logger.logHandler;
    if (forward == Forward::Yes)
        _handler->forwardTo = _previous;
    logger.logHandler = _handler;
}

LogCapture::~LogCapture()
{
    auto& logger = Debug::logger();
    // A handler installed later by someone else is left in place. Nested captures unwind in
    // reverse: the inner one restores the outer's handler, then the outer restores the original.
    if (logger.logHandler == _handler)
        logger.logHandler = _previous;
}

// This is the live list, so later messages and Clear change what the reference shows.
std::vector<LogCapture::Entry> const& LogCapture::Entries() const { return _handler->entries; }

std::vector<std::string> LogCapture::Lines() const
{
    std::vector<std::string> lines;
    for (auto& entry : _handler->entries)
        lines.push_back(entry.text);
    return lines;
}

std::vector<std::string> LogCapture::Lines(LogType type) const
{
    std::vector<std::string> lines;
    for (auto& entry : _handler->entries)
        if (entry.type == type)
            lines.push_back(entry.text);
    return lines;
}

bool LogCapture::Contains(std::string_view part) const
{
    // An empty `part` matches any entry, so the result is then false only if nothing was recorded.
    for (auto& entry : _handler->entries)
        if (entry.text.find(part) != std::string::npos)
            return true;
    return false;
}

void LogCapture::Clear() { _handler->entries.clear(); }

}
