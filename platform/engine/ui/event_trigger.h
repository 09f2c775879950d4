#pragma once

#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/ui_event.h"

#include <vector>

namespace Engine::UI {

// Receives every kind of UI event and raises the callbacks of the entries of that kind, in entry
// order. Main thread.
class EventTrigger : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.EventTrigger"; }

    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UIEvent<BaseEventData&> callback;
    };
    std::vector<Entry> triggers;

    // Adds an entry at the end and returns its callback.
    UIEvent<BaseEventData&>& AddEntry(EventTriggerType type);

    EventMask HandledEvents() const override { return kAllEvents; }
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;
};

}
