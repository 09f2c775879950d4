// Internal calls of Engine.ScriptComponent's routines: a managed iterator (an interpreted routine)
// runs as an engine routine owned by the native script component that carries the managed object.
// Each resume calls MoveNext once; what Current yields picks the wait.

#include "platform/engine/log/debug.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/lifecycle/routine.h"
#include "platform/engine/objects/script_component.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/engine/engine_exception_info.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace Interp {

namespace {

// The routines started from managed code, so that StopCoroutine(IEnumerator) finds its routine.
struct ManagedRoutine {
    Engine::ObjectId owner;
    uint64_t routine = 0;
    Instance enumerator;
    Domain* domain = nullptr;
};

std::vector<ManagedRoutine>& Running()
{
    static std::vector<ManagedRoutine> running;
    return running;
}

// Takes the routine out of the list when its frame goes, however it ends.
struct RunningEntry {
    Engine::ObjectId owner;
    Instance const& enumerator;
    ~RunningEntry()
    {
        std::erase_if(Running(), [this](ManagedRoutine const& r) { return r.owner == owner && r.enumerator == enumerator; });
    }
};

struct IteratorMethods {
    Method moveNext;
    Method current;
    Type enumerator;
    Type waitForSeconds;
    Type waitForSecondsRealtime;
    Type waitForEndOfFrame;
    Type coroutine;
    std::optional<Field> seconds;
    std::optional<Field> realtimeSeconds;
    std::optional<Field> coroutineId;
};

IteratorMethods const& MethodsOf(Domain& domain)
{
    // Types of mscorlib and Engine.dll are shared by every domain.
    static IteratorMethods methods = [&] {
        IteratorMethods m;
        m.enumerator = domain.FindType("System.Collections.IEnumerator");
        if (auto moveNext = m.enumerator.FindMethod("MoveNext", 0))
            m.moveNext = *moveNext;
        if (auto current = m.enumerator.FindProperty("Current"))
            m.current = current->Getter();
        m.waitForSeconds = domain.FindType("Engine.WaitForSeconds");
        m.waitForSecondsRealtime = domain.FindType("Engine.WaitForSecondsRealtime");
        m.waitForEndOfFrame = domain.FindType("Engine.WaitForEndOfFrame");
        m.coroutine = domain.FindType("Engine.Coroutine");
        m.seconds = m.waitForSeconds.FindField("m_Seconds");
        m.realtimeSeconds = m.waitForSecondsRealtime.FindField("m_Seconds");
        m.coroutineId = m.coroutine.FindField("m_Routine");
        return m;
    }();
    return methods;
}

void LogError(Error const& error, Engine::Object* context)
{
    Engine::Debug::LogException(ToExceptionInfo(error), context);
}

Engine::Coroutine StartManaged(Engine::ScriptComponent& owner, Domain& domain, Instance enumerator);

// One managed iterator as an engine routine. A managed error ends it, logged as an exception.
Engine::Routine RunIterator(Engine::Ref<Engine::ScriptComponent> owner, Domain* domain, Instance enumerator)
{
    RunningEntry entry { owner.GetId(), enumerator };
    IteratorMethods const& m = MethodsOf(*domain);
    while (true) {
        auto moved = domain->Invoke(m.moveNext, Value(enumerator));
        if (!moved) {
            LogError(moved.GetError(), owner.Get());
            co_return;
        }
        if (!moved.Value().AsBool().value_or(false))
            co_return;
        auto current = domain->Invoke(m.current, Value(enumerator));
        if (!current) {
            LogError(current.GetError(), owner.Get());
            co_return;
        }
        Value const& yielded = current.Value();
        Instance const* instance = yielded.AsInstance();
        Type type = instance ? instance->GetType() : Type();
        if (type && type == m.waitForSeconds) {
            auto seconds = domain->GetField(*m.seconds, yielded);
            co_await Engine::WaitForSeconds { seconds ? seconds.Value().AsNumber<float>().value_or(0) : 0 };
        } else if (type && type == m.waitForSecondsRealtime) {
            auto seconds = domain->GetField(*m.realtimeSeconds, yielded);
            co_await Engine::WaitForSecondsRealtime { seconds ? seconds.Value().AsNumber<float>().value_or(0) : 0 };
        } else if (type && type == m.waitForEndOfFrame) {
            co_await Engine::WaitForEndOfFrame {};
        } else if (type && type == m.coroutine) {
            auto id = domain->GetField(*m.coroutineId, yielded);
            co_await Engine::Coroutine { id ? id.Value().AsNumber<uint64_t>().value_or(0) : 0 };
        } else if (type && m.enumerator.IsAssignableFrom(type)) {
            // A nested routine runs on the same owner; this one waits until it ends.
            Engine::ScriptComponent* script = owner.Get();
            if (!script)
                co_return;
            Engine::Coroutine nested = StartManaged(*script, *domain, *instance);
            co_await nested;
        } else {
            co_await Engine::WaitForNextFrame {};
        }
        if (!owner)
            co_return;
    }
}

Engine::Coroutine StartManaged(Engine::ScriptComponent& owner, Domain& domain, Instance enumerator)
{
    // Listed before it starts: the routine may stop itself (or end) inside its first step.
    Running().push_back({ owner.GetId(), 0, enumerator, &domain });
    Instance key = enumerator;
    Engine::Coroutine started = owner.StartCoroutine(RunIterator(Engine::Ref<Engine::ScriptComponent>(&owner), &domain, std::move(enumerator)));
    // Still listed when it waits after its first step; its id is known only now.
    for (auto& r : Running()) {
        if (r.routine == 0 && r.owner == owner.GetId() && r.enumerator == key)
            r.routine = started.id;
    }
    // A routine that never started never ran the code that unlists it.
    if (!started)
        std::erase_if(Running(), [&](ManagedRoutine const& r) { return r.routine == 0 && r.owner == owner.GetId() && r.enumerator == key; });
    return started;
}

Engine::ScriptComponent* Owner(int64_t packed)
{
    auto* script = dynamic_cast<Engine::ScriptComponent*>(Engine::Object::Find(Engine::ObjectId::FromPacked(uint64_t(packed))));
    if (!script)
        Internal::RaisePending(Error::Managed("Engine.MissingReferenceException", "the script component no longer exists"));
    return script;
}

int64_t StartRoutineCall(int64_t packed, MonoObject* enumerator)
{
    Engine::ScriptComponent* owner = Owner(packed);
    Domain* domain = Domain::FromRaw(mono_domain_get());
    if (!owner || !domain || !enumerator)
        return 0;
    return int64_t(StartManaged(*owner, *domain, Instance(enumerator)).id);
}

void StopRoutineCall(int64_t packed, int64_t routine)
{
    if (Engine::ScriptComponent* owner = Owner(packed))
        owner->StopCoroutine(Engine::Coroutine { uint64_t(routine) });
}

void StopRoutineByEnumeratorCall(int64_t packed, MonoObject* enumerator)
{
    Engine::ScriptComponent* owner = Owner(packed);
    if (!owner || !enumerator)
        return;
    Instance key(enumerator);
    std::vector<uint64_t> found;
    for (auto const& r : Running()) {
        if (r.owner == owner->GetId() && r.enumerator == key && r.routine)
            found.push_back(r.routine);
    }
    for (uint64_t id : found)
        owner->StopCoroutine(Engine::Coroutine { id });
}

void StopAllRoutinesCall(int64_t packed)
{
    if (Engine::ScriptComponent* owner = Owner(packed))
        owner->StopAllCoroutines();
}

}

namespace Internal {

void StopDomainRoutines(Domain& domain)
{
    std::vector<std::pair<Engine::ObjectId, uint64_t>> routines;
    for (auto const& r : Running()) {
        if (r.domain == &domain)
            routines.emplace_back(r.owner, r.routine);
    }
    for (auto const& [owner, routine] : routines) {
        if (auto* script = dynamic_cast<Engine::ScriptComponent*>(Engine::Object::Find(owner)); script && routine)
            script->StopCoroutine(Engine::Coroutine { routine });
    }
    // A routine stopped before its first wait, or whose owner is gone, leaves no frame to unlist it.
    std::erase_if(Running(), [&](ManagedRoutine const& r) { return r.domain == &domain; });
}

void RegisterRoutineCalls()
{
    InternalCalls::Add<&StartRoutineCall>("Engine.ScriptComponent::StartRoutineNative");
    InternalCalls::Add<&StopRoutineCall>("Engine.ScriptComponent::StopRoutineNative");
    InternalCalls::Add<&StopRoutineByEnumeratorCall>("Engine.ScriptComponent::StopRoutineByEnumeratorNative");
    InternalCalls::Add<&StopAllRoutinesCall>("Engine.ScriptComponent::StopAllRoutinesNative");
}

}

}
