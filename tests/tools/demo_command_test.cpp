// velmor demo end to end: a cold start that downloads and opens the game, a warm start that
// downloads nothing, an unreachable server and a damaged file.

#include "tests/support/temp_dir.h"
#include "tests/tools/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tools::Testing {
namespace {

class DemoCommand : public testing::Test {
protected:
    struct Run {
        int exitCode;
        std::string output;
    };
    Run Demo(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "demo", "--data", (dir / "demo").string(), "--port", "0", "--play", "1", "--timeout", "60" });
        auto outputPath = (dir / "output.txt").string();
        ChildProcess child(arguments, outputPath);
        int code = child.ExitCode();
        return { code, TestSupport::ReadFile(outputPath) };
    }
    // Whether `lines` appear in `output` in this order.
    static ::testing::AssertionResult InOrder(std::string const& output, std::vector<std::string> const& lines)
    {
        size_t at = 0;
        for (auto const& line : lines) {
            auto found = output.find(line, at);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "missing or out of order: \"" << line << "\" in\n" << output;
            at = found + line.size();
        }
        return ::testing::AssertionSuccess();
    }

    TestSupport::TempDir dir;
};

TEST_F(DemoCommand, ColdStartDownloadsAndOpensTheGameThenAWarmStartDownloadsNothing)
{
    auto cold = Demo({ "--fresh" });
    EXPECT_EQ(cold.exitCode, 0) << cold.output;
    EXPECT_TRUE(InOrder(cold.output, {
        "[demo] press Canvas/PrivacyPanel/Agree (consent)",
        "[log] 当前未登录",
        "[demo] press Canvas/TapTap/Login (sign-in)",
        "[log] login success:",
        "[log] code: 500 error Message: login success",
        "[demo] press Updater/UpdateCanvas/Start (start)",
        "[demo] press MessageBox/Buttons/Ok (download dialog)",
        "下载中...",
        "下载完成",
        "[log] 成功进入热更场景",
        "downloaded: 12 file(s)",
        "result: the game scene is running",
    }));
    EXPECT_EQ(cold.output.find("taptap_token"), std::string::npos);

    auto warm = Demo({});
    EXPECT_EQ(warm.exitCode, 0) << warm.output;
    EXPECT_TRUE(InOrder(warm.output, { "[log] 当前已登录", "[log] 成功进入热更场景", "downloaded: nothing" }));
    EXPECT_EQ(warm.output.find("PrivacyPanel/Agree"), std::string::npos);
    EXPECT_EQ(warm.output.find("下载中..."), std::string::npos);
}

TEST_F(DemoCommand, AnUnreachableServerShowsTheErrorDialog)
{
    auto run = Demo({ "--fresh", "--server", "http://127.0.0.1:9/DLC/" });
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(InOrder(run.output, { "[log] 当前未登录", "[demo] the content server cannot be reached: 无法获取服务器信息", "result: the content server could not be reached" }));
    EXPECT_EQ(run.output.find("成功进入热更场景"), std::string::npos);
}

TEST_F(DemoCommand, ADamagedFileIsFetchedAgainAndTheStartEndsCorrect)
{
    auto run = Demo({ "--fresh", "--damage-once", "Main/sprites.ab" });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, { "下载Bundle失败 重试", "URL：", "Main/sprites.ab", "下载完成", "[log] 成功进入热更场景", "downloaded: 13 file(s)" }));
    // The next start finds every file current.
    auto warm = Demo({});
    EXPECT_TRUE(InOrder(warm.output, { "downloaded: nothing" })) << warm.output;
}

}
}
