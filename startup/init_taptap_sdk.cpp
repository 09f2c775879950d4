/*
 * Drives the sign-in buttons of a scene component. Init asks the client for a current account and
 * shows either the login button or the start button; a login click runs Login, then CheckAge,
 * whose callback leads to CheckCanPlay. Switching accounts logs out and brings the login button
 * back. Coroutines and callbacks hold a Ref to the component and look it up again after a wait,
 * because the component may be destroyed in the meantime.
 */
#include "startup/init_taptap_sdk.h"

#include "startup/widgets.h"

#include "game/global/develop_state_config.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/taptap/tap_client.h"

#include <cstdio>
#include <random>

namespace Game::TapTapSDK {

namespace {

using Velmor::Widgets::SetVisible;

bool IsDebug()
{
    return Global::DevelopStateConfig::IsDebugSet();
}

// Two 64-bit draws become the 8-4-4-4-12 hex form: 36 characters plus the terminator, which fits
// the 40-byte buffer.
std::string NewGuid()
{
    std::random_device device;
    std::mt19937_64 random((uint64_t(device()) << 32) ^ device());
    uint64_t high = random(), low = random();
    // Replaces bits 12 to 15 of the high half, so the third group starts with 4: low bits 0xABCD
    // become 0x4BCD.
    high = (high & ~0xF000ull) | 0x4000ull;                     // version 4
    // Forces the top two bits to 10, so the fourth group starts with 8, 9, a or b: 0xF123 becomes
    // 0xB123.
    low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);       // variant 1
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(high >> 32), unsigned((high >> 16) & 0xFFFF), unsigned(high & 0xFFFF),
        unsigned(low >> 48), (unsigned long long)(low & 0xFFFFFFFFFFFFull));
    return text;
}

// Logs the missing client here, so callers just return on null.
TapTap::ITapClient* RequireClient()
{
    auto* client = TapTap::Client();
    if (!client)
        Engine::Debug::LogError("TapTap: no client is configured");
    return client;
}

}

std::string InitTapTapSDK::RemainingTimeText(int32_t seconds)
{
    // Leftover seconds are dropped: 5430 gives 1 hour and 90 % 60 = 30 minutes, while 59 gives 0
    // and 0.
    int32_t hours = seconds / 3600;
    int32_t minutes = (seconds / 60) % 60;
    return "您的游戏时长还剩:" + std::to_string(hours) + "小时" + std::to_string(minutes) + "分";
}

void InitTapTapSDK::Awake()
{
    Engine::Ref<InitTapTapSDK> self(this);
    Velmor::Widgets::AddClickListener(loginBtn.Get(), [self] {
        if (auto* sdk = self.Get())
            sdk->InitLogin();
    });
    if (switchAccountBtn)
        Velmor::Widgets::AddClickListener(switchAccountBtn.Get(), [self] {
            if (auto* sdk = self.Get())
                sdk->SwitchAccount();
        });
    // The buttons stay hidden until Init has an answer about the account.
    SetVisible(loginBtn.Get(), false);
    SetVisible(startGameBtn.Get(), false);
    if (auto* notice = noticePanel.Get())
        notice->gameObject()->SetActive(false);
    if (switchAccountBtn)
        SetVisible(switchAccountBtn.Get(), false);
}

void InitTapTapSDK::OnNotification(std::string_view notification, Engine::NotificationArgs const&)
{
    // These names must stay in step with ReceivesNotification in the header, which states what
    // this component accepts.
    if (notification == "Init")
        Init();
    else if (notification == "SwitchAccount")
        SwitchAccount();
}

void InitTapTapSDK::Init()
{
    Tasks::Adopt(InitTapTapLogin());
}

Tasks::Task<> InitTapTapSDK::InitTapTapLogin()
{
    auto* client = RequireClient();
    if (!client)
        co_return;
    client->Init({ ClientID, ClientToken, ServerUrl, TapTap::TapRegion::MainlandChina });
    Engine::Ref<InitTapTapSDK> self(this);
    auto account = co_await client->GetCurrentAccount();
    auto* sdk = self.Get();
    if (!sdk)
        co_return;
    // A debug run shows the login button even when an account exists, so the whole login path gets
    // exercised.
    if (!account || IsDebug()) {
        Engine::Debug::Log("当前未登录");
        SetVisible(sdk->loginBtn.Get(), true);
        co_return;
    }
    Engine::Debug::Log("当前已登录");
    SetVisible(sdk->startGameBtn.Get(), true);
    if (sdk->switchAccountBtn)
        SetVisible(sdk->switchAccountBtn.Get(), true);
}

