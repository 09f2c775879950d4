/*
 * Plays the sign-in screen through with a scripted local client and checks which buttons, notices
 * and log lines result. A sign-in test installs its client with UseClient, builds the widgets with
 * MakeScreen and starts the flow through Init; clicks then move it on, and Frames gives the
 * asynchronous steps time to finish. After a successful sign-in the anti-addiction answer decides
 * whether the start button appears. Tests with several cases reset the process state each time,
 * and then need a new log capture, client and screen.
 */
#include "tests/startup/startup_fixture.h"

#include "startup/init_taptap_sdk.h"
#include "startup/taptap_notice.h"

#include "platform/taptap/local_tap_client.h"
#include "platform/tasks/block_on.h"

#include <algorithm>

namespace StartupTest {
namespace {

using Game::TapTapSDK::InitTapTapSDK;
using Game::TapTapSDK::TapTapNotice;
using Velmor::Widgets::IsVisible;
using Engine::UI::Button;
using Engine::UI::Text;

constexpr char kClientId[] = "a1b2c3d4e5f6g7h8i9";
// Searched for in the log of every sign-in case, so no expected log line may contain it.
constexpr char kClientToken[] = "Zq9Xw8Vu7Ts6Rq5Po4Nm3Lk2Ji1Hg0FeDcBa9876";

class SignInTest : public Fixture {
protected:
    // Plain pointers to the objects MakeScreen creates. The tests build a new screen after each
    // ResetAll and do not reuse an old one.
    struct Screen {
        InitTapTapSDK* sdk;
        Button* login;
        Button* start;
        Button* switchAccount; // may be null
        TapTapNotice* notice;
        Text* noticeText;
        Button* noticeOk;
    };

    TapTap::LocalTapClient* UseClient(TapTap::LocalTapClient::Settings settings)
    {
        auto client = std::make_unique<TapTap::LocalTapClient>(std::move(settings));
        // Taken before the move: SetClient becomes the owner, and the caller gets this pointer
        // only to inspect the client while it stays installed.
        auto* raw = client.get();
        TapTap::SetClient(std::move(client));
        return raw;
    }

    Screen MakeScreen(bool withSwitch = true)
    {
        Screen s {};
        s.login = Widget<Button>("Login");
        s.start = Widget<Button>("Start");
        // Null stands for a screen that has no such button; the component's field is then left
        // unset.
        s.switchAccount = withSwitch ? Widget<Button>("Switch") : nullptr;
        auto* noticeObject = Engine::SceneObject::Create("Notice");
        s.notice = noticeObject->AddComponent<TapTapNotice>();
        s.noticeText = Widget<Text>("Message", noticeObject);
        s.noticeOk = Widget<Button>("Ok", noticeObject);
        s.notice->message = s.noticeText;
        s.notice->ok = s.noticeOk;

        auto* holder = Engine::SceneObject::Create("TapTap");
        // The object stays inactive while its fields are filled in, so that the component's
        // start-up code, which hides the buttons, runs on SetActive(true) below with all of them
        // in place.
        holder->SetActive(false);
        s.sdk = holder->AddComponent<InitTapTapSDK>();
        s.sdk->loginBtn = s.login;
        s.sdk->startGameBtn = s.start;
        s.sdk->noticePanel = s.notice;
        if (withSwitch)
            s.sdk->switchAccountBtn = s.switchAccount;
        s.sdk->ClientID = kClientId;
        s.sdk->ClientToken = kClientToken;
        s.sdk->ServerUrl = "https://abcdefgh.cloud.tds1.tapapis.cn";
        holder->SetActive(true);
        return s;
    }

