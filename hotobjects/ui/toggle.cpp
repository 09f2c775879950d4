#include "hotobjects/ui/toggle.h"

#include "hotobjects/ui/hot_event_wiring.h"
#include "platform/engine/application.h"

namespace Velmor::Pro::Runtime::UI {

void Toggle::Awake()
{
    if (!Engine::Application::isPlaying())
        return;
    Engine::UI::Toggle::Awake();
    Tasks::Adopt(WireList(Engine::Ref<Toggle>(this), &Toggle::hotEvents, "hotEvents", [](Toggle& toggle, Core::ToggleHotEvent& descriptor, std::string const& field) {
        WireValue(toggle, descriptor, field, toggle.onValueChanged);
    }));
}

}
