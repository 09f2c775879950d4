#pragma once

#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/ui_event.h"

namespace Game::UI {

// Raises clickEvent on every pointer click on its object (or on a child that does not take the
// click itself). Main thread.
class ItemClick final : public Engine::UI::UIBehaviour {
public:
    std::string_view TypeName() const override { return "Game.UI.ItemClick"; }

    Engine::UI::UIEvent<> clickEvent;

    Engine::UI::EventMask HandledEvents() const override { return Engine::UI::MaskOf(Engine::UI::EventTriggerType::PointerClick); }
    void OnUIEvent(Engine::UI::EventTriggerType type, Engine::UI::BaseEventData& data) override
    {
        (void)data;
        if (type == Engine::UI::EventTriggerType::PointerClick)
            clickEvent.Invoke();
    }
};

}
