// velmor demo end to end: a cold start that downloads and opens the game, a warm start that
// downloads nothing, an unreachable server and a damaged file.

#include "content/format/verify_helper.h"
#include "platform/render/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::WaitFor;
namespace {

class DemoCommand : public testing::Test {
protected:
    struct Run {
        int exitCode;
        std::string output;
    };
    // `play`: seconds of game time once the game scene is open.
    Run Demo(std::vector<std::string> arguments, char const* play = "1")
    {
        arguments.insert(arguments.begin(), { "demo", "--data", (dir / "demo").string(), "--port", "0", "--throttle", "0", "--play", play, "--timeout", "240" });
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

    // Pixels of the rectangle [x0, x1) x [y0, y1) (top-left origin) that stand out from its most
    // common colour: the strokes of a text drawn there.
    static int StrokePixels(Engine::Render::Pixels const& image, int x0, int y0, int x1, int y1)
    {
        std::map<uint32_t, int> counts;
        auto at = [&](int x, int y) {
            // Four bytes per pixel, rows from the top: in an image 1280 wide, pixel (300, 600)
            // starts at byte (600 * 1280 + 300) * 4 = 3073200. The fourth byte is left out of the
            // comparison.
            auto const* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            return std::array<int, 3> { p[0], p[1], p[2] };
        };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                auto c = at(x, y);
                ++counts[uint32_t(c[0] << 16 | c[1] << 8 | c[2])];
            }
        // Needs a rectangle of at least one pixel, since an empty map has no largest entry to
        // dereference. If two colours are equally common, the one with the smaller packed value
        // wins.
        uint32_t common = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        int strokes = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                auto c = at(x, y);
                int distance = std::abs(c[0] - int(common >> 16)) + std::abs(c[1] - int((common >> 8) & 0xFF)) + std::abs(c[2] - int(common & 0xFF));
                // The differences of the three channels are summed: against a background of (32,
                // 32, 32), a pixel of (72, 72, 72) reaches 120 and is not counted, while (73, 73,
                // 73) reaches 123 and is.
                strokes += distance > 120;
            }
        return strokes;
    }

    // Packs the staged sample with `packFile` into dir/`root`.
    void Pack(std::filesystem::path const& packFile, std::string const& root)
    {
        ChildProcess packing({ "pack", VELMOR_SAMPLE_STAGE_DIR, packFile.string(), "--out", (dir / root).string() }, (dir / "pack.txt").string());
        ASSERT_EQ(packing.ExitCode(), 0) << TestSupport::ReadFile(dir / "pack.txt");
    }
    // A copy of the package under dir/`from` with one bundle patched and its size and CRC line
    // rewritten to match: only the signature can tell.
    void Patch(std::string const& from, std::string const& to, std::string const& file)
    {
        std::filesystem::copy(dir / from, dir / to, std::filesystem::copy_options::recursive);
        auto bundle = TestSupport::ReadFile(dir / to / "Main" / file);
        bundle.back() ^= 0x20;
        dir.Write(to + "/Main/" + file, bundle);
        auto versionLog = TestSupport::ReadFile(dir / to / "Main/VersionLogs.txt");
        std::smatch line;
        std::string escaped;
        for (char c : file)
            escaped += c == '.' ? std::string("\\.") : std::string(1, c);
        ASSERT_TRUE(std::regex_search(versionLog, line, std::regex("\n" + escaped + "\\|[0-9]+\\|[0-9]+")));
        auto crc = Tolva::VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>(bundle.data()), bundle.size() });
        versionLog.replace(size_t(line.position(0)), size_t(line.length(0)), "\n" + file + "|" + std::to_string(bundle.size()) + "|" + std::to_string(crc));
        dir.Write(to + "/Main/VersionLogs.txt", versionLog);
    }
    // velmor serve of dir/`root`, and its URL.
    std::pair<std::unique_ptr<ChildProcess>, std::string> Serve(std::string const& root)
    {
        auto output = dir / (root + "-serve.txt");
        auto child = std::make_unique<ChildProcess>(std::vector<std::string> { "serve", (dir / root).string(), "--port", "0" }, output.string());
        std::smatch match;
        std::string banner;
        EXPECT_TRUE(WaitFor([&] {
            banner = TestSupport::ReadFile(output);
            return std::regex_search(banner, match, std::regex("at (http://127\\.0\\.0\\.1:[0-9]+/DLC/)\n"));
        })) << banner;
        return std::make_pair(std::move(child), std::string(match[1]));
    }

    TestSupport::TempDir dir;
};

