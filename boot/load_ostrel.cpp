/*
 * Builds the ordered list of registration classes and runs it against a domain. The host's classes
 * come first, then those from a process-wide list of additions, and the generated bindings run
 * last.
 */
#include "boot/load_ostrel.h"

#include "boot/registration_classes.h"
#include "platform/interp/binding_initializer.h"

#include <algorithm>

namespace {

struct AddedClass {
    uint64_t id;
    LoadOstrel::RegistrationClass registration;
};

struct AddedClasses {
    uint64_t nextId = 1;
    std::vector<AddedClass> classes;
};

AddedClasses& Added()
{
    static AddedClasses added;
    return added;
}

}

std::vector<LoadOstrel::RegistrationClass> LoadOstrel::RegistrationClasses()
{
    auto own = HostRegistrationClasses();
    std::vector<RegistrationClass> all(own.begin(), own.end());
    for (auto const& added : Added().classes)
        all.push_back(added.registration);
    return all;
}

uint64_t LoadOstrel::AddRegistrationClass(std::string fullName, Factory create)
{
    auto& added = Added();
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a class
    // added later.
    uint64_t id = added.nextId++;
    added.classes.push_back({ id, { std::move(fullName), create } });
    return id;
}

void LoadOstrel::RemoveRegistrationClass(uint64_t id)
{
    // An id that is unknown or already removed erases nothing.
    std::erase_if(Added().classes, [id](AddedClass const& added) { return added.id == id; });
}

void LoadOstrel::InitializeOstrel(Interp::Domain& appdomain)
{
    // A copy: a registration class may add or remove classes while it runs.
    for (auto const& registration : RegistrationClasses()) {
        // The instance is destroyed at the end of its iteration, so what it registers must not
        // keep a pointer to it.
        auto instance = registration.create();
        instance->Register(appdomain);
    }
    // A host without generated bindings simply has none registered under the name.
    Interp::BindingInitializer::RunIfPresent(GeneratedBindingsType, appdomain);
}
