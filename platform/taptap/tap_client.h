#pragma once

#include "platform/tasks/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace TapTap {

enum class TapRegion : int32_t {
    MainlandChina = 0,
    Global = 1,
};

// What the client is initialised with. The token is a credential of the build: it is handed to the
// client and never written to a log, a screen or a file by this layer.
struct TapConfig {
    std::string clientId;
    std::string clientToken;
    std::string serverUrl;
    TapRegion region = TapRegion::MainlandChina;
};

// One TapTap account as the client returns it.
struct TapAccount {
    std::string objectId;
    std::string name;

    // A printable description for the log: name and object id, nothing secret.
    std::string ToString() const;
};

// A TapTap error with its integer code (80002: the player cancelled the sign-in).
class TapException : public std::runtime_error {
public:
    TapException(int32_t code, std::string const& message)
        : std::runtime_error(message)
        , _code(code)
    {
    }
    int32_t code() const { return _code; }

    static constexpr int32_t kLoginCancelled = 80002;

private:
    int32_t _code;
};

struct AntiAddictionConfig {
    std::string gameId;
    bool showSwitchAccount = true;
    bool useTapLogin = true;
};

// Outcome codes of the anti-addiction start-up that the listener receives.
namespace AntiAddictionCode {
inline constexpr int32_t kLoginSuccess = 500;
inline constexpr int32_t kExited = 1000;
inline constexpr int32_t kSwitchAccount = 1001;
inline constexpr int32_t kPeriodRestrict = 1030;
inline constexpr int32_t kDurationLimit = 1050;
inline constexpr int32_t kRealNameStop = 9002;
}

// The TapTap client library as the start-up uses it: account sign-in and the anti-addiction service.
// Awaitables complete on the main thread. Main thread.
class ITapClient {
public:
    using AntiAddictionListener = std::function<void(int32_t code, std::string const& message)>;

    virtual ~ITapClient() = default;

    // Must come before every other call; the others fail with a TapException until it has.
    virtual void Init(TapConfig const& config) = 0;
    // The account signed in on this device, or none.
    virtual Tasks::Task<std::optional<TapAccount>> GetCurrentAccount() = 0;
    // Signs in with TapTap; fails with a TapException (code 80002 when the player cancels).
    virtual Tasks::Task<TapAccount> LoginWithTapTap() = 0;
    virtual Tasks::Task<> Logout() = 0;

    // The listener is called (on the main thread) with the outcome of each Startup.
    virtual void AntiAddictionInit(AntiAddictionConfig const& config, AntiAddictionListener listener) = 0;
    virtual void AntiAddictionStartup(std::string const& userIdentifier) = 0;
    // 17 or less: a minor or an unverified age.
    virtual int32_t AgeRange() = 0;
    // Seconds of play left today.
    virtual int32_t RemainingTime() = 0;
    virtual void EnterGame() = 0;
    virtual void Exit() = 0;
};

// The process-wide client the start-up components use. None until set; ResetClient drops it (tests).
ITapClient* Client();
void SetClient(std::unique_ptr<ITapClient> client);
void ResetClient();

}
