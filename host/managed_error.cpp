/*
 * Converts an interpreter error and, recursively, its inner errors into the engine's exception
 * record.
 */
#include "host/managed_error.h"

#include <memory>

namespace Velmor::Core {

Engine::ExceptionInfo ToExceptionInfo(Interp::Error const& error, std::string_view nativeTrace)
{
    Engine::ExceptionInfo info;
    info.typeName = error.typeName.empty() ? "System.Exception" : error.typeName;
    info.message = error.message;
    info.stackTrace = std::string(nativeTrace);
    for (auto const& [key, value] : error.data)
        info.data[key] = value;
    // Runs after the data is copied, so a "StackTrace" entry the error already carries wins over
    // its stack text.
    if (error.IsManaged() && !error.stackTrace.empty() && !info.data.contains("StackTrace"))
        info.data["StackTrace"] = error.stackTrace;
    // Inner levels get an empty native trace, since the caller's trace describes only the
    // outermost error.
    if (error.inner)
        info.innerException = std::make_shared<Engine::ExceptionInfo const>(ToExceptionInfo(*error.inner));
    return info;
}

}
