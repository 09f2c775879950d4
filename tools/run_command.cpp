// velmor run APP_DIR: runs an application folder (first scene, dialog template, TapTap stand-in
// settings, content server) until it quits, in real time, or for a number of frames or seconds of
// play as a check.

#include "tools/commands.h"
#include "tools/frame_watchdog.h"
#include "tools/console_rich_text.h"
#include "tools/printable_log_handler.h"
#include "tools/stop_signals.h"

#include "platform/engine/log/debug.h"

#include "tools/app_host.h"
#include "tools/click_script.h"

#include "boot/init_velmor.h"
#include "platform/engine/application.h"
#include "platform/engine/runtime.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/tasks/main_thread.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace Tools {

namespace {

struct RunOptions {
    std::string app;
    std::string data;
    std::string server;
    std::string input;
    std::string secrets;
    std::string screenshots;
    std::optional<int> frames;
    std::optional<float> play;
    std::optional<float> timeout;
    float frameLimit = 5;
    bool headless = false;
    bool verbose = false;
};

std::filesystem::path SecretsDir(RunOptions const& options, AppConfig const& app)
{
    if (!options.secrets.empty())
        return options.secrets;
    if (!app.secrets.empty())
        return app.secrets;
    return VELMOR_SAMPLE_STAGE_DIR "/keys";
}

int RunApp(RunOptions const& options)
{
    auto app = AppConfig::Read(options.app);
    if (!app) {
        std::fprintf(stderr, "velmor run: %s\n", app.GetError().message.c_str());
        return 2;
    }
    // The click script: the command line's, else the one app.json names.
    std::optional<ClickScript> script;
    if (!options.input.empty() || !app->input.empty()) {
        auto read = !options.input.empty() ? ClickScript::Read(options.input) : [&]() -> Velmor::Result<ClickScript> {
            auto text = app->ReadText(app->input, "input");
            if (!text)
                return Velmor::Error { text.GetError().message };
            return ClickScript::Parse(text.Value());
        }();
        if (!read) {
            std::fprintf(stderr, "velmor run: %s\n", read.GetError().message.c_str());
            return 2;
        }
        script = std::move(read.Value());
    }
    auto dataDir = options.data.empty() ? std::filesystem::path(options.app) / "data" : std::filesystem::path(options.data);
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    auto host = AppHost::Start(app.Value(), AppSecrets::ReadFrom(SecretsDir(options, app.Value())), options.server, dataDir,
        display && !options.headless ? AppHost::Display::WindowWhenPossible : AppHost::Display::Offscreen);
    if (!host) {
        std::fprintf(stderr, "velmor run: %s\n", host.GetError().message.c_str());
        return 2;
    }
    // Hot code's text reaches the terminal with its control characters escaped.
    auto& logger = Engine::Debug::logger();
    logger.logHandler = std::make_shared<PrintableLogHandler>(logger.logHandler, ConsoleTakesColours(), options.verbose,
        std::make_shared<LogFile>(dataDir / LogFile::kName));
    // A check (frames or seconds of play) steps frames of 1/60 s as fast as the work allows; a plain
    // run keeps real time.
    bool stepped = options.frames || options.play;
    std::printf("velmor run: %s %s\n", options.app.c_str(),
        host.Value()->windowed()  ? "in a window"
            : stepped             ? "offscreen, frames of 1/60 s as fast as they run"
                                  : "offscreen (no display): headless, real time; quit from the game's quit buttons or Ctrl-C");
    std::fflush(stdout);

    auto shoot = [&](std::string phase) {
        if (options.screenshots.empty())
            return;
        for (auto& c : phase)
            c = c == ' ' ? '-' : c;
        auto path = std::filesystem::path(options.screenshots) / (phase + ".png");
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (auto saved = host.Value()->Screenshot(path); !saved)
            std::printf("velmor run: screenshot %s failed: %s\n", path.c_str(), saved.GetError().message.c_str());
        else
            std::printf("velmor run: screenshot %s\n", path.c_str());
        std::fflush(stdout);
    };

    // The loop keeps the game's target frame rate (FrameTarget sets 60), else 60.
    constexpr int kDefaultFramesPerSecond = 60;
    int keptRate = 0;
    bool keptGameTarget = false;
    auto last = std::chrono::steady_clock::now();
    auto rateSince = last;
    int framesSince = 0;
    std::optional<std::chrono::milliseconds> endAfter;
    if (options.timeout)
        endAfter = std::chrono::milliseconds(int64_t(*options.timeout * 1000));
    FrameWatchdog watchdog(std::chrono::milliseconds(int64_t(options.frameLimit * 1000)), endAfter, "velmor run: timed out inside a frame", 3);
    StopSignals signals;
    auto started = last;
    int frames = 0;
    // The frames a check counts: before the hot code runs the game waits on downloads and file
    // writes, which take real time, so a frame counts there only once 1/60 s has passed since the
    // last one counted; a busy machine then costs time rather than the frames of the check.
    int counted = 0;
    auto lastCounted = std::chrono::steady_clock::now();
    bool gameRunning = false;
    std::optional<double> playUntil;
    int exitCode = 0;
    while (true) {
        if (Engine::Application::quitRequested()) {
            std::printf("velmor run: %s: stopping\n", host.Value()->windowed() ? "quit (the game or the window's close button)" : "the game quit");
            break;
        }
        if (signals.received()) {
            std::printf("velmor run: %s: stopping\n", signals.received() == SIGINT ? "interrupted" : "terminated");
            break;
        }
        if (options.timeout && std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count() > *options.timeout) {
            std::printf("velmor run: timed out\n");
            exitCode = 3;
            break;
        }
        watchdog.FrameStarted();
        float deltaTime = 1.f / 60;
        if (stepped) {
            // Until the hot code runs, the game waits on downloads and file writes: a frame waits a
            // little for them, so a slow disk costs time rather than the frames of the check.
            Tasks::MainThread::WaitForWork(std::chrono::milliseconds(gameRunning ? 1 : 30));
        } else {
            int rate = Engine::Application::FrameRateOr(kDefaultFramesPerSecond);
            bool gameTarget = Engine::Application::targetFrameRate() > 0;
            // Said again when the game sets a rate, also one equal to the loop's own.
            if (rate != keptRate || gameTarget != keptGameTarget) {
                keptRate = rate;
                keptGameTarget = gameTarget;
                std::printf("velmor run: keeping %d frames a second%s\n", rate, gameTarget ? " (the game's target frame rate)" : "");
                std::fflush(stdout);
            }
            auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
            auto next = last + frame;
            Tasks::MainThread::WaitForWork(next - std::chrono::steady_clock::now());
            auto now = std::chrono::steady_clock::now();
            if (now < next)
                continue;
            deltaTime = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        host.Value()->Step(deltaTime);
        ++frames;
        if (auto now = std::chrono::steady_clock::now(); gameRunning || now - lastCounted >= std::chrono::microseconds(16667)) {
            ++counted;
            lastCounted = now;
        }
        // The window's title shows the rate kept over the last second.
        if (!stepped && host.Value()->windowed() && ++framesSince && last - rateSince >= std::chrono::seconds(1)) {
            double measured = framesSince / std::chrono::duration<double>(last - rateSince).count();
            host.Value()->SetWindowTitle("Velmor - " + std::to_string(int(measured + 0.5)) + " fps (target " + std::to_string(keptRate) + ")");
            rateSince = last;
            framesSince = 0;
        }
        if (script)
            script->Tick(*host.Value(), deltaTime, [&](ClickScript::Step const& step) { shoot(step.phase); }, [](ClickScript::Step const& step) {
                std::printf("press %s%s\n", step.key.empty() ? "" : "key ", (step.key.empty() ? step.click : step.key).c_str());
                std::fflush(stdout);
            });
        if (gameRunning && !InitVelmor::Success()) {
            // A hot reload tore the game down and opened the first scene again.
            gameRunning = false;
            if (script)
                script->Restart();
            std::printf("velmor run: hot reload: the first scene opens again (frame %d)\n", frames);
            std::fflush(stdout);
        }
        if (!gameRunning && InitVelmor::Success()) {
            gameRunning = true;
            std::printf("velmor run: the game scene runs its hot code (frame %d)\n", frames);
            std::fflush(stdout);
            if (options.play)
                playUntil = Engine::Time::time() + *options.play;
        }
        if ((playUntil && Engine::Time::time() >= *playUntil) || (options.frames && counted >= *options.frames)) {
            shoot(gameRunning ? "game" : "last");
            if (!gameRunning) {
                std::printf("velmor run: the game scene did not start its hot code within %d frames\n", counted);
                exitCode = 4;
            }
            break;
        }
    }
    std::fflush(stdout);
    host.Value().reset();
    Engine::Runtime::Shutdown();
    return exitCode;
}

}

void AddRunCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<RunOptions>();
    auto* command = app.add_subcommand("run", "Run an application folder (first scene, settings, content server) in real time, or for N frames or S seconds of play");
    command->add_option("APP_DIR", options->app, "The application folder (app.json and what it names)")->required()->check(CLI::ExistingDirectory);
    command->add_option("--data", options->data, "Data directory (default APP_DIR/data)");
    command->add_option("--server", options->server, "Content server URL for this run, instead of app.json's contentServer");
    command->add_option("--input", options->input, "Click script pressing the buttons (default: the one app.json's input names)");
    command->add_option("--secrets", options->secrets, "Directory of aes.txt, release.pub and taptap_token.txt (default: app.json's secrets)");
    command->add_option("--screenshots", options->screenshots, "Write a PNG into this directory each time a click script's button shows, and at the end");
    command->add_option("--frames", options->frames, "Step this many frames of 1/60 s, as fast as they run, then end (exit 4 when the hot code did not start)")->check(CLI::Range(1, 10000000));
    command->add_option("--play", options->play, "Once the game scene runs its hot code, play this many seconds of game time (frames of 1/60 s) and end")->check(CLI::Range(0.f, 86400.f));
    command->add_flag("--headless", options->headless, "Draw offscreen even when a display is there");
    command->add_flag("--verbose", options->verbose, "Print every log line whole, with the stack of its log call (always kept in DATA/velmor.log)");
    command->add_option("--timeout", options->timeout, "End with exit code 3 after this many real seconds, also inside a stuck frame")->check(CLI::Range(0.1f, 86400.f));
    command->add_option("--frame-limit", options->frameLimit, "Report a frame that runs longer than this many real seconds (default 5)")->check(CLI::Range(0.1f, 3600.f));
    command->callback([options, &context] { context.exitCode = RunApp(*options); });
}

}
