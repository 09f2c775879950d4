#include "boot/registration/registrations.h"

namespace Velmor::Core {

void RegisterLibraries::Register(Interp::Domain&)
{
    // No serialisation library with interpreter hooks is part of this host.
}

}
