#pragma once

#include "platform/engine/objects/script_component.h"

#include <string>

namespace Game::UI {

// Calls a static parameterless method of the hot code when it receives "Invoke" (a button's click
// set in the scene: {"target": this component, "method": "Invoke"}). Before the hot code is loaded,
// or for a method it lacks, the call is logged as an error and skipped. Main thread.
class HotMethodCall final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.UI.HotMethodCall"; }

    std::string typeFullName;
    std::string methodName;

    void Invoke();
    void OnNotification(std::string_view name, Engine::NotificationArgs const& args) override;
    bool ReceivesNotification(std::string_view message) const override { return message == "Invoke"; }
};

}