    bool Logged(std::string const& line) const
    {
        // Compares whole lines, so a message with extra text before or after it does not count.
        auto lines = InfoLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(SignInTest, CreationHidesEveryButtonAndTheNotice)
{
    UseClient({});
    auto s = MakeScreen();
    // Neither Init nor a frame has run yet, so the hiding has to happen while the screen is
    // created.
    EXPECT_FALSE(IsVisible(s.login));
    EXPECT_FALSE(IsVisible(s.start));
    EXPECT_FALSE(IsVisible(s.switchAccount));
    EXPECT_FALSE(s.notice->gameObject()->activeSelf());
}

TEST_F(SignInTest, SignInThenPlayTimeDecision)
{
    struct Case {
        char const* name;
        int32_t ageRange;
        // Seconds of play time left. 3725 is 1 hour, 2 minutes and 5 seconds, and the notice drops
        // the 5 seconds; 59 therefore reads as 0 hours 0 minutes but still allows play. For the
        // adult rows 0 has no effect.
        int32_t remaining;
        bool withSwitch;
        char const* notice; // null: no notice
        bool startShown;
    } const cases[] = {
        { "adult", 18, 0, true, nullptr, true },
        { "adult without a switch button", 30, 0, false, nullptr, true },
        { "minor with an hour and two minutes", 16, 3725, true, "您的游戏时长还剩:1小时2分", true },
        { "minor with under a minute", 12, 59, true, "您的游戏时长还剩:0小时0分", true },
        { "minor with no time left", 17, 0, true, "您的当日游戏时长已用完，点击确定退出游戏", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Velmor::ProcessState::ResetAll();
        // A new capture per case, so Logged cannot find a line left by the case before.
        log = std::make_unique<Engine::LogCapture>();
        TapTap::LocalTapClient::Settings settings;
        settings.ageRange = c.ageRange;
        settings.remainingSeconds = c.remaining;
        // UseClient takes its settings by value, so this copy keeps the account that the checks
        // below compare with.
        auto* client = UseClient(settings);
        auto s = MakeScreen(c.withSwitch);

        // Goes through the notification entry point, while the other tests call Init directly.
        s.sdk->OnNotification("Init", {});
        Frames(2);
        EXPECT_TRUE(Logged("当前未登录"));
        ASSERT_TRUE(IsVisible(s.login));
        EXPECT_FALSE(IsVisible(s.start));

        Velmor::Widgets::Click(s.login);
        Frames(3);
        EXPECT_TRUE(Logged("login success:" + settings.account.ToString()));
        // 500 is the anti-addiction code for a successful login here, not an HTTP status.
        EXPECT_TRUE(Logged("code: 500 error Message: login success"));
        EXPECT_EQ(s.sdk->ObjectID, settings.account.objectId);
        EXPECT_EQ(client->startedUser(), settings.account.objectId);
        EXPECT_EQ(client->antiAddictionConfig().gameId, kClientId);
        EXPECT_TRUE(client->antiAddictionConfig().useTapLogin);

        EXPECT_EQ(IsVisible(s.start), c.startShown);
        EXPECT_FALSE(IsVisible(s.login));
        // The client counts as in the game only if play was allowed, so this follows the start
        // button in every case.
        EXPECT_EQ(client->inGame(), c.startShown);
        if (c.withSwitch) {
            EXPECT_EQ(IsVisible(s.switchAccount), c.startShown);
        }
        EXPECT_EQ(s.notice->gameObject()->activeSelf(), c.notice != nullptr);
        if (c.notice) {
            EXPECT_EQ(s.noticeText->text, c.notice);
            Velmor::Widgets::Click(s.noticeOk);
            // Time left: OK hides the notice. None left: OK quits.
            EXPECT_EQ(Engine::Application::quitRequested(), !c.startShown);
            EXPECT_EQ(s.notice->gameObject()->activeSelf(), !c.startShown);
        }
        // Runs after the whole flow, so the lines logged by Init, the sign-in and the notice are
        // all searched for the token.
        for (auto const& line : log->Lines())
            EXPECT_EQ(line.find(kClientToken), std::string::npos) << line;
    }
}

TEST_F(SignInTest, CancelledOrFailedSignInLeavesTheButtonForAnotherTry)
{
    struct Case {
        TapTap::LocalTapClient::Settings::Login login;
        int32_t code;
        std::vector<std::string> lines;
    } const cases[] = {
        { TapTap::LocalTapClient::Settings::Login::Cancel, 80002, { "encounter exception:80002 message:login cancelled", "登录取消" } },
        { TapTap::LocalTapClient::Settings::Login::Error, 40001, { "encounter exception:40001 message:network down" } },
    };
    for (auto const& c : cases) {
        Velmor::ProcessState::ResetAll();
        log = std::make_unique<Engine::LogCapture>();
        TapTap::LocalTapClient::Settings settings;
        settings.login = c.login;
        settings.errorCode = c.code;
        // Set for both cases, but only the error case reports it; a cancelled sign-in comes with
        // its own message.
        settings.errorMessage = "network down";
        UseClient(settings);
        auto s = MakeScreen();
        s.sdk->Init();
        Frames(2);
        Velmor::Widgets::Click(s.login);
        Frames(2);
        for (auto const& line : c.lines)
            EXPECT_TRUE(Logged(line)) << line;
        // The extra line belongs to code 80002 alone; other failures log just the exception.
        EXPECT_EQ(Logged("登录取消"), c.code == 80002);
        EXPECT_TRUE(IsVisible(s.login));
        EXPECT_FALSE(IsVisible(s.start));
    }
}

TEST_F(SignInTest, AnAntiAddictionRefusalOnlyLogs)
{
    TapTap::LocalTapClient::Settings settings;
    // The sign-in itself succeeds; the refusal comes from the check after it, so the player is
    // left with the sign-in button and no way to start.
    settings.antiAddictionCodes = { 1030 };
    UseClient(settings);
    auto s = MakeScreen();
    s.sdk->Init();
    Frames(2);
    Velmor::Widgets::Click(s.login);
    Frames(3);
    EXPECT_TRUE(Logged("code: 1030 error Message: anti-addiction result 1030"));
    EXPECT_TRUE(IsVisible(s.login));
    EXPECT_FALSE(IsVisible(s.start));
}

TEST_F(SignInTest, AStoredAccountShowsStartUnlessDebug)
{
    for (bool debug : { false, true }) {
        SCOPED_TRACE(debug ? "debug" : "release");
        Velmor::ProcessState::ResetAll();
        log = std::make_unique<Engine::LogCapture>();
        if (debug) {
            // The debug object is created before the screen, so it is already there when Init
            // looks at the stored account.
            auto* config = Engine::SceneObject::Create("DevelopState")->AddComponent<Game::Global::DevelopStateConfig>();
            config->isDebug = true;
        }
        TapTap::LocalTapClient::Settings settings;
        settings.signedIn = true;
        auto* client = UseClient(settings);
        auto s = MakeScreen();
        s.sdk->Init();
        Frames(2);
        EXPECT_EQ(Logged("当前已登录"), !debug);
        // In debug mode the stored account is passed over, and the screen behaves as if nobody had
        // signed in.
        EXPECT_EQ(Logged("当前未登录"), debug);
        EXPECT_EQ(IsVisible(s.start), !debug);
        EXPECT_EQ(IsVisible(s.switchAccount), !debug);
        EXPECT_EQ(IsVisible(s.login), debug);
        EXPECT_TRUE(client->startedUser().empty()); // no anti-addiction check on this path
        if (debug) {
            // Every debug start is a new user, and TapTap's own sign-in is not used.
            Velmor::Widgets::Click(s.login);
            Frames(3);
            EXPECT_EQ(client->startedUser().size(), 36u);
            // The client does have a stored account, so a different id shows that the debug login
            // did not fall back on it.
            EXPECT_NE(client->startedUser(), settings.account.objectId);
            EXPECT_FALSE(client->antiAddictionConfig().useTapLogin);
        }
    }
}

TEST_F(SignInTest, SwitchingAccountSignsOutAndShowsTheSignInButton)
{
    TapTap::LocalTapClient::Settings settings;
    settings.signedIn = true;
    auto* client = UseClient(settings);
    auto s = MakeScreen();
    s.sdk->Init();
    Frames(2);
    ASSERT_TRUE(IsVisible(s.start));
    Velmor::Widgets::Click(s.switchAccount);
    Frames(2);
    EXPECT_FALSE(IsVisible(s.start));
    EXPECT_FALSE(IsVisible(s.switchAccount));
    EXPECT_TRUE(IsVisible(s.login));
    // Asks the client itself, because hidden buttons alone would not prove that the account was
    // signed out.
    auto account = Tasks::BlockOn(client->GetCurrentAccount());
    EXPECT_FALSE(account.has_value());
}

TEST_F(SignInTest, ASecondNoticeReplacesTheFirstOkAction)
{
    auto s = MakeScreen();
    int first = 0, second = 0;
    // Needs no client and no Init, since the notice works by itself.
    s.notice->Show("one", [&first] { ++first; });
    s.notice->Show("two", [&second] { ++second; });
    EXPECT_EQ(s.noticeText->text, "two");
    Velmor::Widgets::Click(s.noticeOk);
    // One click runs the second action only: the first is replaced, not queued behind it.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(SignInTest, AnInvalidConfigurationNeverEchoesTheToken)
{
    UseClient({});
    auto s = MakeScreen();
    // Overrides the value MakeScreen filled in. The component is already active, so the check has
    // to read the token during Init and not at creation.
    s.sdk->ClientToken = "short-secret-token";
    s.sdk->Init();
    Frames(2);
    // The sign-in button stays hidden after a rejected configuration, unlike after a failed
    // sign-in, where it remains for another try.
    EXPECT_FALSE(IsVisible(s.login));
    for (auto const& entry : log->Entries())
        EXPECT_EQ(entry.text.find("short-secret-token"), std::string::npos) << entry.text;
}

}
}
