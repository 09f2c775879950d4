#pragma once

#include "platform/core/result.h"
#include "platform/taptap/tap_client.h"

#include <memory>
#include <string>
#include <vector>

namespace TapTap {

// A stand-in for the TapTap client on machines without TapTap: every answer comes from a settings
// file (JSON, at most 64 KiB; every key optional):
//   {"signedIn": false,                       an account is already signed in on this device
//    "account": {"objectId": "...", "name": "..."},   the account that is signed in or signs in
//    "login": "success" | "cancel" | "error", "errorCode": 1, "errorMessage": "...",
//    "ageRange": 18, "remainingSeconds": 7200,
//    "antiAddictionCodes": [500],             one per start-up in turn, the last one repeats
//    "delaysMs": {"currentAccount": 0, "login": 0, "logout": 0, "antiAddiction": 0}}
// With a session file, a sign-in is remembered there (object id and name, nothing secret) and a
// sign-out removes it, so a later run finds the account signed in. Delays are real time. Main thread.
class LocalTapClient final : public ITapClient {
public:
    struct Settings {
        bool signedIn = false;
        TapAccount account { "5f1c0a9e3b7d2c4a8e6f0b1d", "Velmor Player" };
        enum class Login { Success, Cancel, Error } login = Login::Success;
        int32_t errorCode = 1;
        std::string errorMessage = "login failed";
        int32_t ageRange = 18;
        int32_t remainingSeconds = 7200;
        std::vector<int32_t> antiAddictionCodes { AntiAddictionCode::kLoginSuccess };
        int currentAccountDelayMs = 0;
        int loginDelayMs = 0;
        int logoutDelayMs = 0;
        int antiAddictionDelayMs = 0;
    };

    static constexpr size_t kMaxSettingsBytes = 64 * 1024;

    // Parses the settings text; the error names the key at fault.
    static Velmor::Result<Settings> ParseSettings(std::string_view json);
    static Velmor::Result<Settings> ReadSettings(std::string const& path);

    explicit LocalTapClient(Settings settings, std::string sessionPath = {});

    void Init(TapConfig const& config) override;
    Tasks::Task<std::optional<TapAccount>> GetCurrentAccount() override;
    Tasks::Task<TapAccount> LoginWithTapTap() override;
    Tasks::Task<> Logout() override;
    void AntiAddictionInit(AntiAddictionConfig const& config, AntiAddictionListener listener) override;
    void AntiAddictionStartup(std::string const& userIdentifier) override;
    int32_t AgeRange() override;
    int32_t RemainingTime() override;
    void EnterGame() override;
    void Exit() override;

    // What the stand-in has seen, for tests and the demo's summary.
    bool initialised() const { return _initialised; }
    std::string const& startedUser() const { return _startedUser; }
    AntiAddictionConfig const& antiAddictionConfig() const { return _antiConfig; }
    bool inGame() const { return _inGame; }

private:
    void RequireInit() const;
    std::optional<TapAccount> ReadSession() const;
    void WriteSession(TapAccount const& account) const;

    Settings _settings;
    std::string _sessionPath;
    bool _initialised = false;
    std::string _initError;
    bool _signedIn = false;
    AntiAddictionConfig _antiConfig;
    AntiAddictionListener _listener;
    size_t _nextCode = 0;
    std::string _startedUser;
    bool _inGame = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}
