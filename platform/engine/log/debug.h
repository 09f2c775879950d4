#pragma once

#include "platform/engine/log/log_handler.h"
#include "platform/engine/log/logger.h"

#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

// The engine's log calls. Each goes through Debug::logger() (filter, then its handler). Main thread.
class Debug {
public:
    static void Log(std::string_view message, Object* context = nullptr);
    static void LogWarning(std::string_view message, Object* context = nullptr);
    static void LogError(std::string_view message, Object* context = nullptr);
    static void LogAssertion(std::string_view message, Object* context = nullptr);
    static void LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args);
    static void LogException(ExceptionInfo const& exception, Object* context = nullptr);
    // Describes and logs a thrown C++ exception.
    static void LogException(std::exception_ptr error, Object* context = nullptr);

    // The default logger. Replace or wrap its `logHandler` to redirect the log; Runtime::Reset puts
    // the console handler back. Valid until the next Runtime::Reset.
    static Logger& logger();
};

}
