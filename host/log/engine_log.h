#pragma once

#include <string>

namespace Velmor::Core {

// Writes an error of the given managed type and message to the engine's exception log.
void LogExceptionToEngine(std::string type, std::string message);

}
