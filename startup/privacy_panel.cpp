/*
 * Holds the player at a consent panel until agreement is stored in the player preferences.
 * OnEnable reads the stored value and either raises the event and hides the panel or keeps it up;
 * AgreeInvoke stores consent and raises the same event, so listeners need just one entry point.
 */
#include "startup/privacy_panel.h"

#include "game/global/develop_state_config.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/settings/player_prefs.h"
#include "platform/engine/objects/scene_object.h"

namespace UI {

void PrivacyPanel::OnEnable()
{
    // A debug build asks at every start.
    if (Game::Global::DevelopStateConfig::IsDebugSet())
        Engine::PlayerPrefs::SetInt(kConsentKey, 0);
    if (Engine::PlayerPrefs::GetInt(kConsentKey, 0) != 0) {
        // Either calls stored with the scene or listeners added by code are enough to raise the
        // event.
        if (!configuredEvent.persistentCalls.empty() || configuredEvent.GetListenerCount() > 0)
            configuredEvent.Invoke();
        gameObject()->SetActive(false);
        return;
    }
    gameObject()->SetActive(true);
}

void PrivacyPanel::AgreeInvoke()
{
    // Stored before the event is raised, so a listener already reads the consent as given.
    Engine::PlayerPrefs::SetInt(kConsentKey, 1);
    gameObject()->SetActive(false);
    configuredEvent.Invoke();
}

void PrivacyPanel::OpenURL(std::string_view url)
{
    Engine::Application::OpenURL(url);
}

void PrivacyPanel::Quit()
{
    Engine::Application::Quit();
    Engine::Debug::Log("Quit Game");
}

void PrivacyPanel::OnNotification(std::string_view notification, Engine::NotificationArgs const& args)
{
    if (notification == "AgreeInvoke") {
        AgreeInvoke();
    } else if (notification == "Quit") {
        Quit();
    } else if (notification == "OpenURL") {
        // A missing or non-string first argument is ignored.
        auto const* url = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        if (url)
            OpenURL(*url);
    }
}

}