TEST_F(DemoCommand, ColdStartDownloadsAndOpensTheGameThenAWarmStartDownloadsNothing)
{
    auto shots = dir / "shots";
    // Long enough for the click script's settings (language, sound) and a round played in both
    // languages.
    auto cold = Demo({ "--fresh", "--screenshots", shots.string() }, "14");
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
        "[log] [Game] SetupGame: 载入游戏规则 v1",
        "[log] [Game] RunGame: 游戏开始, 场景根节点 GameRoot",
        "[log] [Game] Loom: 主线程任务已执行",
        "[log] [Game] 规则 v1: 金币与炸弹",
        // The device's culture chose the first language; the player chooses Chinese, then English.
        "[demo] press GameCanvas/StartPanel/Settings (opening)",
        "[log] [Game] 语言: zh-cn",
        "[demo] press GameCanvas/SettingsPanel/Back (settings)",
        "[demo] press GameCanvas/StartPanel/NextTip (title)",
        "[demo] press GameCanvas/StartPanel/Settings (tips)",
        "[log] [Game] 语言: en-us",
        "[demo] press GameCanvas/SettingsPanel/Tabs/SoundTab (sound)",
        "[demo] press GameCanvas/SettingsPanel/SoundPage/Sound (sound)",
        "[log] [Game] 声音: 关",
        "[log] [Game] 声音: 开",
        "[demo] press GameCanvas/SettingsPanel/Tabs/LanguageTab (sound)",
        "[demo] press GameCanvas/SettingsPanel/Back (settings english)",
        "[demo] press GameCanvas/StartPanel/Start (title english)",
        "[log] [Game] 开始一局",
        // A tap on a falling bomb (Raycast2DDistributor) defuses it.
        "[demo] press bomb(Clone) (game english)",
        "[log] [Game] 拆除 bomb",
        "[demo] press GameCanvas/Hud/Pause (game english)",
        "[demo] press GameCanvas/SettingsPanel/LanguagePage/Chinese (language)",
        "[log] [Game] 语言: zh-cn",
        "[demo] press GameCanvas/PausePanel/Resume (pause)",
        "[demo] press bomb(Clone) (game)",
        "[log] [Game] 拆除 bomb",
        // The signature of the version log and the signed hashes come with the files.
        "downloaded: 16 file(s)",
        "Main/VersionLogs.txt.sig",
        "Main/FileHashes.txt",
        "result: the game scene is running",
    }));
    EXPECT_EQ(cold.output.find("taptap_token"), std::string::npos);

    // Each phase's screenshot has its text drawn where that phase shows it, and a quiet corner.
    struct Shot {
        char const* file;
        int x0, y0, x1, y1; // the phase's text
        int q0, r0, q1, r1; // a plain area
    } const phases[] = {
        { "consent.png", 480, 180, 800, 225, 300, 600, 400, 640 },         // 用户协议与隐私政策
        { "sign-in.png", 540, 380, 740, 420, 300, 600, 400, 640 },         // TapTap 登录
        { "download-dialog.png", 390, 325, 890, 360, 300, 600, 400, 640 }, // 发现…个资源有更新
        { "progress.png", 380, 485, 900, 515, 300, 600, 400, 640 },        // 下载中…
        { "title.png", 460, 195, 820, 265, 350, 500, 450, 540 },           // 金币雨, and the title panel
        { "settings.png", 540, 155, 740, 210, 350, 530, 450, 570 },        // 设置
        { "settings-english.png", 540, 155, 740, 210, 350, 530, 450, 570 }, // Settings, in English now
        { "title-english.png", 460, 195, 820, 265, 350, 500, 450, 540 },   // Coin Rain
        { "game-english.png", 25, 12, 140, 58, 30, 590, 60, 620 },         // Score, and the left button
        { "game.png", 25, 12, 140, 58, 30, 590, 60, 620 },                 // 得分, and the left button
    };
    for (auto const& phase : phases) {
        SCOPED_TRACE(phase.file);
        auto image = Engine::Render::ReadPng((shots / phase.file).string());
        ASSERT_TRUE(image) << image.GetError().message;
        ASSERT_EQ(image.Value().width, 1280);
        ASSERT_EQ(image.Value().height, 720);
        EXPECT_GT(StrokePixels(image.Value(), phase.x0, phase.y0, phase.x1, phase.y1), 150);
        EXPECT_LT(StrokePixels(image.Value(), phase.q0, phase.r0, phase.q1, phase.r1), 5);
    }

    // What the player's trigger zone caught scored, and the best score went to its file through
    // the write queue; the next start reads it back.
    EXPECT_NE(cold.output.find("[log] [Game] 接住 coin +10, 得分 "), std::string::npos) << cold.output;
    std::string saved = TestSupport::ReadFile(dir / "demo/device/CoinRain.best");
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(cold.output.find("得分 " + saved + "\n"), std::string::npos) << saved << "\n" << cold.output;

    auto warm = Demo({});
    EXPECT_EQ(warm.exitCode, 0) << warm.output;
    EXPECT_NE(warm.output.find("[log] [Game] 已保存的最高分: " + saved), std::string::npos) << warm.output;
    EXPECT_TRUE(InOrder(warm.output, { "[log] 当前已登录", "[log] 成功进入热更场景", "[log] [Game] RunGame", "downloaded: nothing" }));
    EXPECT_EQ(warm.output.find("PrivacyPanel/Agree"), std::string::npos);
    EXPECT_EQ(warm.output.find("下载中..."), std::string::npos);
}

