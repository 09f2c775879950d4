#pragma once

#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_event.h"

namespace Engine::UI {

// Raises onClick on a left click released over it and on submit, while interactable.
class Button : public Selectable {
public:
    std::string_view TypeName() const override { return "Engine.UI.Button"; }

    UIEvent<> onClick;

    EventMask HandledEvents() const override;
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;
};

}
