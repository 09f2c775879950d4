#pragma once

#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/ui_event.h"
#include "platform/physics/collider_2d.h"

namespace Game::Logic {

// Relays its object's 2D trigger notifications as events with the other collider. Main thread.
class TriggerDistributor final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Logic.TriggerDistributor"; }

    Engine::UI::UIEvent<Physics::Collider2D*> onTriggerEnter2DEvent;
    Engine::UI::UIEvent<Physics::Collider2D*> onTriggerStay2DEvent;
    Engine::UI::UIEvent<Physics::Collider2D*> onTriggerExit2DEvent;

    void OnNotification(std::string_view notification, Engine::NotificationArgs const& args) override;
};

}
