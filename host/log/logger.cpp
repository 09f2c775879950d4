/*
 * Filters log calls by level, turns them into a format string plus text arguments and passes them
 * to the wrapped handler. The shorter overloads funnel into the few that test the filter, so a
 * message is tested once. Exceptions take their own path: only the enabled flag can stop them, and
 * interpreted traces stored in their data are merged into the stack trace of a copy before it is
 * handed on.
 */
#include "host/log/logger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace Velmor::Core {

namespace {

template<typename T>
std::string ShortestText(T value)
{
    // Handled before to_chars, which would spell these values in its own lower-case form.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // The overload for T matters: 0.1f gives "0.1", while widening it to double first would give
    // "0.10000000149011612". to_chars also ignores the locale.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc {} ? end : buffer);
    // A finite number contains no other 'e' than the exponent mark, so 1e+20 becomes 1E+20.
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

}

std::string const& MessageText::Text() const
{
    // Static because the method returns a reference. An empty text is still a text and stays
    // empty; only a missing one reads "Null".
    static std::string const none = "Null";
    return _text ? *_text : none;
}

std::string MessageText::Invariant(double value)
{
    return ShortestText(value);
}

std::string MessageText::Invariant(float value)
{
    return ShortestText(value);
}

// The handler is called without a null test, so it must be set before a message passes the filter.
Logger::Logger(std::shared_ptr<Engine::ILogHandler> handler)
    : logHandler(std::move(handler))
{
}

bool Logger::IsLogTypeAllowed(Engine::LogType type) const
{
    if (!logEnabled)
        return false;
    if (type == Engine::LogType::Exception)
        return true;
    // Compares the numeric values of the engine's enum, so the result depends on their order: a
    // filter at Warning admits Warning and the types numbered below it.
    return filterLogType != Engine::LogType::Exception && int(type) <= int(filterLogType);
}

void Logger::Log(Engine::LogType type, MessageText const& message)
{
    Log(type, message, nullptr);
}

void Logger::Log(Engine::LogType type, MessageText const& message, Engine::Object* context)
{
    if (!IsLogTypeAllowed(type))
        return;
    // The message travels as an argument, not as the format, so braces in it do not become part of
    // the format string.
    std::string const args[] = { message.Text() };
    logHandler->LogFormat(type, context, KNoTagFormat, args);
}

void Logger::Log(Engine::LogType type, std::string_view tag, MessageText const& message)
{
    Log(type, tag, message, nullptr);
}

void Logger::Log(Engine::LogType type, std::string_view tag, MessageText const& message, Engine::Object* context)
{
    if (!IsLogTypeAllowed(type))
        return;
    std::string const args[] = { std::string(tag), message.Text() };
    logHandler->LogFormat(type, context, KTagFormat, args);
}

void Logger::Log(MessageText const& message)
{
    Log(Engine::LogType::Log, message, nullptr);
}

void Logger::Log(std::string_view tag, MessageText const& message)
{
    Log(Engine::LogType::Log, tag, message, nullptr);
}

void Logger::Log(std::string_view tag, MessageText const& message, Engine::Object* context)
{
    Log(Engine::LogType::Log, tag, message, context);
}

void Logger::LogWarning(std::string_view tag, MessageText const& message, Engine::Object* context)
{
    Log(Engine::LogType::Warning, tag, message, context);
}

void Logger::LogError(std::string_view tag, MessageText const& message, Engine::Object* context)
{
    Log(Engine::LogType::Error, tag, message, context);
}

void Logger::LogFormat(Engine::LogType type, std::string_view format, std::span<std::string const> args)
{
    LogFormat(type, nullptr, format, args);
}

void Logger::LogFormat(Engine::LogType type, Engine::Object* context, std::string_view format, std::span<std::string const> args)
{
    if (!IsLogTypeAllowed(type))
        return;
    logHandler->LogFormat(type, context, format, args);
}

void Logger::LogException(Engine::ExceptionInfo const& exception, Engine::Object* context)
{
    if (!logEnabled)
        return;
    // The outermost exception decides: without an entry of its own it goes on unchanged, and inner
    // ones are not searched.
    if (!exception.data.contains(std::string(kStackTraceKey))) {
        logHandler->LogException(exception, context);
        return;
    }
    // The exception's own frame names are already readable; only the interpreted traces are added.
    Engine::ExceptionInfo readable = exception;
    std::string merged { kOstrelHeader };
    merged += GetAllExceptionStackTrace(exception);
    merged += kNormalHeader;
    merged += exception.stackTrace;
    readable.stackTrace = std::move(merged);
    logHandler->LogException(readable, context);
}

std::string Logger::GetAllExceptionStackTrace(Engine::ExceptionInfo const& exception)
{
    std::string const key { kStackTraceKey };
    std::vector<Engine::ExceptionInfo const*> taken;
    // Each exception is added before its entry is tested, so the last one taken may have none; the
    // loop below skips it. With entries "A" on the outer and "B" on its inner exception, and none
    // on the third, the reversed walk yields "B", a blank line, then "A".
    for (auto const* current = &exception; current && taken.size() < 20; current = current->innerException.get()) {
        taken.push_back(current);
        if (!current->data.contains(key))
            break;
    }
    std::reverse(taken.begin(), taken.end());
    std::string traces;
    bool first = true;
    for (auto const* taken1 : taken) {
        auto entry = taken1->data.find(key);
        if (entry == taken1->data.end())
            continue;
        // The flag, not the length of the text so far, decides on the separator, so an empty first
        // entry is still followed by one.
        if (!first)
            traces += "\n\n";
        traces += entry->second;
        first = false;
    }
    return traces;
}

}
