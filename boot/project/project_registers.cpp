/*
 * Supplies the project's registration steps for a domain. Only the method delegate step adds
 * anything, three parameter shapes; the other three are empty and leave the domain as it is.
 */
#include "boot/project/project_registers.h"

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/interp/domain.h"

namespace Velmor::Helper {

void DelegateConvertorRegister::Register(Interp::Domain&)
{
}

void FunctionDelegateRegister::Register(Interp::Domain&)
{
}

void MethodDelegateRegister::Register(Interp::Domain& appdomain)
{
    appdomain.RegisterMethodDelegate<Engine::ObjectId>();
    appdomain.RegisterMethodDelegate<Engine::Vector3>();
    appdomain.RegisterMethodDelegate<std::string, Interp::Instance>();
}

void ValueTypeBinderRegister::Register(Interp::Domain&)
{
}

}
