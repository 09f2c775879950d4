/*
 * Passes one interpreter domain through the five redirection installers in a fixed sequence, with
 * components first and instantiation last.
 */
#include "host/registration/registrations.h"

#include "host/registration/redirections.h"

namespace Velmor::Core {

void RegisterMethodRedirection::Register(Interp::Domain& appdomain)
{
    Redirections::InstallComponents(appdomain);
    Redirections::InstallMessages(appdomain);
    Redirections::InstallLog(appdomain);
    Redirections::InstallInvoke(appdomain);
    Redirections::InstallInstantiate(appdomain);
}

}
