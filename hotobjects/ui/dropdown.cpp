/*
 * Connects a dropdown's value change to the interpreted methods its descriptors name when it wakes
 * in play mode, passing on the event's own value instead of configured arguments.
 */
#include "hotobjects/ui/dropdown.h"

#include "hotobjects/ui/hot_event_wiring.h"
#include "platform/engine/application.h"

namespace Velmor::Pro::Runtime::UI {

void Dropdown::Awake()
{
    if (!Engine::Application::isPlaying())
        return;
    Engine::UI::Dropdown::Awake();
    Tasks::Adopt(WireList(Engine::Ref<Dropdown>(this), &Dropdown::hotEvents, "hotEvents", [](Dropdown& dropdown, Core::DropdownHotEvent& descriptor, std::string const& field) {
        WireValue(dropdown, descriptor, field, dropdown.onValueChanged);
    }));
}

}
