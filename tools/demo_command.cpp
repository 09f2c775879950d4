// velmor demo: the sample game from a cold start to the running game. Packs the sample content,
// serves it on 127.0.0.1, runs the first scene with scripted answers (consent, sign-in, start, the
// download dialog), shows the download's progress, opens the game scene, plays a few seconds of
// game time and prints what happened. velmor run: an application folder in real time.

#include "tools/commands.h"
#include "tools/pack_verifier.h"
#include "tools/frame_watchdog.h"
#include "tools/console_rich_text.h"
#include "tools/printable_log_handler.h"

#include "tools/app_host.h"
#include "tools/click_script.h"
#include "tools/demo_data_dir.h"
#include "tools/demo_server.h"

#include "content/pack/pack_run.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_handler.h"
#include "platform/engine/log/logger.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/tasks/main_thread.h"
#include "platform/web/web_request.h"
#include "boot/init_velmor.h"
#include "startup/message_box.h"
#include "startup/update_screen.h"
#include "startup/widgets.h"
#include "content/format/package_file_names.h"
#include "content/format/version_log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/regular_file.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Tools {

namespace {

using Clock = std::chrono::steady_clock;

// Filled by AddDemoCommand's options and read by RunDemo. A field keeps the default given here
// when its option is absent, so the defaults are part of the command's behaviour.
struct DemoOptions {
    std::string data;
    bool fresh = false;
    // Must stay within 0 to 65535: the command line checks that range, and RunDemo narrows the
    // value to uint16_t without looking again.
    int port = 7888;
    // When set, nothing is packed or served locally, and publish is refused; damage and throttle
    // then have no server to act on.
    std::string server;
    std::string input;
    std::string screenshots;
    // Counted on the engine's clock, while timeout and frameLimit below count real seconds.
    float play = 14;
    float timeout = 120;
    float frameLimit = 5;
    std::vector<std::string> damage;
    bool figures = false;
    bool frameFigure = false;
    bool headless = false;
    bool verbose = false;
    // KiB a second: the default becomes 4096 * 1024 = 4,194,304 bytes a second when RunDemo hands
    // it to the server.
    int throttle = 4096;
    // Counts from 1, with 0 for "publish nothing"; version 2 therefore picks index 1 of
    // kSamplePackFiles.
    int publish = 0;
};

// The versions of the sample's rules, each a pack file of the staged sample.
constexpr char const* kSamplePackFiles[] = { "Main.pack.json", "Main.v2.pack.json" };
// Follows the array, so a pack file added there also widens the range of --publish and of
// PublishedVersion. The order in the array is the version order.
constexpr int kSampleVersions = int(std::size(kSamplePackFiles));
// The version the demo's server holds, kept in the data directory between runs.
constexpr char const* kPublishedFile = "published-version.txt";
// The line the sample's rules log when they start, naming their version and what it brought.
constexpr char const* kRulesLine = "[Game] 规则 v";

// A file that is absent and one that cannot be read within maxBytes give the same empty result, so
// callers treat both as "nothing there".
std::optional<std::string> ReadText(std::filesystem::path const& path, uint64_t maxBytes)
{
    auto bytes = Velmor::ReadRegularFile(path.string(), maxBytes);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes.Value().begin(), bytes.Value().end());
}

// The version recorded by the last --publish. Without a readable record it is 1, which is also the
// version a new data directory starts with.
int PublishedVersion(std::filesystem::path const& dataDir)
{
    auto text = ReadText(dataDir / kPublishedFile, 16);
    int version = text ? std::atoi(text->c_str()) : 1;
    // atoi gives 0 for text that is no number, and a record may name a version the array lacks, so
    // both fall back to 1: "2\n" gives 2, "7" gives 1. RunDemo indexes kSamplePackFiles with this
    // value less one and relies on the range.
    return version >= 1 && version <= kSampleVersions ? version : 1;
}

// The version of the package on the device, or nothing before its first download.
std::optional<int32_t> DeviceVersion(std::filesystem::path const& dataDir)
{
    // Reads at most 1 MiB; a log that cannot be read counts as no package on the device.
    auto text = ReadText(dataDir / "device/Main" / Tolva::kVersionLogFileName, 1 << 20);
    if (!text)
        return std::nullopt;
    // Only the first line holds the version. Without a line break, find gives npos and substr
    // takes the whole text. The view points into `text`, which must outlive it.
    auto header = std::string_view(*text).substr(0, text->find('\n'));
    auto version = Tolva::ReadHeaderVersion(header, true);
    return version ? std::optional<int32_t>(version.Value()) : std::nullopt;
}

