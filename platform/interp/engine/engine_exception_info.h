#pragma once

#include "platform/engine/log/log_handler.h"
#include "platform/interp/result.h"

namespace Interp {

// A bridge error as the engine's log takes exceptions (type, message, stack text, Data entries,
// inner chain), for Engine::Debug::LogException.
Engine::ExceptionInfo ToExceptionInfo(Error const& error);

}
