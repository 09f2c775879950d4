#include "boot/host_installation.h"

namespace Velmor::Core {

namespace {

// Registered types and calls live for the process, and so does this.
bool complete = false;

}

void HostInstallation::MarkComplete()
{
    complete = true;
}

bool HostInstallation::IsComplete()
{
    return complete;
}

Velmor::Result<void> HostInstallation::Require(std::string_view what)
{
    if (complete)
        return {};
    return Velmor::Error { std::string(what) + ": the host is not installed (Velmor::Startup::InstallHost)" };
}

}
