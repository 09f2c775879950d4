#include "boot/registration/redirections.h"

#include "host/log/log.h"
#include "platform/engine/debug.h"
#include "platform/interp/domain.h"

#include <charconv>

namespace Velmor::Core::Redirections {

namespace {

std::string NumberText(Interp::Value const& value)
{
    if (auto b = value.AsBool())
        return *b ? "True" : "False";
    if (value.Kind() == Interp::ValueKind::Single || value.Kind() == Interp::ValueKind::Double) {
        char text[32];
        auto written = value.Kind() == Interp::ValueKind::Single ? std::to_chars(text, text + sizeof text, *value.AsNumber<float>())
                                                                  : std::to_chars(text, text + sizeof text, *value.AsNumber<double>());
        return std::string(text, written.ptr);
    }
    if (value.Kind() == Interp::ValueKind::UInt64)
        return std::to_string(*value.AsNumber<uint64_t>());
    if (value.Kind() == Interp::ValueKind::Char)
        return std::string(1, char(*value.AsNumber<int>()));
    return std::to_string(*value.AsNumber<int64_t>());
}

// The interpreted caller's stack: the frames of the log class itself are left out.
std::string CallerStack(Interp::RedirectionCall& call)
{
    std::string stack = call.StackText();
    size_t start = 0;
    while (start < stack.size()) {
        size_t end = stack.find('\n', start);
        std::string_view line(stack.data() + start, (end == std::string::npos ? stack.size() : end) - start);
        if (line.find("at Engine.Debug.") == std::string_view::npos && line.find("at Velmor.Core.Log.") == std::string_view::npos)
            break;
        start = end == std::string::npos ? stack.size() : end + 1;
    }
    return stack.substr(start);
}

// The message's text form (empty for none), then the interpreted call stack.
std::string Text(Interp::RedirectionCall& call)
{
    std::string text;
    if (!call.arguments.empty()) {
        Interp::Value const& message = call.arguments[0];
        if (auto const* s = message.AsString()) {
            text = *s;
        } else if (message.IsNumber() || message.AsBool()) {
            text = NumberText(message);
        } else if (!message.IsNone()) {
            auto managed = call.domain.ToInstance(message);
            auto shown = managed ? call.domain.Invoke(Interp::Value(managed.Value()), "ToString") : Interp::Result<Interp::Value>(Interp::Value());
            if (shown && shown.Value().AsString())
                text = *shown.Value().AsString();
        }
    }
    text += kStackSeparator;
    text += CallerStack(call);
    return text;
}

template<void (*Write)(std::string_view)>
Interp::RedirectionHandler Handler()
{
    return [](Interp::RedirectionCall& call) -> Interp::Result<Interp::Value> {
        Write(Text(call));
        return Interp::Value();
    };
}

void EngineLog(std::string_view text) { Engine::Debug::Log(text); }
void EngineWarning(std::string_view text) { Engine::Debug::LogWarning(text); }
void EngineError(std::string_view text) { Engine::Debug::LogError(text); }
void Print(std::string_view text) { Log::Print(text); }
void PrintWarning(std::string_view text) { Log::PrintWarning(text); }
void PrintError(std::string_view text) { Log::PrintError(text); }

}

void InstallLog(Interp::Domain& domain)
{
    domain.RegisterRedirection("Engine.Debug::Log(System.Object)", Handler<&EngineLog>());
    domain.RegisterRedirection("Engine.Debug::LogWarning(System.Object)", Handler<&EngineWarning>());
    domain.RegisterRedirection("Engine.Debug::LogError(System.Object)", Handler<&EngineError>());
    domain.RegisterRedirection("Velmor.Core.Log::Print(System.Object)", Handler<&Print>());
    domain.RegisterRedirection("Velmor.Core.Log::PrintWarning(System.Object)", Handler<&PrintWarning>());
    domain.RegisterRedirection("Velmor.Core.Log::PrintError(System.Object)", Handler<&PrintError>());
}

}