TEST_F(DemoCommand, AnUnreachableServerShowsTheErrorDialog)
{
    // Nothing is expected to listen on this loopback port, so the connection fails without leaving
    // the machine.
    auto run = Demo({ "--fresh", "--server", "http://127.0.0.1:9/DLC/" });
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(InOrder(run.output, { "[log] 当前未登录", "[demo] the content server cannot be reached: 无法获取服务器信息", "result: the content server could not be reached" }));
    EXPECT_EQ(run.output.find("成功进入热更场景"), std::string::npos);
}

TEST_F(DemoCommand, ADamagedFileIsFetchedAgainAndTheStartEndsCorrect)
{
    auto run = Demo({ "--fresh", "--damage-once", "Main/sprites.ab" });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, { "下载Bundle失败 重试", "URL：", "Main/sprites.ab", "下载完成", "[log] 成功进入热更场景", "downloaded: 17 file(s)" }));
    // The next start finds every file current.
    auto warm = Demo({});
    EXPECT_TRUE(InOrder(warm.output, { "downloaded: nothing" })) << warm.output;
}

TEST_F(DemoCommand, TheGameAcceptsOnlySignedContentAndNoLowerVersion)
{
    // Version 1 of the sample labelled version 2, signed with the build's key, served by velmor serve.
    auto pack = TestSupport::ReadFile(std::filesystem::path(VELMOR_SAMPLE_STAGE_DIR) / "Main.pack.json");
    auto at = pack.find("\"version\": 1");
    ASSERT_NE(at, std::string::npos);
    pack.replace(at, 12, "\"version\": 2");
    Pack(dir.Write("v2.pack.json", pack), "v2");
    Patch("v2", "patched", "tables.ab");
    auto [patchedServer, patchedUrl] = Serve("patched");
    auto refused = Demo({ "--fresh", "--server", patchedUrl });
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(InOrder(refused.output, { "the content is signed", "[demo] the update failed: ", "result: the update failed" })) << refused.output;
    EXPECT_EQ(refused.output.find("成功进入热更场景"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "demo/device/Main/tables.ab"));

    auto [v2Server, v2Url] = Serve("v2");
    auto current = Demo({ "--fresh", "--server", v2Url });
    EXPECT_EQ(current.exitCode, 0) << current.output;
    auto device = TestSupport::ReadFile(dir / "demo/device/Main/VersionLogs.txt");
    // The demo's own server has version 1: the device keeps version 2.
    auto lower = Demo({});
    EXPECT_EQ(lower.exitCode, 1) << lower.output;
    EXPECT_TRUE(InOrder(lower.output, { "[demo] the update failed: ", "result: the update failed" })) << lower.output;
    EXPECT_EQ(TestSupport::ReadFile(dir / "demo/device/Main/VersionLogs.txt"), device);
}

// What a round's log says, scored again by the rules of one version: version 1 gives a coin its
// 10 points; version 2 adds gems (50 points) and doubles a coin from the third coin in a row on, a
// missed coin or a bomb breaking the row.
struct ReplayedRound {
    int logged = -1; // the score the game announced at the end
    int scored = 0;  // the same catches scored by the rules
    int coins = 0, gems = 0, bombs = 0, doubled = 0;
    std::vector<std::string> disagreements;
};

