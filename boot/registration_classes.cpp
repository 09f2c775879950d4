/*
 * Builds the table through which the host's registration helpers are created by name. Each entry
 * pairs a name with a pointer to one instantiation of a factory template, so no helper exists
 * until that pointer is called.
 */
#include "boot/registration_classes.h"

#include "boot/project/project_registers.h"
#include "boot/registration/registrations.h"

#include <vector>

namespace {

// T must derive from IRegisterHelper and be default-constructible. Each call makes a new object
// that the caller owns and deletes through the interface pointer.
template<typename T>
std::unique_ptr<Velmor::Interface::IRegisterHelper> Make()
{
    return std::make_unique<T>();
}

}

std::span<LoadOstrel::RegistrationClass const> HostRegistrationClasses()
{
    // Each registration class of the host, in the order they run: the project's first.
    static std::vector<LoadOstrel::RegistrationClass> const classes {
        { "Velmor.Helper.DelegateConvertorRegister", &Make<Velmor::Helper::DelegateConvertorRegister> },
        { "Velmor.Helper.FunctionDelegateRegister", &Make<Velmor::Helper::FunctionDelegateRegister> },
        { "Velmor.Helper.MethodDelegateRegister", &Make<Velmor::Helper::MethodDelegateRegister> },
        { "Velmor.Helper.ValueTypeBinderRegister", &Make<Velmor::Helper::ValueTypeBinderRegister> },
        { "Velmor.Core.RegisterAdaptors", &Make<Velmor::Core::RegisterAdaptors> },
        { "Velmor.Core.RegisterDelegateConvertor", &Make<Velmor::Core::RegisterDelegateConvertor> },
        { "Velmor.Core.RegisterFunctionDelegate", &Make<Velmor::Core::RegisterFunctionDelegate> },
        { "Velmor.Core.RegisterLibraries", &Make<Velmor::Core::RegisterLibraries> },
        { "Velmor.Core.RegisterJsonMapper", &Make<Velmor::Core::RegisterJsonMapper> },
        { "Velmor.Core.RegisterMethodDelegate", &Make<Velmor::Core::RegisterMethodDelegate> },
        { "Velmor.Core.RegisterMethodRedirection", &Make<Velmor::Core::RegisterMethodRedirection> },
        { "Velmor.Core.RegisterValueTypeBinder", &Make<Velmor::Core::RegisterValueTypeBinder> },
    };
    // The vector is built on the first call and is const, so the span's entries are not moved by
    // later calls.
    return classes;
}