// The first variable that is set and not empty wins: VELMOR_DEMO_DIR is the directory itself,
// while XDG_DATA_HOME and HOME get a subdirectory appended. With none of them the system's
// temporary directory serves.
std::filesystem::path DefaultDataDir()
{
    if (auto const* dir = std::getenv("VELMOR_DEMO_DIR"); dir && *dir)
        return dir;
    if (auto const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "velmor-demo";
    if (auto const* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/velmor-demo";
    return std::filesystem::temp_directory_path() / "velmor-demo";
}

// Picks the unit by binary thresholds: 1023 gives "1023 B", 1536 gives "1.5 KiB" and 1048576 gives
// "1.00 MiB".
std::string Bytes(double bytes)
{
    char text[32];
    if (bytes >= 1048576)
        std::snprintf(text, sizeof text, "%.2f MiB", bytes / 1048576);
    else if (bytes >= 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
    else
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    return text;
}

// The log on stdout, one line per message in the order written, and the moments of the lines the
// demo waits for.
class DemoLog final : public Engine::ILogHandler {
public:
    // `watched`: the parts of lines whose first time When answers; no other line is kept.
    DemoLog(Clock::time_point start, std::vector<std::string> watched)
        : _start(start)
    {
        // A part starts without a time, which is how Watch knows that it has not been seen yet.
        for (auto& part : watched)
            _watched.push_back({ std::move(part), std::nullopt, {} });
    }
    // Formats the message once, prints it with its level and then matches the bare text, so a
    // watched part cannot match the "[log]" prefix. A type other than Log and Warning is shown as
    // an error.
    void LogFormat(Engine::LogType type, Engine::Object*, std::string_view format, std::span<std::string const> args) override
    {
        auto text = Engine::FormatLogMessage(format, args);
        char const* level = type == Engine::LogType::Log ? "log" : type == Engine::LogType::Warning ? "warning" : "error";
        Line("[" + std::string(level) + "] " + text);
        Watch(text);
    }
    void LogException(Engine::ExceptionInfo const& exception, Engine::Object*) override
    {
        // Exceptions are watched as well, so a watched part can also be found in an exception's
        // text.
        auto text = exception.ToString();
        Line("[exception] " + text);
        Watch(text);
    }
    // When a line containing the watched `part` was first written, in seconds since the start.
    std::optional<double> When(std::string_view part) const
    {
        // Compares whole parts instead of searching: the caller must ask with exactly a string
        // given to the constructor. One that was not given looks the same as one that has not
        // appeared yet.
        for (auto const& watched : _watched) {
            if (watched.part == part)
                return watched.at;
        }
        return std::nullopt;
    }
    // The first line containing the watched `part` ("" before there is one).
    std::string FirstLine(std::string_view part) const
    {
        for (auto const& watched : _watched) {
            if (watched.part == part)
                return watched.line;
        }
        return {};
    }
    // Uses the steady clock, so a change of the system time does not disturb the marks and spans
    // built from it.
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - _start).count(); }
    // Ends a progress bar drawn in place before a line is printed.
    static void Line(std::string const& text)
    {
        // The bar leaves the cursor in the middle of its line; without this break the text would
        // be appended to the bar.
        if (s_barDrawn) {
            std::printf("\n");
            s_barDrawn = false;
        }
        std::printf("%s\n", text.c_str());
        // Shows each line at once, also when stdout is a pipe and would otherwise be buffered in
        // blocks.
        std::fflush(stdout);
    }
    // Static because ProgressPrinter sets it without having a log object; Line clears it.
    static inline bool s_barDrawn = false;

private:
    Clock::time_point _start;
    void Watch(std::string_view text)
    {
        // Goes through all the parts, since one message may contain several of them.
        for (auto& watched : _watched) {
            // The first match is kept and later ones are ignored. After a hot reload the game
            // scene's line may come again, but When still answers with the first time.
            if (!watched.at && text.find(watched.part) != std::string_view::npos) {
                watched.at = Seconds();
                // Only the line itself: hot code's messages may carry their stack after it.
                watched.line = std::string(text.substr(0, text.find('\n')));
            }
        }
    }

    // `at` doubles as the "seen" flag; `line` stays empty until it is set.
    struct Watched {
        std::string part;
        std::optional<double> at;
        std::string line;
    };
    std::vector<Watched> _watched;
};

// The update screen's progress as a terminal bar (in place on a terminal, a line per tenth
// otherwise).
class ProgressPrinter {
public:
    // `value` is a fraction from 0 to 1. The two output forms differ in how often they write: the
    // terminal bar is redrawn on each call, the line form only when a new tenth is reached.
    void Show(float value, std::string const& text)
    {
        // Rounds before limiting: 0.456 gives 46, 1.2 gives 100. The limit also keeps the lengths
        // of the bar's two strings below from going negative.
        int percent = std::clamp(int(std::lround(value * 100)), 0, 100);
        if (isatty(STDOUT_FILENO) == 1) {
            constexpr int kWidth = 30;
            // Integer division rounds down: 46 percent fills 46 * 30 / 100 = 13 of the 30 cells,
            // and the bar is full only at 100.
            int filled = percent * kWidth / 100;
            // The carriage return draws over the previous bar, and the spaces at the end cover
            // what a slightly longer text left behind.
            std::printf("\r[%s%s] %3d%%  %s   ", std::string(size_t(filled), '#').c_str(), std::string(size_t(kWidth - filled), '.').c_str(), percent, text.c_str());
            std::fflush(stdout);
            DemoLog::s_barDrawn = true;
            return;
        }
        // At 37 percent tenth 3 is printed, and 39 prints nothing more. Progress that falls back
        // prints nothing until it passes the highest tenth so far.
        if (percent / 10 > _lastTenth) {
            _lastTenth = percent / 10;
            DemoLog::Line("[progress] " + std::string(size_t(_lastTenth), '#') + std::string(size_t(10 - _lastTenth), '.') + " " + text);
        }
    }

private:
    // Below zero, so that the first call prints a line even at 0 percent.
    int _lastTenth = -1;
};

// Turns a phase into a file name, "download dialog" into "download-dialog.png". No result means
// that screenshots are off; `phase` is taken by value because it is edited in place.
std::optional<std::filesystem::path> ShotPath(DemoOptions const& options, std::string phase)
{
    if (options.screenshots.empty())
        return std::nullopt;
    for (auto& c : phase)
        c = c == ' ' ? '-' : c;
    return std::filesystem::path(options.screenshots) / (phase + ".png");
}

// Prepares the data and the server, starts the host, steps frames until one of the loop's ends is
// reached, then prints the summary and takes everything down. Returns 0 when the game scene ran, 1
// for a failed update or an application that quit, 2 for a failed preparation or a timeout and 3
// when the hot code was refused.
int RunDemo(DemoOptions const& options)
{
    auto dataDir = options.data.empty() ? DefaultDataDir() : std::filesystem::path(options.data);
    // Comes before the published and device versions are read, so that with --fresh they describe
    // the emptied directory.
    if (auto prepared = PrepareDemoDataDirectory(dataDir, options.fresh); !prepared) {
        std::fprintf(stderr, "velmor demo: %s\n", prepared.GetError().message.c_str());
        return 2;
    }
    auto app = AppConfig::Read(VELMOR_SAMPLE_APP_DIR);
    if (!app) {
        std::fprintf(stderr, "velmor demo: %s\n", app.GetError().message.c_str());
        return 2;
    }
    std::filesystem::path stage = VELMOR_SAMPLE_STAGE_DIR;
    // These two files stand for the whole staged sample; checking them here gives a message that
    // says what to build or install.
    if (!std::filesystem::exists(stage / "Dll/HotUpdateScripts.dll") || !std::filesystem::exists(stage / "Font/wqy-microhei.ttc")) {
        std::fprintf(stderr, "velmor demo: the sample is not staged in %s (build the target velmor_sample; the font comes from the Debian package fonts-wqy-microhei)\n", stage.c_str());
        return 2;
    }
    // Called on the spot, so that a bad --input file and a bad script of the application arrive as
    // one Result with one error path. --input takes precedence.
    auto script = [&]() -> Velmor::Result<ClickScript> {
        if (!options.input.empty())
            return ClickScript::Read(options.input);
        auto text = app.Value().ReadText(app.Value().input, "input");
        if (!text)
            return Velmor::Error { text.GetError().message };
        return ClickScript::Parse(text.Value());
    }();
    if (!script) {
        std::fprintf(stderr, "velmor demo: %s\n", script.GetError().message.c_str());
        return 2;
    }
    // The benchmark figures time the start-up, so the script's pauses before each press are
    // dropped.
    if (options.figures)
        script.Value().SetWaits(0);

    // The content server: the sample packed into the data directory and served from there, unless
    // another server is named.
    std::unique_ptr<DemoServer> server;
    std::string serverUrl = options.server;
    int published = PublishedVersion(dataDir);
    // Publishing happens only on the path that starts the demo's own server; with --server the
    // option would otherwise be silently ignored.
    if (options.publish != 0 && !options.server.empty()) {
        std::fprintf(stderr, "velmor demo: --publish publishes to the demo's own server, not to --server\n");
        return 2;
    }
    // Has to be read before the game runs, because the download replaces it. The summary compares
    // it with the version afterwards, and the figures use it to tell an update from a cold start.
    auto deviceBefore = DeviceVersion(dataDir);
    if (serverUrl.empty()) {
        if (options.publish != 0) {
            // As velmor publish does it: the new files first, the version log last.
            if (PublishContent(stage.string(), (dataDir / "server").string(), (stage / kSamplePackFiles[options.publish - 1]).string()) != 0)
                return 2;
            published = options.publish;
            // Recorded only after PublishContent has succeeded, so a failed publish leaves the old
            // number. Later runs without --publish read it and pack the same version again.
            std::string text = std::to_string(published) + "\n";
            if (auto written = Velmor::WriteFileAtomically(dataDir / kPublishedFile, { reinterpret_cast<uint8_t const*>(text.data()), text.size() }); !written) {
                std::fprintf(stderr, "velmor demo: %s\n", written.GetError().message.c_str());
                return 2;
            }
        } else {
            // Packs the recorded version, not simply the first: after an earlier --publish 2 this
            // is index 1, Main.v2.pack.json.
            Tolva::Pack::PackRequest request { stage, stage / kSamplePackFiles[published - 1], dataDir / "server", {}, std::nullopt };
            // Comes before RunPack, so an assembly that fails the check ends the demo before
            // anything is packed.
            if (auto verified = VerifyPackedAssembly(request); !verified) {
                std::fprintf(stderr, "velmor demo: packing the sample failed: %s\n", verified.GetError().message.c_str());
                return 2;
            }
            auto packed = Tolva::Pack::RunPack(request);
            if (!packed) {
                std::fprintf(stderr, "velmor demo: packing the sample failed: %s\n", packed.GetError().message.c_str());
                return 2;
            }
        }
        auto started = DemoServer::Start(dataDir / "server", uint16_t(options.port));
        if (!started) {
            std::fprintf(stderr, "velmor demo: %s\n", started.GetError().message.c_str());
            return 2;
        }
        server = std::move(started.Value());
        // Damage and throttle are set before the host starts, so they already hold for the game's
        // first request.
        for (auto const& file : options.damage)
            server->DamageOnce(file);
        server->SetThrottle(uint64_t(options.throttle) * 1024);
        // Asked of the running server instead of built from options.port, since another free port
        // is used when that one is taken.
        serverUrl = server->BaseUrl();
        std::printf("velmor demo: %s version %d of the sample into %s, serving it at %s\n", options.publish ? "published" : "packed", published,
            (dataDir / "server").c_str(), serverUrl.c_str());
    } else {
        std::printf("velmor demo: content server %s\n", serverUrl.c_str());
    }
    std::printf("velmor demo: data directory %s%s\n", dataDir.c_str(), options.fresh ? " (emptied)" : "");
    std::fflush(stdout);

    // Taken after packing and before the host starts: the times in the summary include the host's
    // start but not the packing.
    auto start = Clock::now();
    // Both parts must be listed here: the loop asks When for the entered line and the summary asks
    // FirstLine for the rules line, and the log answers only for listed parts.
    auto log = std::make_shared<DemoLog>(start, std::vector<std::string> { std::string(UpdateScreen::kEnteredLine), kRulesLine });
    auto secrets = AppSecrets::ReadFrom(stage / "keys");
    if (!secrets.publicKey.empty())
        std::printf("velmor demo: the content is signed; the game accepts only what %s verifies\n", (stage / "keys/release.pub").c_str());
    // Either variable is enough to try a window. The attempt may still end offscreen, which is why
    // windowed() is asked after the start.
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    auto host = AppHost::Start(app.Value(), secrets, serverUrl, dataDir, display && !options.headless ? AppHost::Display::WindowWhenPossible : AppHost::Display::Offscreen);
    if (!host) {
        std::fprintf(stderr, "velmor demo: %s\n", host.GetError().message.c_str());
        return 2;
    }
    std::printf("velmor demo: %s\n", host.Value()->windowed() ? "in a window" : "offscreen");
    std::fflush(stdout);
    // Kept so that the logger can be given it back once the loop has ended.
    auto previousHandler = Engine::Debug::logger().logHandler;
    // Hot code's text reaches the terminal with its control characters escaped.
    Engine::Debug::logger().logHandler = std::make_shared<PrintableLogHandler>(log, ConsoleTakesColours(), options.verbose,
        std::make_shared<LogFile>(dataDir / LogFile::kName));

    // Moments in seconds since the start, by name. The loop fills them and the summary subtracts
    // them, so the names must agree in both places and with the phases of the click script.
    std::map<std::string, double> marks;
    // Keeps the first time only: the start-up screens shown again after a hot reload do not move
    // the marks of the first start.
    auto mark = [&](std::string const& name) {
        if (!marks.contains(name))
            marks[name] = log->Seconds();
    };
    auto shoot = [&](std::string const& phase) {
        auto path = ShotPath(options, phase);
        if (!path)
            return;
        // The error is dropped here because the screenshot's own result decides what is reported.
        // A failed picture is logged and the demo goes on.
        std::error_code ignored;
        std::filesystem::create_directories(path->parent_path(), ignored);
        if (auto saved = host.Value()->Screenshot(*path); !saved)
            DemoLog::Line("[demo] screenshot " + path->string() + " failed: " + saved.GetError().message);
        else
            DemoLog::Line("[demo] screenshot " + path->string());
    };

    ProgressPrinter progress;
    std::vector<double> frameSeconds;
    // The label is polled every frame; remembering the last text limits the work below to frames
    // where it changed.
    std::string lastText;
    bool errorDialog = false;
    bool unreachable = false;
    std::string errorText;
    // The engine time at which play ends. Empty until the game scene has opened, so it also serves
    // as the "scene has opened" flag.
    std::optional<double> playUntil;
    // Each step is given 1/60 second, however long the frame really took, so the game's pace does
    // not depend on the machine's speed.
    constexpr float kFrame = 1.f / 60;
    int exitCode = 0;
    bool hotRefused = false;
    bool reloading = false;
    // Covers a frame that does not return, which the loop's own timeout check cannot notice. Its
    // second limit is what remains of the timeout: with 120 seconds allowed and 3 already used,
    // 117,000 ms.
    FrameWatchdog watchdog(std::chrono::milliseconds(int64_t(options.frameLimit * 1000)),
        std::chrono::milliseconds(int64_t((options.timeout - log->Seconds()) * 1000)), "[demo] timed out inside a frame", 2);
    while (true) {
        Tasks::MainThread::WaitForWork(std::chrono::milliseconds(1));
        watchdog.FrameStarted();
        // Taken after the wait for work, so idle time is not counted in the frame figure.
        auto frameStart = Clock::now();
        host.Value()->Step(kFrame);
        // Drawn explicitly only for the figure, so that the measured time includes drawing.
        if (options.frameFigure)
            host.Value()->Draw();
        // Frames in play: from two seconds after the game scene opened, when a round runs.
        if (options.frameFigure && playUntil && Engine::Time::time() >= *playUntil - options.play + 2)
            frameSeconds.push_back(std::chrono::duration<double>(Clock::now() - frameStart).count());

        script.Value().Tick(
            *host.Value(), kFrame,
            [&](ClickScript::Step const& step) { mark(step.phase + " shown"); },
            [&](ClickScript::Step const& step) {
                // Once the step's wait is over, before the press: a panel's labels show the
                // player's language a moment after it opens.
                shoot(step.phase);
                // Marked after the screenshot, so the time to write the picture is not charged to
                // a span that starts at this press.
                mark(step.phase + " pressed");
                DemoLog::Line("[demo] press " + (step.key.empty() ? step.click : "key " + step.key) + " (" + step.phase + ")");
            });

        // Present only while the update screen exists. Its phases are recognised by the label's
        // Chinese wording, so a changed text there must be changed here too, or its mark is
        // missing and the spans that need it are not printed.
        if (auto* screen = Engine::Object::FindObjectOfType<UpdateScreen>()) {
            auto text = Velmor::Widgets::GetText(screen->progressText.Get());
            float value = Velmor::Widgets::GetValue(screen->progressBar.Get());
            if (text != lastText) {
                lastText = text;
                if (text.starts_with("需要更新"))
                    mark("check done");
                if (text.starts_with("下载中")) {
                    progress.Show(value, text);
                    // Waits for a moment when data is flowing: neither a finished bar nor a rate
                    // of 0.00B/s. The mark makes it happen once, so there is a single progress
                    // picture.
                    if (value < 1 && text.find("...0.00B/s") == std::string::npos && !marks.contains("progress")) {
                        mark("progress");
                        shoot("progress");
                    }
                }
                if (text == "下载完成") {
                    // A download may finish before any label qualified above; the finished bar
                    // then stands in for the progress picture. Without a pressed download dialog
                    // nothing was fetched, and no picture is taken.
                    if (marks.contains("download dialog pressed") && !marks.contains("progress")) {
                        mark("progress");
                        shoot("progress");
                    }
                    // Has an effect only when the content was current and no update was announced:
                    // the check then ends here, at the same moment as "downloaded". After a real
                    // download the earlier mark stays.
                    mark("check done");
                    mark("downloaded");
                    progress.Show(1, text);
                }
                if (text == "加载场景")
                    mark("initialised");
            }
        }
        for (auto const& dialog : MessageBox::Dialogs()) {
            // Only the first error dialog is recorded; the flag keeps one that stays open from
            // being reported in every frame.
            if (dialog->visible() && Velmor::Widgets::GetText(dialog->title()) == "错误" && !errorDialog) {
                errorDialog = true;
                mark("error dialog");
                shoot("error");
                errorText = Velmor::Widgets::GetText(dialog->content());
                // Decides between the two wordings of the failure, here and in the result line at
                // the end.
                unreachable = errorText == "无法获取服务器信息";
                DemoLog::Line(std::string(unreachable ? "[demo] the content server cannot be reached: " : "[demo] the update failed: ") + errorText);
            }
        }
        // A hot reload from the game opens the first scene again: the player starts over, and the
        // play time counts again from the game scene's next boot.
        if (playUntil && !hotRefused && !reloading && !InitVelmor::Success()) {
            reloading = true;
            script.Value().Restart();
            DemoLog::Line("[demo] hot reload: the first scene opens again");
        }
        // The reload is over when Success holds again. The play time starts afresh, so a reload 10
        // seconds into 14 is followed by another full 14.
        if (reloading && InitVelmor::Success()) {
            reloading = false;
            playUntil = Engine::Time::time() + options.play;
            DemoLog::Line("[demo] the game scene runs its hot code again");
        }
        // Runs once, as it sets playUntil. The mark takes the log's time instead of the current
        // one: with the line at 8.2 s and the frame ending at 8.9 s, the scene opened at 8.2 and
        // the boot took 0.7.
        if (auto at = log->When(UpdateScreen::kEnteredLine); at && !playUntil && !reloading) {
            // The boot runs inside the frame that opened the scene, right after that line.
            marks["scene open"] = *at;
            if (InitVelmor::Success()) {
                mark("booted");
            } else {
                DemoLog::Line("[demo] the hot code did not start (see the log above); the game scene runs without its scripts");
                // Does not end the loop: the scene still plays its time and is photographed, and
                // the exit code is settled after the summary.
                hotRefused = true;
            }
            playUntil = Engine::Time::time() + options.play;
        }
        // The regular end, with exit code 0. Waits while a reload is under way, because playUntil
        // then still holds the time from before it.
        if (playUntil && !reloading && Engine::Time::time() >= *playUntil) {
            shoot("game");
            break;
        }
        // An error ends the demo only once the download dialog has been pressed. Before that the
        // loop goes on, and the script keeps running until the dialog, another end or the timeout.
        if (errorDialog && marks.contains("download dialog pressed")) {
            exitCode = 1;
            break;
        }
        if (Engine::Application::quitRequested()) {
            DemoLog::Line("[demo] the application quit");
            exitCode = 1;
            break;
        }
        // Checked last, so a frame that both finishes the play time and passes the limit counts as
        // finished.
        if (log->Seconds() > options.timeout) {
            DemoLog::Line("[demo] timed out");
            exitCode = 2;
            break;
        }
    }
    // The summary below and the host's teardown run with the earlier handler in place.
    Engine::Debug::logger().logHandler = previousHandler;

    // Summary.
    std::printf("\nsummary\n");
    if (server) {
        uint64_t bytes = 0;
        size_t files = 0;
        std::vector<std::string> names;
        for (auto const& sent : server->SentFiles()) {
            // The version log is also fetched just to check for an update, so it counts as
            // downloaded only if the run reached the end of the download.
            if (sent.path.ends_with(Tolva::kVersionLogFileName) && !marks.contains("downloaded"))
                continue;
            bytes += sent.bytes;
            ++files;
            names.push_back(sent.path + " (" + Bytes(double(sent.bytes)) + ")");
        }
        // Judged by the press, since the "downloaded" mark is also set when the content was
        // already current.
        bool downloaded = marks.contains("download dialog pressed");
        if (!downloaded)
            std::printf("  downloaded: nothing (the content was current)\n");
        else {
            std::printf("  downloaded: %zu file(s), %s\n", files, Bytes(double(bytes)).c_str());
            for (auto const& name : names)
                std::printf("    %s\n", name.c_str());
        }
    }
    if (auto deviceAfter = DeviceVersion(dataDir)) {
        // Version 1 before and 2 now gives "(updated from version 1)", no version before gives
        // "(first download)", and an unchanged version adds nothing.
        std::string was = deviceBefore && *deviceBefore != *deviceAfter ? " (updated from version " + std::to_string(*deviceBefore) + ")"
            : !deviceBefore ? " (first download)" : "";
        std::printf("  content: version %d%s\n", *deviceAfter, was.c_str());
    }
    // Cuts everything before the "v", so "[Game] 规则 v2 ..." prints as "v2 ...". find and strlen
    // both count bytes, which keeps the cut right despite the multi-byte characters.
    if (auto rules = log->FirstLine(kRulesLine); !rules.empty())
        std::printf("  rules: %s\n", rules.substr(rules.find(kRulesLine) + std::strlen("[Game] 规则 ")).c_str());
    // Prints nothing when either mark is missing, so a run that stopped early or had nothing to
    // download lists only the phases it went through.
    auto span = [&](char const* name, std::string const& from, std::string const& to) {
        if (marks.contains(from) && marks.contains(to))
            std::printf("  %-12s %7.3f s\n", name, marks[to] - marks[from]);
    };
    span("consent", "consent shown", "consent pressed");
    span("sign-in", "sign-in shown", "sign-in pressed");
    span("check", "start pressed", "check done");
    span("download", "download dialog pressed", "downloaded");
    span("initialise", "downloaded", "initialised");
    span("scene", "initialised", "scene open");
    span("boot", "scene open", "booted");
    if (marks.contains("booted"))
        std::printf("  %-12s %7.3f s\n", "to RunGame", marks["booted"]);
    // A refused hot assembly is a failed start, though the scene runs.
    if (exitCode == 0 && hotRefused)
        exitCode = 3;
    // The order of the cases matters: a refusal is named before an error dialog, and "stopped
    // early" covers a timeout or a quit without either.
    std::printf("  result: %s\n", std::string(exitCode == 0 ? "the game scene is running" : hotRefused ? "the hot code did not start" : !errorDialog ? "stopped early" : unreachable ? "the content server could not be reached" : "the update failed: " + errorText).c_str());
    if (options.figures && exitCode == 0 && marks.contains("start pressed") && marks.contains("booted")) {
        bool cold = marks.contains("download dialog pressed");
        // Counts from the start press, which leaves the consent and sign-in screens out of the
        // figure.
        double total = marks["booted"] - marks["start pressed"];
        // A phase's part of the total in percent: 1.2 s of 4.8 s gives 25. A missing mark gives 0,
        // as for the download of a warm start, and the test of total prevents a division by zero.
        auto share = [&](std::string const& from, std::string const& to) {
            return marks.contains(from) && marks.contains(to) && total > 0 ? 100 * (marks[to] - marks[from]) / total : 0.0;
        };
        // A download onto a device that already had a version is an update, a download without one
        // a cold start, and no download a warm start. On a warm start the initialise share is
        // counted from the end of the check.
        std::printf("%s: ours %.3f s, peer n/a, ratio n/a (report; check %.0f%%, download %.0f%%, initialise %.0f%%, scene %.0f%%, boot %.0f%%)\n",
            deviceBefore && cold ? "update-rules" : cold ? "cold-start" : "warm-start", total, share("start pressed", "check done"),
            share("download dialog pressed", "downloaded"), share(cold ? "downloaded" : "check done", "initialised"), share("initialised", "scene open"),
            share("scene open", "booted"));
    }
    if (options.frameFigure && !frameSeconds.empty()) {
        std::sort(frameSeconds.begin(), frameSeconds.end());
        // The middle of the sorted times, in milliseconds: of 720 frames index 360, and index 684
        // for the 95th percentile. For an even count this is the upper of the two middle values.
        // The list is not empty, so both indexes are in range.
        double median = frameSeconds[frameSeconds.size() / 2] * 1e3;
        double slow = frameSeconds[frameSeconds.size() * 95 / 100] * 1e3;
        // The peer is the frame budget at 120 Hz.
        std::printf("frame-game: ours %.2f ms, peer 8.00 ms, ratio %.2f (goal <= 1; median of %zu frames in play, 95th percentile %.2f ms: physics, UI, interpreted components, offscreen drawing)\n",
            median, median / 8.0, frameSeconds.size(), slow);
    }
    std::fflush(stdout);
    // The game is taken down while the server still answers; only then are the idle connections
    // closed and the server stopped.
    host.Value().reset();
    // The server's workers wait out a kept-alive connection; closing ours lets it stop at once.
    Web::WebRequest::CloseIdleConnections();
    if (server)
        server->Stop();
    return exitCode;
}

}

