#pragma once

#include "platform/engine/log/log_handler.h"

#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Velmor::Core {

// The text a logged value takes: "Null" for none, numbers in the invariant culture (decimal point,
// no grouping, shortest round-trip form), "True"/"False", texts as they are.
class MessageText {
public:
    MessageText(std::string_view text)
        : _text(text)
    {
    }
    MessageText(char const* text)
        : _text(text ? std::optional<std::string>(text) : std::nullopt)
    {
    }
    MessageText(std::string const& text)
        : _text(text)
    {
    }
    MessageText(bool value)
        : _text(value ? "True" : "False")
    {
    }
    template<typename T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    MessageText(T value)
        : _text(Invariant(value))
    {
    }
    static MessageText None() { return MessageText(); }

    std::string const& Text() const;

    static std::string Invariant(double value);
    static std::string Invariant(float value);
    template<typename T>
        requires std::is_integral_v<T>
    static std::string Invariant(T value)
    {
        return std::to_string(value);
    }

private:
    MessageText() = default;
    std::optional<std::string> _text;
};

// The log handler in front of the engine's own for the whole run: a level filter and the engine
// logger's message formats, and, for an exception that went through interpreted code, the
// interpreted stack traces merged into its stack trace. Main thread.
class Logger final : public Engine::ILogHandler {
public:
    static constexpr std::string_view KNoTagFormat = "{0}";
    static constexpr std::string_view KTagFormat = "{0}: {1}";
    static constexpr std::string_view kStackTraceKey = "StackTrace";
    static constexpr std::string_view kOstrelHeader = "==========Ostrel StackTrace==========\n";
    static constexpr std::string_view kNormalHeader = "\n\n==========Normal StackTrace=========\n";

    // Wraps `logHandler`: every output goes to it.
    explicit Logger(std::shared_ptr<Engine::ILogHandler> logHandler);

    std::shared_ptr<Engine::ILogHandler> logHandler;
    bool logEnabled = true;
    Engine::LogType filterLogType = Engine::LogType::Log;

    // False when disabled; true for exceptions; otherwise whether `type` is at most the filter
    // (a filter at Exception lets nothing else through).
    bool IsLogTypeAllowed(Engine::LogType type) const;

    void Log(Engine::LogType type, MessageText const& message);
    void Log(Engine::LogType type, MessageText const& message, Engine::Object* context);
    void Log(Engine::LogType type, std::string_view tag, MessageText const& message);
    void Log(Engine::LogType type, std::string_view tag, MessageText const& message, Engine::Object* context);
    // Information.
    void Log(MessageText const& message);
    void Log(std::string_view tag, MessageText const& message);
    void Log(std::string_view tag, MessageText const& message, Engine::Object* context);
    void LogWarning(std::string_view tag, MessageText const& message, Engine::Object* context = nullptr);
    void LogError(std::string_view tag, MessageText const& message, Engine::Object* context = nullptr);
    // The format and arguments go to the wrapped handler unchanged.
    void LogFormat(Engine::LogType type, std::string_view format, std::span<std::string const> args);
    void LogFormat(Engine::LogType type, Engine::Object* context, std::string_view format, std::span<std::string const> args) override;
    // Merges the interpreted traces (see GetAllExceptionStackTrace) in front of the native stack
    // trace, then hands the exception on. Only the enabled flag is consulted.
    void LogException(Engine::ExceptionInfo const& exception, Engine::Object* context) override;
    void LogException(Engine::ExceptionInfo const& exception) { LogException(exception, nullptr); }

    // The "StackTrace" entries of `exception` and its inner exceptions (at most 20, stopping at the
    // first without one), innermost first, joined by a blank line.
    static std::string GetAllExceptionStackTrace(Engine::ExceptionInfo const& exception);
};

}
