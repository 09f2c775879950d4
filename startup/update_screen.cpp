#include "startup/update_screen.h"

#include "startup/widgets.h"

#include "platform/engine/application.h"
#include "platform/engine/debug.h"

namespace {
std::function<void()>& HandOver()
{
    static std::function<void()> handOver;
    return handOver;
}
}

void UpdateScreen::SetHandOver(std::function<void()> handOver)
{
    HandOver() = std::move(handOver);
}

void UpdateScreen::ResetStatics()
{
    HandOver() = nullptr;
}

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
    if (auto const& handOver = HandOver())
        handOver();
}

void UpdateScreen::OnUpdateFinish(bool)
{
    Velmor::Widgets::SetVisible(progressBar.Get(), false);
    Velmor::Widgets::SetVisible(buttonStart.Get(), true);
}