// Registers the options and a callback; the demo itself runs when the command line is parsed and
// names this command. `context` is held by reference and must live until then.
void AddDemoCommand(CLI::App& app, CommandContext& context)
{
    // Shared because parsing happens after this function has returned: CLI11 writes through
    // references to these fields, and the callback's copy of the pointer keeps them alive.
    auto options = std::make_shared<DemoOptions>();
    auto* command = app.add_subcommand("demo", "Run the sample game from a cold start: pack and serve its content, answer the start-up screens, download, play");
    command->add_option("--data", options->data, "Data directory of the demo, kept between runs (default $VELMOR_DEMO_DIR, else ~/.local/share/velmor-demo)");
    command->add_flag("--fresh", options->fresh, "Empty the data directory first: a cold start that downloads everything");
    command->add_option("--port", options->port, "Port of the content server on 127.0.0.1 (another free one when taken)")->check(CLI::Range(0, 65535));
    command->add_option("--server", options->server, "Use this content server instead of packing and serving the sample");
    command->add_option("--input", options->input, "Click script answering the start-up screens (default: the sample's demo-input.json)");
    command->add_option("--screenshots", options->screenshots, "Write one PNG per phase into this directory");
    command->add_option("--play", options->play, "Seconds of game time to play once the game scene is open")->check(CLI::Range(0.f, 600.f));
    command->add_option("--timeout", options->timeout, "Give up after this many real seconds, also inside a stuck frame")->check(CLI::Range(1.f, 3600.f));
    command->add_option("--frame-limit", options->frameLimit, "Report a frame that runs longer than this many real seconds (default 5)")->check(CLI::Range(0.1f, 3600.f));
    command->add_option("--throttle", options->throttle, "Serve at most this many KiB a second per connection, so the download can be watched (0: unthrottled)")
        ->check(CLI::Range(0, 1 << 20));
    // The range starts at 1, so 0 cannot be typed and keeps meaning that the option was not given.
    command->add_option("--publish", options->publish, "Put this version of the sample's rules on the demo's server (kept for later runs), then start: the device updates to it")
        ->check(CLI::Range(1, kSampleVersions));
    command->add_option("--damage-once", options->damage, "Serve this file (e.g. Main/sprites.ab) damaged the first time it is asked for");
    command->add_flag("--headless", options->headless, "Draw offscreen even when a display is there");
    command->add_flag("--verbose", options->verbose, "Print every log line whole, with the stack of its log call (always kept in the data directory's velmor.log)");
    command->add_flag("--figures", options->figures, "Press at once and print the start-up time as a benchmark figure (update-rules when the device came from an earlier version)");
    command->add_flag("--frame-figure", options->frameFigure, "Print the median time of a frame in play as the frame-game benchmark figure");
    command->callback([options, &context] { context.exitCode = RunDemo(*options); });
}

}
