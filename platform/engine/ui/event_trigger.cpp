#include "platform/engine/ui/event_trigger.h"

namespace Engine::UI {

UIEvent<BaseEventData&>& EventTrigger::AddEntry(EventTriggerType type)
{
    auto& entry = triggers.emplace_back();
    entry.eventID = type;
    return entry.callback;
}

void EventTrigger::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    // Callbacks may add entries: walk by index over the entries there were.
    size_t count = triggers.size();
    for (size_t i = 0; i < count && i < triggers.size(); ++i)
        if (triggers[i].eventID == type) {
            auto callback = triggers[i].callback;
            callback.Invoke(data);
        }
}

}