void InitTapTapSDK::InitLogin()
{
    Tasks::Adopt(Login());
}

Tasks::Task<> InitTapTapSDK::Login()
{
    auto* client = RequireClient();
    if (!client)
        co_return;
    Engine::Ref<InitTapTapSDK> self(this);
    TapTap::TapAccount account;
    try {
        account = co_await client->LoginWithTapTap();
    } catch (TapTap::TapException const& error) {
        // Login does not hide the login button, so after a cancel or an error the player can press
        // it again.
        Engine::Debug::Log("encounter exception:" + std::to_string(error.code()) + " message:" + error.what());
        if (error.code() == TapTap::TapException::kLoginCancelled)
            Engine::Debug::Log("登录取消");
        co_return;
    } catch (...) {
        co_return;
    }
    auto* sdk = self.Get();
    if (!sdk)
        co_return;
    Engine::Debug::Log("login success:" + account.ToString());
    // Must be stored before CheckAge, which hands it to the anti-addiction service as the player's
    // identity.
    sdk->ObjectID = account.objectId;
    sdk->CheckAge();
}

void InitTapTapSDK::CheckAge()
{
    auto* client = RequireClient();
    if (!client)
        return;
    Engine::Ref<InitTapTapSDK> self(this);
    // The callback is handed over before the startup call below. Any code other than
    // kAntiAddictionPass is only logged and leaves the buttons as they are.
    client->AntiAddictionInit({ ClientID, true, !IsDebug() }, [self](int32_t code, std::string const& message) {
        Engine::Debug::Log("code: " + std::to_string(code) + " error Message: " + message);
        if (code != kAntiAddictionPass)
            return;
        if (auto* sdk = self.Get())
            sdk->CheckCanPlay();
    });
    // A debug run passes a fresh random identity each time instead of the account's.
    client->AntiAddictionStartup(IsDebug() ? NewGuid() : ObjectID);
}

void InitTapTapSDK::CheckCanPlay()
{
    auto* client = RequireClient();
    if (!client)
        return;
    // Players of 17 or under are held to their remaining seconds. At zero or less both buttons go,
    // the notice's button quits the game, and the early return skips EnterGame.
    if (client->AgeRange() <= 17) {
        int32_t remaining = client->RemainingTime();
        auto* notice = noticePanel.Get();
        if (remaining <= 0) {
            SetVisible(loginBtn.Get(), false);
            SetVisible(startGameBtn.Get(), false);
            if (notice)
                notice->Show(std::string(kTimeUsedUp), [] { Engine::Application::Quit(); });
            return;
        }
        // With time left the notice only informs: the code below shows the start button without
        // waiting for it to be closed.
        if (notice) {
            Engine::Ref<TapTapNotice> noticeRef(notice);
            notice->Show(RemainingTimeText(remaining), [noticeRef] {
                if (auto* panel = noticeRef.Get())
                    panel->gameObject()->SetActive(false);
            });
        }
    }
    SetVisible(loginBtn.Get(), false);
    SetVisible(startGameBtn.Get(), true);
    client->EnterGame();
    if (switchAccountBtn)
        SetVisible(switchAccountBtn.Get(), true);
}

void InitTapTapSDK::SwitchAccount()
{
    Tasks::Adopt(SwitchAccountRoutine());
}

Tasks::Task<> InitTapTapSDK::SwitchAccountRoutine()
{
    auto* client = RequireClient();
    if (!client)
        co_return;
    // Hidden before the wait, so the game can't be started from this button during the logout; the
    // login button returns once Logout has finished.
    SetVisible(startGameBtn.Get(), false);
    if (switchAccountBtn)
        SetVisible(switchAccountBtn.Get(), false);
    client->Exit();
    Engine::Ref<InitTapTapSDK> self(this);
    co_await client->Logout();
    if (auto* sdk = self.Get())
        SetVisible(sdk->loginBtn.Get(), true);
}

}