ReplayedRound Replay(std::string const& output, int version)
{
    ReplayedRound round;
    auto from = output.find("[log] [Game] 开始一局");
    if (from == std::string::npos)
        return round;
    std::regex const caught(R"(^\[log\] \[Game\] 接住 (\w+) \+(\d+), 得分 (\d+)$)"), missed(R"(^\[log\] \[Game\] 漏掉 (\w+)$)"),
        hit(R"(^\[log\] \[Game\] 碰到 (\w+), 剩)"), over(R"(^\[log\] \[Game\] 游戏结束: 得分 (\d+))");
    std::istringstream lines(output.substr(from));
    int streak = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, caught)) {
            std::string kind = m[1];
            int gain = 0;
            if (kind == "coin") {
                ++round.coins;
                ++streak;
                gain = version >= 2 && streak >= 3 ? 20 : 10;
                round.doubled += gain == 20;
            } else if (kind == "gem" && version >= 2) {
                ++round.gems;
                gain = 50;
            } else {
                round.disagreements.push_back("version " + std::to_string(version) + " has no " + kind + ": " + line);
            }
            round.scored += gain;
            if (std::stoi(m[2]) != gain || std::stoi(m[3]) != round.scored)
                round.disagreements.push_back("the rules give +" + std::to_string(gain) + " for a total of " + std::to_string(round.scored) + ": " + line);
        } else if (std::regex_search(line, m, missed)) {
            if (m[1] == "coin")
                streak = 0;
        } else if (std::regex_search(line, m, hit)) {
            ++round.bombs;
            streak = 0;
        } else if (std::regex_search(line, m, over)) {
            round.logged = std::stoi(m[1]);
            break;
        }
    }
    return round;
}

// The scripted round under version 1 and, after a refused tampered version 2 and a published
// good one, under version 2 on the same install: each ends with the score its rules give.
// The number a hot-code log line carries after `prefix` (the last such line), or -1.
int LoggedNumber(std::string const& output, std::string const& prefix)
{
    auto at = output.rfind("[log] [Game] " + prefix);
    if (at == std::string::npos)
        return -1;
    std::smatch number;
    auto rest = output.substr(at + prefix.size() + 13);
    return std::regex_search(rest, number, std::regex("^([0-9]+)")) ? std::stoi(number[1]) : -1;
}

// Each move of a round (a button or a key: arrows, A and D) puts the player one lane further, the
// edges holding, until the round ends; the moves that went nowhere, by their press lines.
std::vector<std::string> MovesThatWentAmiss(std::string const& output, int& keyMoves)
{
    std::vector<std::string> amiss;
    std::istringstream lines(output);
    std::string line, pending;
    int lane = 3, direction = 0;
    std::smatch found;
    static std::regex const press("\\[demo\\] press (GameCanvas/Hud/(Left|Right)|key (left|right|a|d)) \\(round\\)");
    static std::regex const moved("\\[Game\\] 第 ([0-9]+) 道");
    while (std::getline(lines, line) && line.find("[Game] 游戏结束") == std::string::npos) {
        if (std::regex_search(line, found, press)) {
            if (!pending.empty())
                amiss.push_back(pending);
            pending = line;
            std::string what = found[2].matched ? found[2].str() : found[3].str();
            direction = what == "Right" || what == "right" || what == "d" ? 1 : -1;
        } else if (!pending.empty() && std::regex_search(line, found, moved)) {
            lane = std::clamp(lane + direction, 1, 5);
            if (std::stoi(found[1]) != lane)
                amiss.push_back(pending + " -> " + line);
            else if (pending.find("press key ") != std::string::npos)
                ++keyMoves;
            pending.clear();
        }
    }
    if (!pending.empty())
        amiss.push_back(pending);
    return amiss;
}

