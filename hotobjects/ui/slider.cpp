#include "hotobjects/ui/slider.h"

#include "hotobjects/ui/hot_event_wiring.h"
#include "platform/engine/application.h"

namespace Velmor::Pro::Runtime::UI {

void Slider::Awake()
{
    if (!Engine::Application::isPlaying())
        return;
    Engine::UI::Slider::Awake();
    Tasks::Adopt(WireList(Engine::Ref<Slider>(this), &Slider::hotEvents, "hotEvents", [](Slider& slider, Core::SliderHotEvent& descriptor, std::string const& field) {
        WireValue(slider, descriptor, field, slider.onValueChanged);
    }));
}

}
