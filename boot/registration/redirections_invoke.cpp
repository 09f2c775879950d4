#include "boot/registration/redirections.h"

#include "hotobjects/loom.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/interp/domain.h"
#include "host/log/managed_error.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

namespace Velmor::Core::Redirections {

namespace {

using TokenMap = std::unordered_map<MonoMethod*, std::shared_ptr<InvokeToken>>;

// The delayed and repeated calls whose coroutines have not ended yet.
size_t& RunningInvokes()
{
    static size_t running = 0;
    return running;
}

// Calls still waiting are cancelled; their coroutines end at their next check.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::Redirections::Invokes", Velmor::ProcessState::Stage::Facades, [] { CancelAllInvokes(); });

// Counts a delayed call's coroutine for as long as its frame lives.
struct RunningInvoke {
    RunningInvoke() { ++RunningInvokes(); }
    ~RunningInvoke() { --RunningInvokes(); }
    RunningInvoke(RunningInvoke const&) = delete;
    RunningInvoke& operator=(RunningInvoke const&) = delete;
};

// Completes at the next drain of the main-thread queue: the checks of a wait run once per frame.
Tasks::Task<> NextDrain()
{
    Tasks::TaskCompletionSource<> signal;
    Tasks::MainThread::Post([signal]() mutable { signal.SetResult(); });
    co_await signal;
}

// Completes once the token is cancelled, the scene object is gone, or `seconds` of game time divided
// by the time scale have passed on the engine's unscaled clock. A time scale of 0 holds it while the
// clock keeps running, so time spent paused counts once the scale is back.
Tasks::Task<> Wait(float seconds, std::shared_ptr<InvokeToken> token, Engine::Ref<Engine::SceneObject> object)
{
    double start = Engine::Time::unscaledTime();
    while (true) {
        if (!token || token->cancelled || !object)
            co_return;
        double scale = Engine::Time::timeScale();
        double elapsedMs = (double(Engine::Time::unscaledTime()) - start) * 1000.0;
        if (scale != 0 && elapsedMs >= double(seconds) * 1000.0 / scale)
            co_return;
        co_await NextDrain();
    }
}

void Call(Interp::Domain* domain, Interp::Instance instance, Interp::Method method, Engine::Ref<Engine::SceneObject> object)
{
    Loom::QueueOnMainThread([domain, instance = std::move(instance), method, object] {
        // An object destroyed while the call waited in the queue gets none.
        if (!object)
            return;
        if (auto ran = domain->Invoke(method, Interp::Value(instance)); !ran)
            Engine::Debug::LogException(Velmor::Core::ToExceptionInfo(ran.GetError()));
    });
}

std::shared_ptr<InvokeToken> Stored(TokenMap& tokens, MonoMethod* method)
{
    auto it = tokens.find(method);
    return it == tokens.end() ? nullptr : it->second;
}

Tasks::Task<> DoInvoke(Interp::Domain* domain, Interp::Instance instance, Interp::Method method, float delay, Engine::Ref<Engine::SceneObject> object)
{
    RunningInvoke running;
    std::shared_ptr<InvokeToken> source = Stored(InvokeTokens(), method.Raw());
    if (delay > 0)
        co_await Wait(delay, source, object);
    if (!source || source->cancelled || !object)
        co_return;
    Call(domain, std::move(instance), method, object);
    // A newer call of the same method keeps its own entry.
    if (Stored(InvokeTokens(), method.Raw()) == source)
        InvokeTokens().erase(method.Raw());
}

Tasks::Task<> DoInvokeRepeating(Interp::Domain* domain, Interp::Instance instance, Interp::Method method, float delay, float interval, Engine::Ref<Engine::SceneObject> object)
{
    RunningInvoke running;
    std::shared_ptr<InvokeToken> source = Stored(InvokeRepeatingTokens(), method.Raw());
    if (delay > 0)
        co_await Wait(delay, source, object);
    while (true) {
        std::shared_ptr<InvokeToken> current = Stored(InvokeRepeatingTokens(), method.Raw());
        if (!current || current->cancelled) {
            if (current)
                InvokeRepeatingTokens().erase(method.Raw());
            co_return;
        }
        if (object)
            Call(domain, instance, method, object);
        else
            current->Cancel();
        // An interval of 0 or less calls once per frame, never spinning on the main thread.
        if (interval > 0)
            co_await Wait(interval, current, object);
        else
            co_await NextDrain();
    }
}

struct Receiver {
    Interp::Instance instance; // the interpreted receiver, none for a native one
    Engine::ScriptComponent* carrier = nullptr;
};

Receiver ResolveReceiver(Interp::RedirectionCall& call)
{
    Receiver receiver;
    if (call.arguments.empty())
        return receiver;
    Interp::Value const& target = call.arguments[0];
    std::optional<Engine::ObjectId> id = target.AsEngineObject();
    if (Interp::Instance const* instance = target.AsInstance()) {
        receiver.instance = *instance;
        id = call.domain.EngineIdOf(*instance);
    }
    if (id)
        receiver.carrier = dynamic_cast<Engine::ScriptComponent*>(Engine::Object::Find(*id));
    return receiver;
}

std::string NameArgument(Interp::RedirectionCall& call)
{
    return call.arguments.size() > 1 && call.arguments[1].AsString() ? *call.arguments[1].AsString() : std::string();
}

float NumberArgument(Interp::RedirectionCall& call, size_t index)
{
    return call.arguments.size() > index ? call.arguments[index].AsNumber<float>().value_or(0) : 0;
}

Interp::Error MissingCarrier()
{
    return Interp::Error::Managed("System.NullReferenceException", "the receiver has no script component");
}

bool Pending(TokenMap& tokens, MonoMethod* method)
{
    auto token = Stored(tokens, method);
    return token && !token->cancelled;
}

void CancelIn(TokenMap& tokens, MonoMethod* method)
{
    if (auto token = Stored(tokens, method))
        token->Cancel();
}

// Invoke and InvokeRepeating share their lookup and fallback.
Interp::Result<Interp::Value> StartInvoke(Interp::RedirectionCall& call, bool repeating)
{
    Receiver receiver = ResolveReceiver(call);
    if (!receiver.carrier)
        return MissingCarrier();
    std::string name = NameArgument(call);
    float delay = NumberArgument(call, 2);
    float interval = NumberArgument(call, 3);
    std::optional<Interp::Method> method;
    if (receiver.instance)
        method = receiver.instance.GetType().FindMethod(name);
    if (!method || method->ParameterCount() != 0) {
        if (repeating)
            receiver.carrier->InvokeRepeating(name, delay, interval);
        else
            receiver.carrier->Invoke(name, delay);
        return Interp::Value();
    }
    Engine::Ref<Engine::SceneObject> object(receiver.carrier->gameObject());
    TokenMap& tokens = repeating ? InvokeRepeatingTokens() : InvokeTokens();
    tokens[method->Raw()] = std::make_shared<InvokeToken>();
    if (repeating)
        Tasks::Adopt(DoInvokeRepeating(&call.domain, receiver.instance, *method, delay, interval, object));
    else
        Tasks::Adopt(DoInvoke(&call.domain, receiver.instance, *method, delay, object));
    return Interp::Value();
}

}

std::unordered_map<MonoMethod*, std::shared_ptr<InvokeToken>>& InvokeTokens()
{
    static TokenMap tokens;
    return tokens;
}

std::unordered_map<MonoMethod*, std::shared_ptr<InvokeToken>>& InvokeRepeatingTokens()
{
    static TokenMap tokens;
    return tokens;
}

void CancelAllInvokes()
{
    for (TokenMap* tokens : { &InvokeTokens(), &InvokeRepeatingTokens() }) {
        for (auto& [method, token] : *tokens)
            token->Cancel();
        tokens->clear();
    }
}

void EndAllInvokes()
{
    CancelAllInvokes();
    // A cancelled call ends at the first check after its wait, which takes one drain; the bound
    // only guards against a wait that never checks again.
    for (int round = 0; RunningInvokes() > 0 && round < 64; ++round)
        Tasks::MainThread::Drain();
}

size_t RunningInvokeCount()
{
    return RunningInvokes();
}

void InstallInvoke(Interp::Domain& domain)
{
    domain.RegisterRedirection("Engine.ScriptComponent::Invoke(System.String,System.Single)",
        [](Interp::RedirectionCall& call) { return StartInvoke(call, false); });
    domain.RegisterRedirection("Engine.ScriptComponent::InvokeRepeating(System.String,System.Single,System.Single)",
        [](Interp::RedirectionCall& call) { return StartInvoke(call, true); });
    domain.RegisterRedirection("Engine.ScriptComponent::CancelInvoke()", [](Interp::RedirectionCall& call) -> Interp::Result<Interp::Value> {
        Receiver receiver = ResolveReceiver(call);
        if (!receiver.carrier)
            return MissingCarrier();
        receiver.carrier->CancelInvoke();
        if (receiver.instance) {
            for (Interp::Method method : receiver.instance.GetType().Methods(Interp::MemberScope::Inherited)) {
                CancelIn(InvokeTokens(), method.Raw());
                CancelIn(InvokeRepeatingTokens(), method.Raw());
            }
        }
        return Interp::Value();
    });
    domain.RegisterRedirection("Engine.ScriptComponent::CancelInvoke(System.String)", [](Interp::RedirectionCall& call) -> Interp::Result<Interp::Value> {
        Receiver receiver = ResolveReceiver(call);
        if (!receiver.carrier)
            return MissingCarrier();
        std::string name = NameArgument(call);
        std::optional<Interp::Method> method;
        if (receiver.instance)
            method = receiver.instance.GetType().FindMethod(name);
        if (!method) {
            receiver.carrier->CancelInvoke(name);
            return Interp::Value();
        }
        CancelIn(InvokeTokens(), method->Raw());
        CancelIn(InvokeRepeatingTokens(), method->Raw());
        return Interp::Value();
    });
    domain.RegisterRedirection("Engine.ScriptComponent::IsInvoking()", [](Interp::RedirectionCall& call) -> Interp::Result<Interp::Value> {
        Receiver receiver = ResolveReceiver(call);
        if (!receiver.carrier)
            return MissingCarrier();
        if (receiver.carrier->IsInvoking())
            return Interp::Value(true);
        if (receiver.instance) {
            for (Interp::Method method : receiver.instance.GetType().Methods(Interp::MemberScope::Inherited)) {
                if (Pending(InvokeTokens(), method.Raw()) || Pending(InvokeRepeatingTokens(), method.Raw()))
                    return Interp::Value(true);
            }
        }
        return Interp::Value(false);
    });
    domain.RegisterRedirection("Engine.ScriptComponent::IsInvoking(System.String)", [](Interp::RedirectionCall& call) -> Interp::Result<Interp::Value> {
        Receiver receiver = ResolveReceiver(call);
        if (!receiver.carrier)
            return MissingCarrier();
        std::string name = NameArgument(call);
        if (receiver.carrier->IsInvoking(name))
            return Interp::Value(true);
        std::optional<Interp::Method> method;
        if (receiver.instance)
            method = receiver.instance.GetType().FindMethod(name);
        if (!method)
            return Interp::Value(false);
        return Interp::Value(Pending(InvokeTokens(), method->Raw()) || Pending(InvokeRepeatingTokens(), method->Raw()));
    });
}

}
