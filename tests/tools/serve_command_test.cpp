#include "tests/tools/child_process.h"

#include "content/format/verify_helper.h"
#include "platform/web/web_request.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace Tools::Testing {
namespace {

using TestSupport::ReadFile;

std::string Body(Web::Response const& response)
{
    return { response.body.begin(), response.body.end() };
}

TEST(ServeCommand, ServesPackagesForTheUpdater)
{
    TestSupport::TempDir dir;
    dir.Write("content/Main/a b.ab", "spaced");
    dir.Write("content/Main/界面/c.ab", "nested");
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        dir.Write(std::string("content/Main/") + name, "<x|a b.ab>");
    auto crc = Tolva::VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>("spaced"), 6 });
    dir.Write("content/Main/VersionLogs.txt", "t|1|false\na b.ab|6|" + std::to_string(crc) + "\n");
    dir.Write("secret.txt", "outside");

    ChildProcess serve({ "serve", (dir / "content").string(), "--port", "0" }, (dir / "serve.txt").string());
    std::smatch match;
    std::string banner;
    ASSERT_TRUE(WaitFor([&] {
        banner = ReadFile(dir / "serve.txt");
        return std::regex_search(banner, match, std::regex("at (http://127\\.0\\.0\\.1:[0-9]+/DLC/)\n"));
    })) << banner;
    std::string base = match[1];

    EXPECT_EQ(Body(Web::WebRequest::GetSync(base + "Main/" + Web::EscapeURL("a b.ab"))), "spaced");
    EXPECT_EQ(Body(Web::WebRequest::GetSync(base + "Main/" + Web::EscapeURL("界面") + "/" + Web::EscapeURL("c.ab"))), "nested");
    auto outside = Web::WebRequest::GetSync(base + "%2E%2E/secret.txt");
    EXPECT_FALSE(outside.success);
    EXPECT_NE(Body(outside), "outside");
    EXPECT_EQ(Web::WebRequest::GetSync(base.substr(0, base.size() - 4) + "Main/FileLogs.txt").status, 404);

    // The updater against it: the default prefix is the one the updater's base URL ends in.
    ChildProcess update({ "update", "--server", base, "--data", (dir / "data").string(), "--package", "Main" }, (dir / "update.txt").string());
    EXPECT_EQ(update.ExitCode(), 0) << ReadFile(dir / "update.txt");
    EXPECT_EQ(ReadFile(dir / "data/Main/a b.ab"), "spaced");
    EXPECT_EQ(ReadFile(dir / "data/Main/FileLogs.txt"), "<x|a b.ab>\n");

    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.ExitCode(), 0);
}

}
}
