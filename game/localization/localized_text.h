#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/text.h"

#include <string>

namespace Velmor::Core {

// Shows one key of the localisation table in the UI text of its scene object: when it starts it
// registers itself for refresh and shows the key's text 100 ms later, and again 100 ms after every
// language change. Main thread.
class LocalizedText final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Velmor.Core.LocalizedText"; }

    std::string key;
    Engine::Ref<Engine::UI::Text> text;

    // Sets the UI text to the key's text after 100 ms; each call runs on by itself.
    void SetText();

    void Start() override;
};

}
