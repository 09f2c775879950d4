#include "boot/registration/registrations.h"

#include "boot/registration/redirections.h"

namespace Velmor::Core {

// Adding, finding and cloning components, messages, logging, delayed calls. Two groups of the list
// have nothing to redirect here: protocol-buffer deserialisation (no such library in this host) and
// the nullable GetValueOrDefault fixes (the runtime runs nullable value types itself).
void RegisterMethodRedirection::Register(Interp::Domain& appdomain)
{
    Redirections::InstallComponents(appdomain);
    Redirections::InstallMessages(appdomain);
    Redirections::InstallLog(appdomain);
    Redirections::InstallInvoke(appdomain);
    Redirections::InstallInstantiate(appdomain);
}

}
