#include "host/log/managed_error.h"

#include "host/log/logger.h"
#include "platform/interp/engine/engine_exception_info.h"

#include <memory>

namespace Velmor::Core {

namespace {

// Moves each level's interpreted stack text under "StackTrace" (unless the error's own data has
// one); the level's stack trace becomes `nativeTrace`.
Engine::ExceptionInfo WithInterpretedTraces(Engine::ExceptionInfo info, std::string_view nativeTrace)
{
    if (!info.stackTrace.empty())
        info.data.try_emplace(std::string(Logger::kStackTraceKey), std::move(info.stackTrace));
    info.stackTrace = std::string(nativeTrace);
    if (info.innerException)
        info.innerException = std::make_shared<Engine::ExceptionInfo const>(WithInterpretedTraces(*info.innerException, {}));
    return info;
}

}

Engine::ExceptionInfo ToExceptionInfo(Interp::Error const& error, std::string_view nativeTrace)
{
    return WithInterpretedTraces(Interp::ToExceptionInfo(error), nativeTrace);
}

}
