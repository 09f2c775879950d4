#pragma once

#include "hotobjects/ui/hot_event_base.h"
#include "platform/engine/ui/input_field.h"

#include <vector>

namespace Velmor::Pro::Runtime::UI {

// The toolkit's text input whose changed text and end of editing are also passed to interpreted
// methods, one per descriptor. Wired once, when it is created in play mode: hotOnValueChanged
// completely, then hotOnEndEdit, each descriptor after its binding has activated its objects.
// Main thread.
class InputField final : public Engine::UI::InputField {
public:
    std::string_view TypeName() const override { return "Velmor.Pro.Runtime.UI.InputField"; }

    std::vector<Core::InputFieldHotEvent> hotOnValueChanged;
    std::vector<Core::InputFieldHotEvent> hotOnEndEdit;

    void Awake() override;
};

}
