#include "platform/taptap/local_tap_client.h"

#include "platform/tasks/block_on.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace TapTap {
namespace {

TEST(LocalTapClientSettings, BadSettingsNameTheirKey)
{
    struct Case {
        char const* text;
        char const* error; // null: parses
    } const cases[] = {
        { "{}", nullptr },
        { R"({"login": "cancel", "ageRange": 12, "antiAddictionCodes": [1030, 500]})", nullptr },
        { "[]", "not a JSON object" },
        { "{", "not a JSON object" },
        { R"({"login": "maybe"})", "\"login\"" },
        { R"({"ageRange": "adult"})", "\"ageRange\"" },
        { R"({"antiAddictionCodes": []})", "\"antiAddictionCodes\"" },
        { R"({"account": {"name": "no id"}})", "\"account\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto settings = LocalTapClient::ParseSettings(c.text);
        if (!c.error) {
            EXPECT_TRUE(settings) << settings.GetError().message;
            continue;
        }
        ASSERT_FALSE(settings);
        EXPECT_NE(settings.GetError().message.find(c.error), std::string::npos) << settings.GetError().message;
    }
    EXPECT_FALSE(LocalTapClient::ParseSettings(std::string(LocalTapClient::kMaxSettingsBytes + 1, ' ')));
}

TEST(LocalTapClient, ASignInIsRememberedInTheSessionFileUntilSignOut)
{
    TestSupport::TempDir dir;
    auto session = (dir / "session.json").string();
    TapConfig config { "a1b2c3d4e5f6g7h8i9", std::string(40, 'T'), "https://x.example.cn" };
    {
        LocalTapClient client({}, session);
        EXPECT_THROW(Tasks::BlockOn(client.GetCurrentAccount()), TapException); // before Init
        client.Init(config);
        EXPECT_FALSE(Tasks::BlockOn(client.GetCurrentAccount()).has_value());
        auto account = Tasks::BlockOn(client.LoginWithTapTap());
        EXPECT_FALSE(TestSupport::ReadFile(session).empty());
        EXPECT_EQ(TestSupport::ReadFile(session).find(config.clientToken), std::string::npos);
        (void)account;
    }
    LocalTapClient again({}, session);
    again.Init(config);
    auto current = Tasks::BlockOn(again.GetCurrentAccount());
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->objectId, LocalTapClient::Settings {}.account.objectId);
    Tasks::BlockOn(again.Logout());
    EXPECT_FALSE(Tasks::BlockOn(again.GetCurrentAccount()).has_value());
}

TEST(LocalTapClient, ASessionThatCannotBeWrittenKeepsTheEarlierOne)
{
    TestSupport::TempDir dir;
    auto session = (dir / "session.json").string();
    TapConfig config { "a1b2c3d4e5f6g7h8i9", std::string(40, 'T'), "https://x.example.cn" };
    LocalTapClient::Settings first;
    first.account = { "first-id", "first" };
    {
        LocalTapClient client(first, session);
        client.Init(config);
        Tasks::BlockOn(client.LoginWithTapTap());
    }
    auto before = TestSupport::ReadFile(session);
    ASSERT_NE(before.find("first-id"), std::string::npos);

    LocalTapClient::Settings second;
    second.account = { "second-id", "second" };
    LocalTapClient client(second, session);
    client.Init(config);
    // A file-size limit fails the write as a full disk does.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Tasks::BlockOn(client.LoginWithTapTap());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(TestSupport::ReadFile(session), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}
}
