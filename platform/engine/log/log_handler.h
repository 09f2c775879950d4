#pragma once

#include <exception>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

class Object;

// The engine's log levels with their fixed numbers (filters compare them: a filter lets a level
// through when it is at most the filter's number, exceptions always).
enum class LogType : int {
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

std::string_view LogTypeName(LogType type);

// An exception as the log sees it. Managed exceptions are carried in this form too, so it keeps
// what they have: a data dictionary and a chain of inner exceptions.
struct ExceptionInfo {
    std::string typeName;
    std::string message;
    std::string stackTrace;
    std::map<std::string, std::string> data;
    std::shared_ptr<ExceptionInfo const> innerException;

    // Describes a thrown C++ exception (an ExceptionCarrier gives back its info unchanged).
    static ExceptionInfo From(std::exception_ptr error);
    // "Type: message", inner exceptions after " ---> ", then the stack trace.
    std::string ToString() const;
};

// A C++ exception that carries an ExceptionInfo, for code that must throw what it was handed (a
// managed exception passing through native frames).
class ExceptionCarrier : public std::exception {
public:
    explicit ExceptionCarrier(ExceptionInfo carried)
        : info(std::move(carried))
        , _what(this->info.typeName + ": " + this->info.message)
    {
    }
    char const* what() const noexcept override { return _what.c_str(); }
    ExceptionInfo info;

private:
    std::string _what;
};

// Where log output goes. The logger calls it after filtering; handlers may wrap other handlers.
// Main thread.
class ILogHandler {
public:
    virtual ~ILogHandler() = default;
    // `format` uses "{0}", "{1}", ... placeholders filled from `args`.
    virtual void LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args) = 0;
    virtual void LogException(ExceptionInfo const& exception, Object* context) = 0;
};

// Fills "{N}" placeholders of `format` with `args` ("{{" and "}}" stand for braces). A placeholder
// without an argument is kept as written.
std::string FormatLogMessage(std::string_view format, std::span<std::string const> args);

// The default handler: one line per message on standard error, prefixed by the level for all but
// plain information.
class ConsoleLogHandler final : public ILogHandler {
public:
    void LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args) override;
    void LogException(ExceptionInfo const& exception, Object* context) override;
};

}
