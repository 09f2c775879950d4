/*
 * Escapes log text on its way to the next handler and, when there is one, to a log file. Both
 * entry points make the escaped text first, write the file's copy with tags stripped, and then
 * call the next handler with a copy that follows the terminal setting.
 */
#include "tools/printable_log_handler.h"

#include "boot/registration/redirections.h"
#include "tools/console_rich_text.h"
#include "tools/printable_text.h"

namespace Tools {

namespace {

// The exception with every text of it and of its inner exceptions escaped.
std::shared_ptr<Engine::ExceptionInfo const> Escaped(Engine::ExceptionInfo const& exception, bool terminal)
{
    auto copy = std::make_shared<Engine::ExceptionInfo>();
    copy->typeName = Printable(exception.typeName, LineBreaks::Keep);
    // Printable runs first, so that colour codes ConsoleRichText adds for a terminal are not
    // escaped themselves.
    copy->message = ConsoleRichText(Printable(exception.message, LineBreaks::Keep), terminal);
    copy->stackTrace = Printable(exception.stackTrace, LineBreaks::Keep);
    for (auto const& [key, value] : exception.data)
        copy->data.emplace(Printable(key), Printable(value, LineBreaks::Keep));
    if (exception.innerException)
        copy->innerException = Escaped(*exception.innerException, terminal);
    return copy;
}

}

PrintableLogHandler::PrintableLogHandler(std::shared_ptr<Engine::ILogHandler> next)
    : PrintableLogHandler(std::move(next), ConsoleTakesColours())
{
}

PrintableLogHandler::PrintableLogHandler(std::shared_ptr<Engine::ILogHandler> next, bool terminal)
    : _next(std::move(next))
    , _terminal(terminal)
{
}

PrintableLogHandler::PrintableLogHandler(std::shared_ptr<Engine::ILogHandler> next, bool terminal, bool verbose, std::shared_ptr<LogFile> file)
    : _next(std::move(next))
    , _terminal(terminal)
    , _verbose(verbose)
    , _file(std::move(file))
{
}

void PrintableLogHandler::LogFormat(Engine::LogType type, Engine::Object* context, std::string_view format, std::span<std::string const> args)
{
    // Formatted before escaping, so control characters in the arguments are caught as well as
    // those in the format.
    std::string whole = Printable(Engine::FormatLogMessage(format, args), LineBreaks::Keep);
    if (_file)
        _file->Write(std::string(Engine::LogTypeName(type)) + ": " + ConsoleRichText(whole, false));
    bool const error = type == Engine::LogType::Error || type == Engine::LogType::Assert || type == Engine::LogType::Exception;
    // With no separator in the text, find gives npos and substr keeps all of it.
    std::string_view shown = whole;
    // A line a person reads once: the caller's stack only where something went wrong.
    if (!_verbose && !error)
        shown = shown.substr(0, shown.find(Velmor::Core::Redirections::kStackSeparator));
    // Handed on as the argument of "{0}", so braces in the message are not read as placeholders
    // again.
    std::string const text[] { ConsoleRichText(shown, _terminal) };
    _next->LogFormat(type, context, "{0}", text);
}

void PrintableLogHandler::LogException(Engine::ExceptionInfo const& exception, Engine::Object* context)
{
    auto escaped = Escaped(exception, _terminal);
    // Escaped a second time with terminal false, since the first copy may already hold colour
    // codes.
    if (_file)
        _file->Write("Exception: " + ConsoleRichText(Escaped(exception, false)->ToString(), false));
    _next->LogException(*escaped, context);
}

}
