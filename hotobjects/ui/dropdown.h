#pragma once

#include "hotobjects/ui/hot_event_base.h"
#include "platform/engine/ui/dropdown.h"

#include <vector>

namespace Velmor::Pro::Runtime::UI {

// The toolkit's dropdown whose changed option index is also passed to interpreted methods, one per
// descriptor. Wired once, when it is created in play mode, each descriptor after its binding has
// activated its objects. Main thread.
class Dropdown final : public Engine::UI::Dropdown {
public:
    std::string_view TypeName() const override { return "Velmor.Pro.Runtime.UI.Dropdown"; }

    std::vector<Core::DropdownHotEvent> hotEvents;

    void Awake() override;
};

}
