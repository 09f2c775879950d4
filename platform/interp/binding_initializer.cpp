/*
 * Keeps a process-wide table of initialisers by name and runs one for a domain on request.
 */
#include "platform/interp/binding_initializer.h"

#include <map>

namespace Interp {

namespace {

std::map<std::string, BindingInitializer::Initialize, std::less<>>& Initializers()
{
    // Built on first use, so registering during static initialisation works. The transparent
    // std::less<> lets a string_view be looked up without making a string.
    static std::map<std::string, BindingInitializer::Initialize, std::less<>> initializers;
    return initializers;
}

}

void BindingInitializer::Register(std::string name, Initialize initialize)
{
    Initializers().insert_or_assign(std::move(name), std::move(initialize));
}

void BindingInitializer::Unregister(std::string_view name)
{
    auto it = Initializers().find(name);
    if (it != Initializers().end())
        Initializers().erase(it);
}

BindingInitializer::Initialize const* BindingInitializer::Find(std::string_view name)
{
    auto it = Initializers().find(name);
    // An empty function counts as absent. The pointer is good until that name is unregistered, and
    // replacing the entry changes what it points to.
    return it == Initializers().end() || !it->second ? nullptr : &it->second;
}

bool BindingInitializer::RunIfPresent(std::string_view name, Domain& domain)
{
    Initialize const* initialize = Find(name);
    if (!initialize)
        return false;
    // A copy: the initialiser may register initialisers itself.
    Initialize run = *initialize;
    run(domain);
    return true;
}

}
