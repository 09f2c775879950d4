#include "host/boot/registration_classes.h"

#include <vector>

std::span<LoadOstrel::RegistrationClass const> HostRegistrationClasses()
{
    // Each registration class of the host is listed here, in the order they run.
    static std::vector<LoadOstrel::RegistrationClass> const classes {};
    return classes;
}
