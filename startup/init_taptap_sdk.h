#pragma once

#include "startup/taptap_notice.h"

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/tasks/task.h"

#include <string>

namespace Game::TapTapSDK {

// The sign-in stage: TapTap sign-in, then the anti-addiction service's decision; only then the
// start button shows. The client comes from TapTap::Client(). ClientToken is handed to the client
// and never logged or shown. Main thread.
class InitTapTapSDK final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.TapTapSDK.InitTapTapSDK"; }

    Engine::Ref<Engine::Component> loginBtn;
    Engine::Ref<Engine::Component> startGameBtn;
    Engine::Ref<TapTapNotice> noticePanel;
    Engine::Ref<Engine::Component> switchAccountBtn;
    std::string ClientID;
    std::string ClientToken;
    std::string ServerUrl;
    std::string ObjectID;

    static constexpr int32_t kAntiAddictionPass = 500;

    // Starts the sign-in stage (the consent event's listener).
    void Init();
    // The switch-account button's action.
    void SwitchAccount();

    void Awake() override;
    void OnNotification(std::string_view name, Engine::NotificationArgs const& args) override;
    bool ReceivesNotification(std::string_view message) const override { return message == "Init" || message == "SwitchAccount"; }

    // The notice texts.
    static std::string RemainingTimeText(int32_t seconds);
    static constexpr std::string_view kTimeUsedUp = "您的当日游戏时长已用完，点击确定退出游戏";

private:
    Tasks::Task<> InitTapTapLogin();
    void InitLogin();
    Tasks::Task<> Login();
    void CheckAge();
    void CheckCanPlay();
    Tasks::Task<> SwitchAccountRoutine();
};

}
