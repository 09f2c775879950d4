/*
 * Checks the enabled flag, the level filter and the presence of a handler, then passes the call
 * on. A null handler silently drops output.
 */
#include "platform/engine/log/logger.h"

#include <array>

namespace Engine {

Logger::Logger(std::shared_ptr<ILogHandler> handler)
    : logHandler(std::move(handler))
{
}

bool Logger::IsLogTypeAllowed(LogType type) const
{
    if (!logEnabled)
        return false;
    if (type == LogType::Exception)
        return true;
    // Exception has the highest number, so without this case the comparison below would let every
    // level through.
    if (filterLogType == LogType::Exception)
        return false;
    // With the filter at Warning (2), Error (0) and Assert (1) pass and Log (3) is stopped.
    return int(type) <= int(filterLogType);
}

void Logger::Log(LogType type, std::string_view message, Object* context)
{
    if (!IsLogTypeAllowed(type) || !logHandler)
        return;
    // The message travels as an argument, not as the format, so braces in it are kept as written.
    std::array<std::string, 1> args { std::string(message) };
    logHandler->LogFormat(type, context, "{0}", args);
}

void Logger::LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args)
{
    if (!IsLogTypeAllowed(type) || !logHandler)
        return;
    logHandler->LogFormat(type, context, format, args);
}

void Logger::LogException(ExceptionInfo const& exception, Object* context)
{
    if (!logEnabled || !logHandler)
        return;
    logHandler->LogException(exception, context);
}

}
