#pragma once

#include "platform/engine/log/log_handler.h"
#include "platform/interp/result.h"

#include <string_view>

namespace Velmor::Core {

// An interpreter error as the engine's exception log takes it. A managed error's stack text is its
// interpreted stack trace: it is recorded under the data key "StackTrace" (for each error of the
// inner chain), where the log handler finds it; `nativeTrace` says where the host was.
Engine::ExceptionInfo ToExceptionInfo(Interp::Error const& error, std::string_view nativeTrace = {});

}
