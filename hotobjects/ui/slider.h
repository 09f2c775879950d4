#pragma once

#include "hotobjects/ui/hot_event_base.h"
#include "platform/engine/ui/slider.h"

#include <vector>

namespace Velmor::Pro::Runtime::UI {

// The toolkit's slider whose changed value is also passed to interpreted methods, one per
// descriptor. Wired once, when it is created in play mode, each descriptor after its binding has
// activated its objects. Main thread.
class Slider final : public Engine::UI::Slider {
public:
    std::string_view TypeName() const override { return "Velmor.Pro.Runtime.UI.Slider"; }

    std::vector<Core::SliderHotEvent> hotEvents;

    void Awake() override;
};

}
