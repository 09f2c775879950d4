#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/ui_event.h"

namespace Game::UI {

// A panel that closes when its own background is clicked (a click on a child, such as the panel's
// content, does nothing) or when closeBtn is clicked: raises clickCloseEvent, then hides the
// panel's object. The background needs a graphic that takes hits. Main thread.
class ClickClose final : public Engine::UI::UIBehaviour {
public:
    std::string_view TypeName() const override { return "Game.UI.ClickClose"; }

    Engine::UI::UIEvent<> clickCloseEvent;
    Engine::Ref<Engine::UI::Button> closeBtn;

    // Raises clickCloseEvent and hides the panel, whatever was clicked.
    void ClickCloseBtnClick();

    void Awake() override;
    Engine::UI::EventMask HandledEvents() const override { return Engine::UI::MaskOf(Engine::UI::EventTriggerType::PointerClick); }
    void OnUIEvent(Engine::UI::EventTriggerType type, Engine::UI::BaseEventData& data) override;
};

}
