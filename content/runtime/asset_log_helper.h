#pragma once

#include <exception>
#include <string_view>

namespace Tolva {

// The content runtime's messages to the engine log. Main thread.
class AssetLogHelper {
public:
    static void Log(std::string_view message);        // information
    static void LogWarning(std::string_view message); // warning
    static void LogError(std::string_view message);   // error
    // An error's text at error level; when its data dictionary holds "StackTrace" (an interpreted
    // stack trace carried by Engine::ExceptionCarrier), that entry, a line feed, then the error's
    // own text.
    static void LogError(std::exception const& error);
    static void LogError(std::exception_ptr const& error);
};

}
