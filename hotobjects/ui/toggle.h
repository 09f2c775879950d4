#pragma once

#include "hotobjects/ui/hot_event_base.h"
#include "platform/engine/ui/toggle.h"

#include <vector>

namespace Velmor::Pro::Runtime::UI {

// The toolkit's toggle whose changed state is also passed to interpreted methods, one per
// descriptor. Wired once, when it is created in play mode, each descriptor after its binding has
// activated its objects. Main thread.
class Toggle final : public Engine::UI::Toggle {
public:
    std::string_view TypeName() const override { return "Velmor.Pro.Runtime.UI.Toggle"; }

    std::vector<Core::ToggleHotEvent> hotEvents;

    void Awake() override;
};

}
