#pragma once

#include "startup/i_updater.h"

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"

#include <string>

// The update screen of the first scene: the start button, the progress bar and text and the version
// line, driven by the updater; when the game scene has opened it hands over to the boot controller.
// Main thread.
class UpdateScreen final : public Engine::ScriptComponent, public IUpdater {
public:
    std::string_view TypeName() const override { return "UpdateScreen"; }

    Engine::Ref<Engine::Component> buttonStart;
    Engine::Ref<Engine::Component> progressBar;
    Engine::Ref<Engine::Component> progressText;
    Engine::Ref<Engine::Component> version;
    std::string packageName;

    static constexpr std::string_view kEnteredLine = "成功进入热更场景";

    // Hides the start button.
    void OnStart();

    void OnMessage(std::string const& msg) override;
    void OnProgress(float progress) override;
    void OnVersion(std::string const& ver) override;
    void OnLoadSceneProgress(float progress) override;
    void OnLoadSceneFinish() override;
    void OnUpdateFinish(bool result) override;


    void Start() override;
    void OnNotification(std::string_view name, Engine::NotificationArgs const& args) override;
    bool ReceivesNotification(std::string_view message) const override { return message == "OnStart"; }
};