TEST_F(DemoCommand, AScriptedRoundScoresByTheRulesOfTheVersionThatRuns)
{
    auto const input = std::string(VELMOR_SAMPLE_APP_DIR) + "/round-input.json";
    auto first = Demo({ "--fresh", "--input", input }, "70");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(InOrder(first.output, { "packed version 1 of the sample", "[log] [Game] 规则 v1: 金币与炸弹",
        "[log] [Game] 开始一局", "[log] [Game] 剩余 50 秒", "[log] [Game] 暂停", "[log] [Game] 继续", "[log] [Game] 游戏结束: 得分",
        "content: version 1 (first download)", "rules: v1: 金币与炸弹" }));
    auto v1 = Replay(first.output, 1);
    EXPECT_EQ(v1.logged, v1.scored) << first.output;
    EXPECT_TRUE(v1.disagreements.empty()) << ::testing::PrintToString(v1.disagreements);
    EXPECT_GT(v1.coins, 0);
    EXPECT_EQ(v1.gems, 0);
    int keyMoves = 0;
    EXPECT_TRUE(MovesThatWentAmiss(first.output, keyMoves).empty()) << ::testing::PrintToString(MovesThatWentAmiss(first.output, keyMoves));
    EXPECT_GE(keyMoves, 8) << first.output;
    // A fresh install has no best score; the round's becomes it.
    EXPECT_EQ(LoggedNumber(first.output, "已保存的最高分: "), 0) << first.output;
    int const best = LoggedNumber(first.output, "游戏结束: 得分 ");
    EXPECT_GT(best, 0) << first.output;
    EXPECT_NE(first.output.find("最高 " + std::to_string(best) + " (规则 v1)"), std::string::npos) << first.output;

    // A version 2 whose tables were changed after signing: refused, the device stays on version 1.
    Pack(std::filesystem::path(VELMOR_SAMPLE_STAGE_DIR) / "Main.v2.pack.json", "v2");
    Patch("v2", "tampered", "tables.ab");
    auto deviceLog = TestSupport::ReadFile(dir / "demo/device/Main/VersionLogs.txt");
    {
        auto [server, url] = Serve("tampered");
        auto refused = Demo({ "--server", url });
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_TRUE(InOrder(refused.output, { "[demo] the update failed: ", "content: version 1\n", "result: the update failed" })) << refused.output;
        EXPECT_EQ(refused.output.find("[Game] 规则 v2"), std::string::npos);
    }
    EXPECT_EQ(TestSupport::ReadFile(dir / "demo/device/Main/VersionLogs.txt"), deviceLog);
    auto still = Demo({});
    EXPECT_EQ(still.exitCode, 0) << still.output;
    EXPECT_TRUE(InOrder(still.output, { "[log] [Game] 规则 v1", "downloaded: nothing", "content: version 1\n" })) << still.output;
    // The next start of the same install shows the first round's best score.
    EXPECT_EQ(LoggedNumber(still.output, "已保存的最高分: "), best) << still.output;

    auto second = Demo({ "--publish", "2", "--input", input }, "70");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(InOrder(second.output, { "published version 2 of the sample", "[log] [Game] 规则 v2: 新物体 宝石", "[log] [Game] 游戏结束: 得分",
        "downloaded: ", "content: version 2 (updated from version 1)", "rules: v2: 新物体 宝石" }));
    // Only what changed comes down: the rules' code, the scene and the tables, with the logs.
    auto summary = second.output.substr(second.output.find("\nsummary\n"));
    for (auto const* changed : { "Main/hotupdatescripts ", "Main/scene_game.ab", "Main/tables.ab" })
        EXPECT_NE(summary.find(changed), std::string::npos) << changed << " in " << summary;
    for (auto const* same : { "Main/font_cjk.ab", "Main/sprites.ab", "Main/audio.ab" })
        EXPECT_EQ(summary.find(same), std::string::npos) << same << " in " << summary;
    auto v2 = Replay(second.output, 2);
    EXPECT_EQ(v2.logged, v2.scored) << second.output;
    EXPECT_TRUE(v2.disagreements.empty()) << ::testing::PrintToString(v2.disagreements);
    EXPECT_GT(v2.gems, 0);
    EXPECT_GT(v2.doubled, 0);
    keyMoves = 0;
    EXPECT_TRUE(MovesThatWentAmiss(second.output, keyMoves).empty()) << ::testing::PrintToString(MovesThatWentAmiss(second.output, keyMoves));
    EXPECT_GE(keyMoves, 8) << second.output;
    EXPECT_NE(v2.logged, v1.logged);
    // The best score outlives the update; a round that beats it replaces it.
    EXPECT_EQ(LoggedNumber(second.output, "已保存的最高分: "), best) << second.output;
    int const secondScore = LoggedNumber(second.output, "游戏结束: 得分 ");
    EXPECT_NE(second.output.find("最高 " + std::to_string(std::max(best, secondScore)) + " (规则 v2)"), std::string::npos) << second.output;

    // Going back is refused at publishing: the server and the device keep version 2.
    auto back = Demo({ "--publish", "1" });
    EXPECT_EQ(back.exitCode, 2) << back.output;
    EXPECT_NE(back.output.find("is lower than the published version 2"), std::string::npos) << back.output;
    auto again = Demo({});
    EXPECT_TRUE(InOrder(again.output, { "packed version 2 of the sample", "downloaded: nothing", "content: version 2\n" })) << again.output;
    EXPECT_EQ(LoggedNumber(again.output, "已保存的最高分: "), std::max(best, secondScore)) << again.output;
}

