#pragma once

#include "boot/i_register_helper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Registration discovery: runs every registration class against a domain, then the generated
// binding initialiser when the host has one. Main thread.
class LoadOstrel {
public:
    using Factory = std::unique_ptr<Velmor::Interface::IRegisterHelper> (*)();

    struct RegistrationClass {
        std::string fullName; // e.g. "Velmor.Core.RegisterAdaptors"
        Factory create;
    };

    // Name under which the generated binding initialiser registers its Initialize with
    // Interp::BindingInitializer.
    static constexpr std::string_view GeneratedBindingsType = "Ostrel.Runtime.Generated.CLRBindings";

    // Creates each registration class in discovery order and calls its Register with `appdomain`,
    // then the generated binding initialiser's Initialize if there is one. Errors are not caught.
    static void InitializeOstrel(Interp::Domain& appdomain);

    // The discovery order: the host's own classes in their fixed order, then the classes added at
    // run time in the order added.
    static std::vector<RegistrationClass> RegistrationClasses();

    // Adds a registration class after the others; returns an id for RemoveRegistrationClass.
    static uint64_t AddRegistrationClass(std::string fullName, Factory create);
    static void RemoveRegistrationClass(uint64_t id);

    template<typename T>
    static uint64_t AddRegistrationClass(std::string fullName)
    {
        return AddRegistrationClass(std::move(fullName), [] () -> std::unique_ptr<Velmor::Interface::IRegisterHelper> {
            return std::make_unique<T>();
        });
    }
};

// Keeps a registration class in the discovery for its own lifetime (tools, tests).
class ScopedRegistrationClass {
public:
    ScopedRegistrationClass(std::string fullName, LoadOstrel::Factory create)
        : _id(LoadOstrel::AddRegistrationClass(std::move(fullName), create))
    {
    }
    ~ScopedRegistrationClass() { LoadOstrel::RemoveRegistrationClass(_id); }
    ScopedRegistrationClass(ScopedRegistrationClass const&) = delete;
    ScopedRegistrationClass& operator=(ScopedRegistrationClass const&) = delete;

private:
    uint64_t _id;
};
