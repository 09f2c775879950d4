#include "host/log/log.h"

#include "platform/engine/log/debug.h"
#include "platform/interp/framework_log.h"

namespace Velmor::Core {

namespace {

std::string Prefixed(std::string_view prefix, std::string_view message)
{
    std::string text { prefix };
    text += message;
    return text;
}

}

void Log::Print(std::string_view message)
{
    Engine::Debug::Log(Prefixed(kPrintPrefix, message));
}

void Log::PrintWarning(std::string_view message)
{
    Engine::Debug::LogWarning(Prefixed(kWarningPrefix, message));
}

void Log::PrintError(std::string_view message)
{
    Engine::Debug::LogError(Prefixed(kErrorPrefix, message));
}

void Log::RouteFrameworkLog()
{
    // The lambda captures nothing, so it holds no state that could expire after this call returns.
    Interp::FrameworkLog::SetHandler([](Interp::FrameworkLogLevel level, std::string_view message) {
        switch (level) {
        case Interp::FrameworkLogLevel::Info:
            Print(message);
            break;
        case Interp::FrameworkLogLevel::Warning:
            PrintWarning(message);
            break;
        case Interp::FrameworkLogLevel::Error:
            PrintError(message);
            break;
        }
    });
}

}
