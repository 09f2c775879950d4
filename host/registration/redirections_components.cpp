/*
 * InstallComponents has an empty body, so calling it registers nothing.
 */
#include "host/registration/redirections.h"

namespace Velmor::Core::Redirections {

void InstallComponents(Interp::Domain&)
{
}

}
