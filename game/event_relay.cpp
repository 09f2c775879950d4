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

#include <array>
#include <string>

namespace Game {

namespace {

// Hooks freed so far; read on the main thread only.
int64_t& FreedHooks()
{
    static int64_t freed = 0;
    return freed;
}

}

ManagedRaise::Freed::~Freed()
{
    ++FreedHooks();
}

void ManagedRaise::operator()(Interp::Value argument) const
{
    auto* domain = Interp::Domain::Current();
    if (!domain || domain->Id() != domainId || !Engine::Object::Find(component))
        return;
    std::array<Interp::Value, 3> arguments { Interp::Value(component), Interp::Value(int32_t(kind)), std::move(argument) };
    auto raised = domain->InvokeStatic("Game.EventRelay", "Raise", arguments);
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

Interp::Result<void> HookEvent(MonoObject* proxy, int32_t which)
{
    auto* object = EngineObjectOf(proxy);
    auto* domain = Interp::Domain::Calling();
    if (!object || !domain)
        return Missing();
    ManagedRaise raise { domain->Id(), object->GetId(), GameEvent(which), std::make_shared<ManagedRaise::Freed>() };
    switch (raise.kind) {
    case GameEvent::Select:
        if (auto* helper = dynamic_cast<UI::MultiBtnHelper*>(object)) {
            helper->selectActionEvent.AddListener([raise](Engine::SceneObject* selected) { raise(ObjectValue(selected)); });
            return {};
        }
        break;
    case GameEvent::PageChange:
        if (auto* pages = dynamic_cast<UI::ScrollWithPage*>(object)) {
            pages->PageChangeEvent.AddListener([raise] { raise({}); });
            return {};
        }
        break;
    case GameEvent::ClickClose:
        if (auto* panel = dynamic_cast<UI::ClickClose*>(object)) {
            panel->clickCloseEvent.AddListener([raise] { raise({}); });
            return {};
        }
        break;
    case GameEvent::ItemClick:
        if (auto* item = dynamic_cast<UI::ItemClick*>(object)) {
            item->clickEvent.AddListener([raise] { raise({}); });
            return {};
        }
        break;
    case GameEvent::Raycast:
        if (auto* taps = dynamic_cast<Logic::Raycast2DDistributor*>(object)) {
            taps->raycastEvent.AddListener([raise](Engine::SceneObject* hit) { raise(ObjectValue(hit)); });
            return {};
        }
        break;
    case GameEvent::RaycastWorldPoint:
        if (auto* taps = dynamic_cast<Logic::Raycast2DDistributor*>(object)) {
            taps->raycastWithWorldPoint.AddListener([raise](Engine::Vector3 point) { raise(Interp::Value::FromStruct(point)); });
            return {};
        }
        break;
    case GameEvent::TriggerEnter:
    case GameEvent::TriggerStay:
    case GameEvent::TriggerExit:
        if (auto* trigger = dynamic_cast<Logic::TriggerDistributor*>(object)) {
            auto& event = raise.kind == GameEvent::TriggerEnter ? trigger->onTriggerEnter2DEvent
                : raise.kind == GameEvent::TriggerStay          ? trigger->onTriggerStay2DEvent
                                                                : trigger->onTriggerExit2DEvent;
            event.AddListener([raise](Physics::Collider2D* other) { raise(ObjectValue(other)); });
            return {};
        }
        break;
    case GameEvent::Anim:
        if (auto* relay = dynamic_cast<Logic::AnimationEventDistributor*>(object)) {
            relay->animEvent.AddListener([raise] { raise({}); });
            return {};
        }
        break;
    case GameEvent::AnimationFinish:
        if (auto* finish = dynamic_cast<FootInMain*>(object)) {
            finish->AnimationFinishEvent.AddListener([raise] { raise({}); });
            return {};
        }
        break;
    }
    return Interp::Error::Managed("System.ArgumentOutOfRangeException", "no event " + std::to_string(which) + " on " + std::string(object->TypeName()));
}

}

void RegisterEventRelayCalls()
{
    Interp::InternalCalls::Add<&HookEvent>("Game.EventRelay::HookNative");
    Interp::InternalCalls::Add<&FreedCount>("Game.EventRelay::FreedCount");
}

}