TEST_F(DemoCommand, FreshEmptiesOnlyADataDirectoryVelmorMade)
{
    // A click script that does not exist stops the demo right after the data directory is ready.
    auto prepare = [&](std::filesystem::path const& data) {
        auto outputPath = (dir / "prepare.txt").string();
        ChildProcess child({ "demo", "--fresh", "--data", data.string(), "--input", (dir / "no-such-input.json").string() }, outputPath);
        child.ExitCode();
        return TestSupport::ReadFile(outputPath);
    };
    auto someones = dir.Write("someones/notes.txt", "keep me");
    auto plain = dir.Write("plain.txt", "keep me too");
    std::filesystem::create_symlink(dir / "someones", dir / "link");
    for (auto const& target : { dir / "someones", dir / "link", dir.Path() }) {
        auto output = prepare(target);
        EXPECT_NE(output.find("will not empty"), std::string::npos) << target << ": " << output;
    }
    EXPECT_EQ(TestSupport::ReadFile(someones), "keep me");
    EXPECT_EQ(TestSupport::ReadFile(plain), "keep me too");
    auto notFile = prepare(plain);
    EXPECT_NE(notFile.find("is not a directory"), std::string::npos) << notFile;

    // A new directory is marked, so a later --fresh empties it (and keeps it marked).
    auto data = dir / "made";
    prepare(data);
    dir.Write("made/server/Main/old.ab", "left over");
    auto emptied = prepare(data);
    EXPECT_EQ(emptied.find("will not empty"), std::string::npos) << emptied;
    EXPECT_FALSE(std::filesystem::exists(data / "server")) << emptied;
    EXPECT_TRUE(std::filesystem::is_regular_file(data / ".velmor-demo-data"));
}

TEST_F(DemoCommand, RunRefusesAppFilesThatLinksPlaceOutsideTheFolder)
{
    auto outside = dir.Write("outside.json", "{}");
    for (auto name : { "app.json", "FirstScene.scene", "Resources/MessageBox.json", "taptap.json" }) {
        auto app = dir / "app";
        std::filesystem::remove_all(app);
        std::filesystem::copy(VELMOR_SAMPLE_APP_DIR, app, std::filesystem::copy_options::recursive);
        std::filesystem::remove(app / name);
        std::filesystem::create_symlink(outside, app / name);
        auto outputPath = (dir / "run.txt").string();
        ChildProcess child({ "run", app.string(), "--data", (dir / "run").string(), "--server", "http://127.0.0.1:9/DLC/" }, outputPath);
        EXPECT_EQ(child.ExitCode(), 2) << name;
        auto output = TestSupport::ReadFile(outputPath);
        EXPECT_NE(output.find("a symbolic link leads outside the source folder"), std::string::npos) << name << ": " << output;
    }
}

TEST_F(DemoCommand, RunPlaysAnApplicationFolderUntilItQuits)
{
    // The player declines the privacy terms: the application quits.
    dir.Write("quit.json", R"({"steps": [{"phase": "consent", "click": "Canvas/PrivacyPanel/Quit", "after": 0.1}]})");
    auto outputPath = (dir / "run.txt").string();
    // Started directly, because Demo would put its own command and options first. No --timeout is
    // passed here, so ExitCode returns only once the process has ended.
    ChildProcess child({ "run", VELMOR_SAMPLE_APP_DIR, "--data", (dir / "run").string(), "--server", "http://127.0.0.1:9/DLC/", "--input", (dir / "quit.json").string() },
        outputPath);
    EXPECT_EQ(child.ExitCode(), 0);
    auto output = TestSupport::ReadFile(outputPath);
    EXPECT_TRUE(InOrder(output, { "press Canvas/PrivacyPanel/Quit", "Quit Game" })) << output;
}

}
}
