#pragma once

#include "host/host_error.h"

#include <functional>
#include <string>

namespace HostTest {

// The full text of the HostError `action` raises, or "no error".
inline std::string ErrorText(std::function<void()> const& action)
{
    try {
        action();
    } catch (Velmor::Core::HostError const& error) {
        return error.FullText();
    }
    return "no error";
}

}
