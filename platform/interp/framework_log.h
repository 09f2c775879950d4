#pragma once

#include <functional>
#include <string_view>

namespace Interp {

enum class FrameworkLogLevel { Info, Warning, Error };

// Where the managed framework log calls (Velmor.Core.Log.Print, PrintWarning, PrintError) arrive
// with the message's text. The host's Log installs itself; without a handler the text goes to stderr.
// Process-wide; called on the thread of the managed caller (the main thread).
class FrameworkLog {
public:
    static void SetHandler(std::function<void(FrameworkLogLevel level, std::string_view message)> handler);
    static void Write(FrameworkLogLevel level, std::string_view message);
};

}
