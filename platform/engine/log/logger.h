#pragma once

#include "platform/engine/log/log_handler.h"

#include <memory>
#include <string_view>

namespace Engine {

// The engine's logger: a level filter in front of a replaceable handler. Debug's calls go through
// the one default logger (Debug::logger()). Main thread.
class Logger final {
public:
    explicit Logger(std::shared_ptr<ILogHandler> handler);

    std::shared_ptr<ILogHandler> logHandler;
    bool logEnabled = true;
    LogType filterLogType = LogType::Log;

    // False when disabled; exceptions always pass; otherwise a level passes when it is at most the
    // filter (unless the filter is Exception, which lets only exceptions through).
    bool IsLogTypeAllowed(LogType type) const;

    void Log(LogType type, std::string_view message, Object* context = nullptr);
    void LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args);
    // Passed on whenever the logger is enabled; the filter is not consulted.
    void LogException(ExceptionInfo const& exception, Object* context = nullptr);
};

}
