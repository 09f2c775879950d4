/*
 * Puts the updater's reports on the first scene's widgets and starts the boot once the game scene
 * is open. Start fills the version line before an update reports one; download and scene loading
 * then share one progress bar. OnUpdateFinish hides that bar and brings the start button back,
 * whatever the result, so a failed update can be started again.
 */
#include "startup/update_screen.h"

#include "startup/widgets.h"

#include "boot/init_velmor.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"

void UpdateScreen::Start()
{
    auto const& appVersion = Engine::Application::version();
    Velmor::Widgets::SetText(version.Get(), appVersion.empty() ? std::string("初始版本") : "资源版本号: v" + appVersion);
}

void UpdateScreen::OnNotification(std::string_view notification, Engine::NotificationArgs const&)
{
    if (notification == "OnStart")
        OnStart();
}

void UpdateScreen::OnStart()
{
    Velmor::Widgets::SetVisible(buttonStart.Get(), false);
}

void UpdateScreen::OnMessage(std::string const& msg)
{
    Velmor::Widgets::SetText(progressText.Get(), msg);
}

void UpdateScreen::OnProgress(float progress)
{
    Velmor::Widgets::SetValue(progressBar.Get(), progress);
}

void UpdateScreen::OnVersion(std::string const& ver)
{
    Velmor::Widgets::SetText(version.Get(), ver);
}

void UpdateScreen::OnLoadSceneProgress(float progress)
{
    Velmor::Widgets::SetValue(progressBar.Get(), progress);
}

void UpdateScreen::OnLoadSceneFinish()
{
    Engine::Debug::Log(kEnteredLine);
    auto* boot = InitVelmor::Instance();
    if (!boot) {
        Engine::Debug::LogError("UpdateScreen: no boot controller to hand over to");
        return;
    }
    // A failed step of the boot ends it here; the game scene stays open and the frames go on.
    try {
        // Runs inside the scene load's completion callback, so an exception is logged here instead
        // of unwinding into the loader.
        boot->LoadHotUpdateCallback();
    } catch (...) {
        Engine::Debug::LogException(std::current_exception(), this);
    }
}

void UpdateScreen::OnUpdateFinish(bool)
{
    Velmor::Widgets::SetVisible(progressBar.Get(), false);
    Velmor::Widgets::SetVisible(buttonStart.Get(), true);
}
