/*
 * Keeps delayed calls as records in the engine context's shared list. Invoking appends a record,
 * and cancelling or querying scans the list for records whose owner has this script's id. The
 * count behind ListeningVersion is shared by every script, so a change in one makes a sender
 * refresh the answers it kept for any of them.
 */
#include "platform/engine/objects/script_component.h"

#include "platform/engine/engine_context.h"

namespace Engine {

ScriptComponent::~ScriptComponent()
{
    Detail::Lifecycle::Unregister(*this);
}

namespace {
uint64_t listeningVersion = 0;
}

uint64_t ScriptComponent::ListeningVersion()
{
    return listeningVersion;
}

void ScriptComponent::ListeningChanged()
{
    ++listeningVersion;
}

void ScriptComponent::Invoke(std::string methodName, float delaySeconds)
{
    InvokeRepeating(std::move(methodName), delaySeconds, 0);
}

void ScriptComponent::InvokeRepeating(std::string methodName, float delaySeconds, float repeatRate)
{
    auto& ctx = Detail::Ctx();
    Detail::InvokeState invoke;
    invoke.owner = this;
    invoke.name = std::move(methodName);
    // Due on the scaled clock: at time 10, a delay of 1.5 gives 11.5.
    invoke.due = ctx.clock.time + double(delaySeconds);
    invoke.repeat = repeatRate > 0 ? double(repeatRate) : 0;
    invoke.frame = ctx.clock.frameCount;
    ctx.invokes.push_back(std::move(invoke));
}

void ScriptComponent::CancelInvoke()
{
    auto id = GetId();
    // Marks records and leaves them in place, so cancelling never shifts the list's elements.
    // IsInvoking skips the marked ones.
    for (auto& invoke : Detail::Ctx().invokes)
        if (invoke.owner.GetId() == id)
            invoke.cancelled = true;
}

void ScriptComponent::CancelInvoke(std::string_view methodName)
{
    auto id = GetId();
    for (auto& invoke : Detail::Ctx().invokes)
        if (invoke.owner.GetId() == id && invoke.name == methodName)
            invoke.cancelled = true;
}

bool ScriptComponent::IsInvoking(std::string_view methodName) const
{
    auto id = GetId();
    for (auto& invoke : Detail::Ctx().invokes)
        if (!invoke.cancelled && invoke.owner.GetId() == id && invoke.name == methodName)
            return true;
    return false;
}

bool ScriptComponent::IsInvoking() const
{
    auto id = GetId();
    for (auto& invoke : Detail::Ctx().invokes)
        if (!invoke.cancelled && invoke.owner.GetId() == id)
            return true;
    return false;
}

}
