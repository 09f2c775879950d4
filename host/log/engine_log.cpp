#include "host/log/engine_log.h"

#include "platform/engine/log/debug.h"

namespace Velmor::Core {

void LogExceptionToEngine(std::string type, std::string message)
{
    Engine::ExceptionInfo info;
    info.typeName = std::move(type);
    info.message = std::move(message);
    Engine::Debug::LogException(info);
}

}
