#pragma once

#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/ui_event.h"

namespace Game {

// The end of a one-shot animation: AnimationFinish (the name the animation event calls) raises
// AnimationFinishEvent, then hides this object. Main thread.
class FootInMain final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.FootInMain"; }

    Engine::UI::UIEvent<> AnimationFinishEvent;

    void AnimationFinish();

    void OnNotification(std::string_view notification, Engine::NotificationArgs const& args) override;
    bool ReceivesNotification(std::string_view notification) const override { return notification == "AnimationFinish"; }
};

}
