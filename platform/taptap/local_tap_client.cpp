/*
 * Simulates a TapTap client from settings, with an optional session file that carries the sign-in
 * over to later runs. ReadSettings and ParseSettings turn JSON into the Settings that the
 * constructor takes. Init then judges the configuration, and until it has accepted one the service
 * calls fail in RequireInit. Sign-in state lives in two places, the _signedIn flag and the session
 * file, which login and logout change together. Anti-addiction results go to the listener later,
 * guarded by the _alive token.
 */
#include "platform/taptap/local_tap_client.h"

#include "platform/core/atomic_file.h"
#include "platform/core/regular_file.h"
#include "platform/core/strict_json.h"

#include "platform/tasks/delay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace TapTap {

namespace {

// The lambda takes unsigned char because the cctype tests are undefined for negative values, which
// a plain char can hold. Empty text passes, so callers check the length themselves.
bool AllOf(std::string const& text, int (*test)(int))
{
    return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

int IsLowerOrDigit(int c)
{
    return std::islower(c) || std::isdigit(c) ? 1 : 0;
}

// The first fault of a configuration, naming the setting; never its value.
std::string CheckConfig(TapConfig const& config)
{
    if (config.clientId.size() != 18 || !AllOf(config.clientId, IsLowerOrDigit))
        return "ClientID must be 18 lower-case letters and digits";
    if (config.clientToken.size() != 40 || !AllOf(config.clientToken, [](int c) { return std::isalnum(c); }))
        return "ClientToken must be 40 letters and digits";
    if (!config.serverUrl.starts_with("https://") || config.serverUrl.size() <= 8)
        return "ServerUrl must be an HTTPS address";
    return {};
}

// A missing objectId or a value of the wrong type throws a JSON exception, which both callers
// catch; a missing name just becomes empty.
TapAccount ParseAccount(nlohmann::json const& json)
{
    TapAccount account;
    account.objectId = json.at("objectId").get<std::string>();
    account.name = json.value("name", std::string());
    return account;
}

}

// Each read passes the field's present value as the fallback, so an absent key keeps the default
// from Settings. `key` is set before each read because the catch block at the end uses it to name
// the setting that threw. An account without objectId is therefore reported under "account", and a
// bad single delay under "delaysMs".
Velmor::Result<LocalTapClient::Settings> LocalTapClient::ParseSettings(std::string_view text)
{
    if (text.size() > kMaxSettingsBytes)
        return Velmor::Error { "TapTap settings: larger than 64 KiB" };
    auto document = Velmor::ReadStrictJson(text, "TapTap settings");
    if (!document || !document->is_object())
        return Velmor::Error { "TapTap settings: not a JSON object" + (document ? std::string() : " (" + document.GetError().message + ")") };
    auto json = std::move(document).Value();
    Settings settings;
    std::string key;
    try {
        key = "signedIn";
        settings.signedIn = json.value(key, settings.signedIn);
        key = "account";
        if (json.contains(key))
            settings.account = ParseAccount(json.at(key));
        key = "login";
        auto login = json.value(key, std::string("success"));
        if (login == "success")
            settings.login = Settings::Login::Success;
        else if (login == "cancel")
            settings.login = Settings::Login::Cancel;
        else if (login == "error")
            settings.login = Settings::Login::Error;
        else
            return Velmor::Error { "TapTap settings: \"login\" must be success, cancel or error" };
        key = "errorCode";
        settings.errorCode = json.value(key, settings.errorCode);
        key = "errorMessage";
        settings.errorMessage = json.value(key, settings.errorMessage);
        key = "ageRange";
        settings.ageRange = json.value(key, settings.ageRange);
        key = "remainingSeconds";
        settings.remainingSeconds = json.value(key, settings.remainingSeconds);
        key = "antiAddictionCodes";
        if (json.contains(key)) {
            settings.antiAddictionCodes = json.at(key).get<std::vector<int32_t>>();
            // An empty list must not get through: AntiAddictionStartup computes size() - 1, which
            // would wrap round to a huge index.
            if (settings.antiAddictionCodes.empty() || settings.antiAddictionCodes.size() > 64)
                return Velmor::Error { "TapTap settings: \"antiAddictionCodes\" must hold 1 to 64 codes" };
        }
        key = "delaysMs";
        if (json.contains(key)) {
            auto const& delays = json.at(key);
            auto read = [&delays](char const* name, int& field) {
                // Out-of-range delays are clamped, not rejected: -5 becomes 0 and 70000 becomes
                // 60000.
                field = std::clamp(delays.value(name, field), 0, 60000);
            };
            read("currentAccount", settings.currentAccountDelayMs);
            read("login", settings.loginDelayMs);
            read("logout", settings.logoutDelayMs);
            read("antiAddiction", settings.antiAddictionDelayMs);
        }
    } catch (nlohmann::json::exception const&) {
        return Velmor::Error { "TapTap settings: \"" + key + "\" has the wrong type" };
    }
    return settings;
}

Velmor::Result<LocalTapClient::Settings> LocalTapClient::ReadSettings(std::string const& path)
{
    auto text = Velmor::ReadRegularFileText(path, kMaxSettingsBytes);
    if (!text)
        return Velmor::Error { "TapTap settings: " + text.GetError().message };
    auto settings = ParseSettings(text.Value());
    if (!settings)
        return Velmor::Error { settings.GetError().message + " (" + path + ")" };
    return settings;
}

// _signedIn reads the member _settings, since the parameter has already been moved from. This
// relies on _settings being declared before _signedIn in the class.
LocalTapClient::LocalTapClient(Settings settings, std::string sessionPath)
    : _settings(std::move(settings))
    , _sessionPath(std::move(sessionPath))
    , _signedIn(_settings.signedIn)
{
    if (!_sessionPath.empty())
        Velmor::RemoveLeftoverWrites(_sessionPath);
}

// A bad configuration does not throw here. Its fault is stored and appears in the exception of the
// next call that needs the client; a later Init with a good configuration clears it.
void LocalTapClient::Init(TapConfig const& config)
{
    _initError = CheckConfig(config);
    _initialised = _initError.empty();
}

void LocalTapClient::RequireInit() const
{
    if (!_initialised)
        throw TapException(-1, _initError.empty() ? "TapTap client not initialised" : "TapTap client not initialised: " + _initError);
}

// Every failure, from an absent file to malformed JSON or a missing objectId, counts as no
// session, so GetCurrentAccount falls back to the _signedIn flag.
std::optional<TapAccount> LocalTapClient::ReadSession() const
{
    if (_sessionPath.empty())
        return std::nullopt;
    auto text = Velmor::ReadRegularFileText(_sessionPath, kMaxSettingsBytes);
    if (!text)
        return std::nullopt;
    auto read = Velmor::ReadStrictJson(text.Value(), "session");
    if (!read || !read->is_object())
        return std::nullopt;
    auto json = std::move(read).Value();
    try {
        return ParseAccount(json);
    } catch (nlohmann::json::exception const&) {
        return std::nullopt;
    }
}

void LocalTapClient::WriteSession(TapAccount const& account) const
{
    if (_sessionPath.empty())
        return;
    nlohmann::json json { { "objectId", account.objectId }, { "name", account.name } };
    auto text = json.dump();
    // A write that fails (a full disk) keeps the earlier session; the sign-in itself stands.
    (void)Velmor::WriteFileAtomically(_sessionPath, { reinterpret_cast<uint8_t const*>(text.data()), text.size() });
}

Tasks::Task<std::optional<TapAccount>> LocalTapClient::GetCurrentAccount()
{
    RequireInit();
    co_await Tasks::Delay(_settings.currentAccountDelayMs);
    // The session file wins over the settings, so an account remembered from an earlier run is
    // returned even if the settings now name another or say nobody is signed in.
    if (auto session = ReadSession())
        co_return session;
    if (_signedIn)
        co_return _settings.account;
    co_return std::nullopt;
}

Tasks::Task<TapAccount> LocalTapClient::LoginWithTapTap()
{
    RequireInit();
    co_await Tasks::Delay(_settings.loginDelayMs);
    // Cancel and Error throw before anything is changed, so an earlier sign-in and its session
    // file survive a failed login.
    switch (_settings.login) {
    case Settings::Login::Cancel:
        throw TapException(TapException::kLoginCancelled, "login cancelled");
    case Settings::Login::Error:
        throw TapException(_settings.errorCode, _settings.errorMessage);
    case Settings::Login::Success:
        break;
    }
    _signedIn = true;
    WriteSession(_settings.account);
    co_return _settings.account;
}

Tasks::Task<> LocalTapClient::Logout()
{
    RequireInit();
    co_await Tasks::Delay(_settings.logoutDelayMs);
    // Both records have to go: GetCurrentAccount would still report the account from whichever one
    // was left.
    _signedIn = false;
    if (!_sessionPath.empty()) {
        std::error_code error;
        // The error_code overload keeps a file system error, such as a denied removal, from being
        // thrown out of the logout.
        std::filesystem::remove(_sessionPath, error);
    }
}

void LocalTapClient::AntiAddictionInit(AntiAddictionConfig const& config, AntiAddictionListener listener)
{
    RequireInit();
    _antiConfig = config;
    _listener = std::move(listener);
}

void LocalTapClient::AntiAddictionStartup(std::string const& userIdentifier)
{
    RequireInit();
    _startedUser = userIdentifier;
    auto const& codes = _settings.antiAddictionCodes;
    // Start-ups step through the codes and then stay on the last: with [1030, 500] the results are
    // 1030, 500, 500. The list must not be empty.
    int32_t code = codes[std::min(_nextCode, codes.size() - 1)];
    ++_nextCode;
    std::string message = code == AntiAddictionCode::kLoginSuccess ? "login success" : "anti-addiction result " + std::to_string(code);
    // The real service answers after its own dialogs; the listener never runs inside this call,
    // and not at all once this client is gone.
    std::weak_ptr<bool> alive = _alive;
    // The lambda captures nothing on purpose. A coroutine's parameters are copied into its frame,
    // but captures stay in the lambda object, which is destroyed when this function returns,
    // before the delay ends. The token has to be tested before `self` is touched, because the
    // client may be gone by then.
    auto report = [](LocalTapClient* self, std::weak_ptr<bool> token, int delayMs, int32_t result, std::string text) -> Tasks::Task<> {
        co_await Tasks::Delay(delayMs);
        if (!token.expired() && self->_listener)
            self->_listener(result, text);
    };
    if (_settings.antiAddictionDelayMs > 0) {
        Tasks::Adopt(report(this, alive, _settings.antiAddictionDelayMs, code, std::move(message)));
        return;
    }
    Tasks::MainThread::Post([this, alive, code, message] {
        if (!alive.expired() && _listener)
            _listener(code, message);
    });
}

int32_t LocalTapClient::AgeRange()
{
    RequireInit();
    return _settings.ageRange;
}

int32_t LocalTapClient::RemainingTime()
{
    RequireInit();
    return _settings.remainingSeconds;
}

void LocalTapClient::EnterGame()
{
    RequireInit();
    _inGame = true;
}

// The listener and the position in the code list are kept, so a start-up after Exit reports the
// next code, not the first one again.
void LocalTapClient::Exit()
{
    RequireInit();
    _inGame = false;
    _startedUser.clear();
}

}
