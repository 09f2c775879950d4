/*
 * Connects a button's click event to the interpreted methods its descriptors name when it wakes in
 * play mode, with the base Awake run before any wiring starts.
 */
#include "hotobjects/ui/button.h"

#include "hotobjects/ui/hot_event_wiring.h"
#include "platform/engine/application.h"

namespace Velmor::Pro::Runtime::UI {

void Button::Awake()
{
    if (!Engine::Application::isPlaying())
        return;
    Engine::UI::Button::Awake();
    Tasks::Adopt(WireList(Engine::Ref<Button>(this), &Button::hotEvents, "hotEvents", [](Button& button, Core::ComplexHotEvent& descriptor, std::string const& field) {
        WireConfigured(button, descriptor, field, "Button", [&]() -> auto& { return button.onClick; });
    }));
}

}
