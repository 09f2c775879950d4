#pragma once

#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/ui_event.h"

namespace Game::Logic {

// Relays an animation event: Excute (the name the animation events call) raises animEvent, then
// the scene's configured calls. Main thread.
class AnimationEventDistributor final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Logic.AnimationEventDistributor"; }

    Engine::UI::UIEvent<> configuredEvent;
    Engine::UI::UIEvent<> animEvent;

    void Excute();

    // Animation events arrive by name through the notification path.
    void OnNotification(std::string_view notification, Engine::NotificationArgs const& args) override;
};

}
