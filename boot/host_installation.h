#pragma once

#include "platform/core/result.h"

#include <string_view>

namespace Velmor::Core {

// Whether the composition root has brought the whole host up: every component type, every internal
// call, every seam handed down. Hot code runs only then, so a boot or a tool that loads the hot
// assembly earlier fails instead of running on a partly installed host. For the process; main thread.
class HostInstallation {
public:
    static void MarkComplete();
    static bool IsComplete();
    // An error naming `what` when the host is not complete.
    static Velmor::Result<void> Require(std::string_view what);
};

}
