#pragma once

#include "startup/widgets.h"

#include "platform/engine/objects/script_component.h"

#include <string>
#include <string_view>

namespace UI {

// The privacy-consent panel: stays on screen until the player agrees; the stored consent
// ("privacySate", non-zero = agreed) raises the consent event at every later start. Main thread.
class PrivacyPanel final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "UI.PrivacyPanel"; }

    static constexpr std::string_view kConsentKey = "privacySate";

    // Raised whenever consent is present or given.
    Engine::UI::UIEvent<> configuredEvent;

    // The agree button's action.
    void AgreeInvoke();
    // Opens the address with the platform's browser.
    void OpenURL(std::string_view url);
    // The quit button's action.
    void Quit();

    void OnEnable() override;
    void OnNotification(std::string_view name, Engine::NotificationArgs const& args) override;
    bool ReceivesNotification(std::string_view message) const override { return message == "AgreeInvoke" || message == "Quit" || message == "OpenURL"; }
};

}
