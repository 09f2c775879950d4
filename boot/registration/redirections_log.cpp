#include "boot/registration/redirections.h"

#include "host/log/log.h"
#include "platform/engine/log/debug.h"
#include "platform/interp/domain.h"

#include <span>

namespace Velmor::Core::Redirections {

namespace {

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
        } else if (!message.IsNone()) {
            // The managed runtime's own text of the value (a char as itself, "NaN", "1E+20"), in
            // the invariant culture as the engine's unredirected log writes it.
            auto shown = call.domain.InvokeStatic("Engine.Object", "MessageText", std::span<Interp::Value const>(&message, 1));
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
