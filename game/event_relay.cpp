#include "game/event_relay.h"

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

Interp::Error Missing()
{
    return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
}

Interp::Result<void> HookEvent(MonoObject* proxy, int32_t which)
{
    auto* object = EngineObjectOf(proxy);
    auto* domain = Interp::Domain::Calling();
    if (!object || !domain)
        return Missing();
    ManagedRaise raise { domain->Id(), object->GetId(), GameEvent(which) };
    switch (raise.kind) {
    case GameEvent::Select:
        if (auto* helper = dynamic_cast<UI::MultiBtnHelper*>(object)) {
            helper->selectActionEvent.AddListener([raise](Engine::SceneObject* selected) {
                raise(selected ? Interp::Value(selected->GetId()) : Interp::Value());
            });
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
    }
    return Interp::Error::Managed("System.ArgumentOutOfRangeException", "no event " + std::to_string(which) + " on " + std::string(object->TypeName()));
}

}

void RegisterEventRelayCalls()
{
    Interp::InternalCalls::Add<&HookEvent>("Game.EventRelay::HookNative");
}

}
