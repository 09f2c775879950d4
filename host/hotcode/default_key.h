#pragma once

#include <string_view>

namespace Velmor::Core {

// The hot assembly key used when no usable key is configured: the build setting
// VELMOR_DEFAULT_HOT_KEY (16 characters). Never write it to a log.
std::string_view DefaultHotKey();

}
