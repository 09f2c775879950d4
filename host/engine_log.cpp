/*
 * Writes an exception's type and message to stderr as "type: message".
 */
#include "host/engine_log.h"

#include <cstdio>

namespace Velmor::Core {

void LogExceptionToEngine(std::string type, std::string message)
{
    std::fprintf(stderr, "%s: %s\n", type.c_str(), message.c_str());
}

}
