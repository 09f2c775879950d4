#pragma once

#include "platform/interp/fwd.h"

#include <string>
#include <string_view>

namespace Velmor::Core {

// Strings crossing the internal calls of the hot-object services. Main thread or an attached one.
struct ManagedString {
    // The UTF-8 text of a managed string; empty for null or one that does not convert.
    static std::string ToUtf8(MonoString* text);
    // A managed string in the calling thread's domain.
    static MonoString* New(std::string_view text);
};

}
