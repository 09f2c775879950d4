/*
 * Forwards the static log calls to the logger in the engine context. The plain calls differ only
 * in the level they pass on.
 */
#include "platform/engine/log/debug.h"

#include "platform/engine/engine_context.h"

namespace Engine {

Logger& Debug::logger()
{
    return Detail::Ctx().logger;
}

void Debug::Log(std::string_view message, Object* context) { logger().Log(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, Object* context) { logger().Log(LogType::Warning, message, context); }
void Debug::LogError(std::string_view message, Object* context) { logger().Log(LogType::Error, message, context); }
void Debug::LogAssertion(std::string_view message, Object* context) { logger().Log(LogType::Assert, message, context); }

void Debug::LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args)
{
    logger().LogFormat(type, context, format, args);
}

void Debug::LogException(ExceptionInfo const& exception, Object* context)
{
    logger().LogException(exception, context);
}

void Debug::LogException(std::exception_ptr error, Object* context)
{
    // The conversion happens before the logger checks whether it is enabled, so its cost is paid
    // even when nothing is logged. A null pointer is logged as "no exception".
    logger().LogException(ExceptionInfo::From(error), context);
}

}
