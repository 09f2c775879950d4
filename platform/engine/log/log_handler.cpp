/*
 * Turns log messages and exceptions into text and prints them on standard error.
 * ExceptionInfo::From reduces a thrown exception to plain strings, ToString joins them, and
 * FormatLogMessage fills placeholders for the console handler.
 */
#include "platform/engine/log/log_handler.h"

#include "platform/engine/objects/object.h"

#include <cstdio>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Engine {

std::string_view LogTypeName(LogType type)
{
    switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
    }
    return "Log";
}

namespace {

std::string Demangle(char const* name)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. The
    // returned std::string is built before that buffer is released.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : name;
}

}

ExceptionInfo ExceptionInfo::From(std::exception_ptr error)
{
    ExceptionInfo info;
    // Rethrowing a null exception_ptr is undefined, so it is answered here.
    if (!error) {
        info.typeName = "std::exception";
        info.message = "no exception";
        return info;
    }
    try {
        // Rethrowing gives access to the exception's type. ExceptionCarrier is itself a
        // std::exception, so its handler must come first or the inner exceptions and stack trace
        // would be lost.
        std::rethrow_exception(error);
    } catch (ExceptionCarrier const& carried) {
        return carried.info;
    } catch (std::exception const& e) {
        info.typeName = Demangle(typeid(e).name());
        info.message = e.what();
    } catch (...) {
        // Covers thrown values of other types; `throw 42` is described with the type name "int".
        auto* type = abi::__cxa_current_exception_type();
        info.typeName = type ? Demangle(type->name()) : "unknown";
        info.message = "an exception that is not a std::exception";
    }
    return info;
}

std::string ExceptionInfo::ToString() const
{
    std::string text = typeName + ": " + message;
    // Only the outermost stack trace is printed; inner exceptions add just their type and message.
    for (auto inner = innerException; inner; inner = inner->innerException)
        text += " ---> " + inner->typeName + ": " + inner->message;
    if (!stackTrace.empty())
        text += "\n" + stackTrace;
    return text;
}

// Works in one pass from left to right and never rescans inserted text, so braces inside an
// argument survive. With the single argument "3", "{0} of {1}" becomes "3 of {1}".
std::string FormatLogMessage(std::string_view format, std::span<std::string const> args)
{
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and is not
        // filled.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                auto digits = format.substr(i + 1, close - i - 1);
                size_t index = 0;
                bool numeric = true;
                for (char d : digits) {
                    if (d < '0' || d > '9') {
                        numeric = false;
                        break;
                    }
                    index = index * 10 + size_t(d - '0');
                }
                if (numeric && index < args.size()) {
                    out += args[index];
                    // Jumps to the closing brace; the loop's own increment then steps past it.
                    i = close;
                    continue;
                }
            }
        }
        // A brace that starts no usable placeholder lands here too, and the rest of its text
        // follows one character at a time.
        out += c;
    }
    return out;
}

void ConsoleLogHandler::LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args)
{
    (void)context;
    std::string text = FormatLogMessage(format, args);
    // The level name is a string_view, so it is copied into a std::string to give "%s" its
    // terminating zero.
    if (type == LogType::Log)
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", std::string(LogTypeName(type)).c_str(), text.c_str());
}

void ConsoleLogHandler::LogException(ExceptionInfo const& exception, Object* context)
{
    (void)context;
    std::fprintf(stderr, "Exception: %s\n", exception.ToString().c_str());
}

}
