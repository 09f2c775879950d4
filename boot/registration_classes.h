#pragma once

#include "boot/load_ostrel.h"

#include <span>

// The host's own registration classes in discovery order: the project-side classes of
// Velmor.Helper first, then the framework's of Velmor.Core.
std::span<LoadOstrel::RegistrationClass const> HostRegistrationClasses();
