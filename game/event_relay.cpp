/*
 * Carries events of native components to the managed Game.EventRelay.Raise. HookEvent finds the
 * event through WithEvent, adds a listener holding a ManagedRaise, and records it in Hooks. When
 * the event fires, the listener turns its argument into a Value and calls into the domain that
 * made the hook. Hooks of unloaded domains are taken off by DropStaleHooks, which runs at the next
 * hook or after a raise that met one.
 */
#include "game/event_relay.h"

#include "game/foot_in_main.h"
#include "game/logic/animation_event_distributor.h"
#include "game/logic/raycast_2d_distributor.h"
#include "game/logic/trigger_distributor.h"
#include "game/managed_proxy.h"
#include "game/ui/click_close.h"
#include "game/ui/item_click.h"
#include "game/ui/multi_btn_helper.h"
#include "game/ui/scroll_with_page.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "platform/tasks/main_thread.h"

#include <array>
#include <string>
#include <vector>

namespace Game {

namespace {

// Hooks freed so far; read on the main thread only.
int64_t& FreedHooks()
{
    static int64_t freed = 0;
    return freed;
}

void DropStaleHooks();

}

// Copies of a ManagedRaise share one Freed, so the count goes up once, when the last copy is
// destroyed, and not once per copy.
ManagedRaise::Freed::~Freed()
{
    ++FreedHooks();
}

void ManagedRaise::operator()(Interp::Value argument) const
{
    auto* domain = Interp::Domain::Current();
    if (!domain || !Engine::Object::Find(component))
        return;
    // The hook belongs to another domain than the current one, so nothing is raised. If its own
    // domain is still loaded, the hook stays in place for later raises.
    if (domain->Id() != domainId) {
        // A hook of an unloaded domain comes off its event after this raise.
        if (auto* own = Interp::Domain::WithId(domainId); !own || own->IsUnloaded())
            Tasks::MainThread::Post([] { DropStaleHooks(); });
        return;
    }
    // Raise takes three arguments whatever the event: the component's id, the kind as an int, and
    // a value that is empty for events without an argument.
    std::array<Interp::Value, 3> arguments { Interp::Value(component), Interp::Value(int32_t(kind)), std::move(argument) };
    auto raised = domain->InvokeStatic("Game.EventRelay", "Raise", arguments);
    // A managed exception ends here as a log entry, so it does not reach the native code that
    // fired the event.
    if (!raised)
        Engine::Debug::LogError("Game.EventRelay.Raise: " + raised.GetError().FullText());
}

namespace {

Interp::Value ObjectValue(Engine::Object const* object)
{
    return object ? Interp::Value(object->GetId()) : Interp::Value();
}

Interp::Error Missing()
{
    return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
}

int64_t FreedCount()
{
    return FreedHooks();
}

// Calls `f` with the native event of `kind` on `object`; false when the object has no such event.
template<typename F>
bool WithEvent(Engine::Object& object, GameEvent kind, F&& f)
{
    // The events differ in type, so `f` must be generic. The comma drops its result and returns
    // true. A component of the wrong class, or a number outside the enum, falls through to false.
    switch (kind) {
    case GameEvent::Select:
        if (auto* helper = dynamic_cast<UI::MultiBtnHelper*>(&object))
            return f(helper->selectActionEvent), true;
        break;
    case GameEvent::PageChange:
        if (auto* pages = dynamic_cast<UI::ScrollWithPage*>(&object))
            return f(pages->PageChangeEvent), true;
        break;
    case GameEvent::ClickClose:
        if (auto* panel = dynamic_cast<UI::ClickClose*>(&object))
            return f(panel->clickCloseEvent), true;
        break;
    case GameEvent::ItemClick:
        if (auto* item = dynamic_cast<UI::ItemClick*>(&object))
            return f(item->clickEvent), true;
        break;
    case GameEvent::Raycast:
        if (auto* taps = dynamic_cast<Logic::Raycast2DDistributor*>(&object))
            return f(taps->raycastEvent), true;
        break;
    case GameEvent::RaycastWorldPoint:
        if (auto* taps = dynamic_cast<Logic::Raycast2DDistributor*>(&object))
            return f(taps->raycastWithWorldPoint), true;
        break;
    case GameEvent::TriggerEnter:
    case GameEvent::TriggerStay:
    case GameEvent::TriggerExit:
        if (auto* trigger = dynamic_cast<Logic::TriggerDistributor*>(&object)) {
            // The conditional can bind to a reference only because the three trigger events have
            // the same type; a copy here would take the listener instead of the component.
            auto& event = kind == GameEvent::TriggerEnter ? trigger->onTriggerEnter2DEvent
                : kind == GameEvent::TriggerStay          ? trigger->onTriggerStay2DEvent
                                                          : trigger->onTriggerExit2DEvent;
            return f(event), true;
        }
        break;
    case GameEvent::Anim:
        if (auto* relay = dynamic_cast<Logic::AnimationEventDistributor*>(&object))
            return f(relay->animEvent), true;
        break;
    case GameEvent::AnimationFinish:
        if (auto* finish = dynamic_cast<FootInMain*>(&object))
            return f(finish->AnimationFinishEvent), true;
        break;
    }
    return false;
}

// The event's signature picks the overload: no argument gives an empty value, an object its id, a
// point a struct. An event added to WithEvent must fit one of these.
Interp::Value EventValue() { return {}; }
Interp::Value EventValue(Engine::Object const* object) { return ObjectValue(object); }
Interp::Value EventValue(Engine::Vector3 point) { return Interp::Value::FromStruct(point); }

// A hook on a native event, kept so that the hooks of an unloaded domain come off their events (a hot
// reload unloads the old domain; its widgets may live on).
struct HookRecord {
    int domainId;
    // An id and not a pointer, so a destroyed component is simply not found later.
    Engine::ObjectId component;
    GameEvent kind;
    uint64_t listener;
};

std::vector<HookRecord>& Hooks()
{
    static std::vector<HookRecord> hooks;
    return hooks;
}

// Removes every hook of an unloaded domain from its event, and forgets hooks whose component is gone.
void DropStaleHooks()
{
    // Stale records leave Hooks before any event is touched, so whatever RemoveListener sets off
    // never meets the list half erased.
    std::vector<HookRecord> stale;
    std::erase_if(Hooks(), [&](HookRecord const& hook) {
        auto* domain = Interp::Domain::WithId(hook.domainId);
        // A domain that can no longer be found counts as unloaded. For example, once domain 3 is
        // unloaded, its hook on a living widget loses both record and listener; if the widget is
        // gone too, only the record is left to drop.
        if (domain && !domain->IsUnloaded() && Engine::Object::Find(hook.component))
            return false;
        stale.push_back(hook);
        return true;
    });
    for (HookRecord const& hook : stale) {
        if (auto* object = Engine::Object::Find(hook.component))
            WithEvent(*object, hook.kind, [&](auto& event) { event.RemoveListener(hook.listener); });
    }
}

Interp::Result<void> HookEvent(MonoObject* proxy, int32_t which)
{
    auto* object = EngineObjectOf(proxy);
    auto* domain = Interp::Domain::Calling();
    if (!object || !domain)
        return Missing();
    // Sweeping on every hook also clears old listeners whose events never fire again, which no
    // raise would notice.
    DropStaleHooks();
    ManagedRaise raise { domain->Id(), object->GetId(), GameEvent(which), std::make_shared<ManagedRaise::Freed>() };
    uint64_t listener = 0;
    bool hooked = WithEvent(*object, raise.kind, [&](auto& event) {
        // The listener keeps its own copy of `raise`, which holds ids only, so it may outlive both
        // the component and the domain.
        listener = event.AddListener([raise](auto... arguments) { raise(EventValue(arguments...)); });
    });
    if (!hooked)
        return Interp::Error::Managed("System.ArgumentOutOfRangeException", "no event " + std::to_string(which) + " on " + std::string(object->TypeName()));
    // Recorded only once the listener is on its event. Repeated calls are not merged: hooking the
    // same event twice adds two listeners, and each firing then raises twice.
    Hooks().push_back({ raise.domainId, raise.component, raise.kind, listener });
    return {};
}

}

void RegisterEventRelayCalls()
{
    Interp::InternalCalls::Add<&HookEvent>("Game.EventRelay::HookNative");
    Interp::InternalCalls::Add<&FreedCount>("Game.EventRelay::FreedCount");
}

}
