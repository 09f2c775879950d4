#pragma once

#include <exception>
#include <map>
#include <string>
#include <string_view>

namespace Tolva {

// An error that carries a data dictionary (its "StackTrace" entry is an interpreted stack trace).
class ExceptionData {
public:
    virtual ~ExceptionData() = default;
    virtual std::map<std::string, std::string> const& Data() const = 0;
};

// The content runtime's messages to the engine log. Main thread.
class AssetLogHelper {
public:
    static void Log(std::string_view message);        // information
    static void LogWarning(std::string_view message); // warning
    static void LogError(std::string_view message);   // error
    // An error's text at error level; when it carries a "StackTrace" data entry, that entry, a line
    // feed, then the error's own text.
    static void LogError(std::exception const& error);
    static void LogError(std::exception_ptr const& error);
};

}
