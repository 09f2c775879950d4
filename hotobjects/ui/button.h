#pragma once

#include "hotobjects/ui/complex_hot_event.h"
#include "platform/engine/ui/button.h"

#include <vector>

namespace Velmor::Pro::Runtime::UI {

// The toolkit's button whose clicks also call interpreted methods, one per descriptor, with their
// configured arguments. Wired once, when it is created in play mode, each descriptor after its
// binding has activated its objects. Main thread.
class Button final : public Engine::UI::Button {
public:
    std::string_view TypeName() const override { return "Velmor.Pro.Runtime.UI.Button"; }

    std::vector<Core::ComplexHotEvent> hotEvents;

    void Awake() override;
};

}
