#pragma once

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>

namespace Velmor::Core {

// The framework's three log calls: the engine's log with a fixed, coloured prefix. Main thread.
class Log {
public:
    static constexpr std::string_view kPrintPrefix = "[Velmor] ";
    static constexpr std::string_view kWarningPrefix = "<color=#ffa673>[Velmor Warnning]</color> ";
    static constexpr std::string_view kErrorPrefix = "<color=#db4259>[Velmor Error]</color> ";

    // Information: "[Velmor] " + message. An empty message writes the prefix alone.
    static void Print(std::string_view message);
    // Warning with the warning prefix.
    static void PrintWarning(std::string_view message);
    // Error with the error prefix.
    static void PrintError(std::string_view message);
    // Makes the managed framework log calls (Velmor.Core.Log) write through these three. Idempotent.
    static void RouteFrameworkLog();

    // A number in its ordinary text form (the process locale), as the log sees it.
    template<typename T>
        requires std::is_arithmetic_v<T>
    static void Print(T value) { Print(std::string_view(OrdinaryText(value))); }

    template<typename T>
        requires std::is_arithmetic_v<T>
    static std::string OrdinaryText(T value)
    {
        std::ostringstream text;
        text.imbue(std::locale());
        text << value;
        return text.str();
    }
};

}
