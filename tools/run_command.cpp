// velmor run APP_DIR: runs an application folder (first scene, dialog template, TapTap stand-in
// settings, content server) in real time until it quits.

#include "tools/commands.h"
#include "tools/frame_watchdog.h"
#include "tools/printable_log_handler.h"

#include "platform/engine/log/debug.h"

#include "tools/app_host.h"
#include "tools/click_script.h"

#include "platform/engine/application.h"
#include "platform/engine/runtime.h"
#include "platform/tasks/main_thread.h"

#include <CLI/CLI.hpp>

#include <optional>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace Tools {

namespace {

struct RunOptions {
    std::string app;
    std::string data;
    std::string server;
    std::string input;
    std::string secrets = VELMOR_SAMPLE_STAGE_DIR "/keys";
    std::optional<float> timeout;
    float frameLimit = 5;
};

int RunApp(RunOptions const& options)
{
    auto app = AppConfig::Read(options.app);
    if (!app) {
        std::fprintf(stderr, "velmor run: %s\n", app.GetError().message.c_str());
        return 2;
    }
    std::optional<ClickScript> script;
    if (!options.input.empty()) {
        auto read = ClickScript::Read(options.input);
        if (!read) {
            std::fprintf(stderr, "velmor run: %s\n", read.GetError().message.c_str());
            return 2;
        }
        script = std::move(read.Value());
    }
    auto dataDir = options.data.empty() ? std::filesystem::path(options.app) / "data" : std::filesystem::path(options.data);
    auto host = AppHost::Start(app.Value(), AppSecrets::ReadFrom(options.secrets), options.server, dataDir, AppHost::Display::WindowWhenPossible);
    if (!host) {
        std::fprintf(stderr, "velmor run: %s\n", host.GetError().message.c_str());
        return 2;
    }
    // Hot code's text reaches the terminal with its control characters escaped.
    auto& logger = Engine::Debug::logger();
    logger.logHandler = std::make_shared<PrintableLogHandler>(logger.logHandler);
    std::printf("velmor run: %s %s\n", options.app.c_str(), host.Value()->windowed() ? "in a window" : "offscreen (no display): headless, real time; quit from the game's quit buttons or Ctrl-C");
    std::fflush(stdout);
    auto frame = std::chrono::microseconds(16667);
    auto last = std::chrono::steady_clock::now();
    std::optional<std::chrono::milliseconds> endAfter;
    if (options.timeout)
        endAfter = std::chrono::milliseconds(int64_t(*options.timeout * 1000));
    FrameWatchdog watchdog(std::chrono::milliseconds(int64_t(options.frameLimit * 1000)), endAfter, "velmor run: timed out inside a frame", 3);
    auto started = last;
    while (!Engine::Application::quitRequested()) {
        if (options.timeout && std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count() > *options.timeout) {
            std::printf("velmor run: timed out\n");
            Engine::Runtime::Shutdown();
            return 3;
        }
        watchdog.FrameStarted();
        auto next = last + frame;
        Tasks::MainThread::WaitForWork(next - std::chrono::steady_clock::now());
        auto now = std::chrono::steady_clock::now();
        if (now < next)
            continue;
        float deltaTime = std::chrono::duration<float>(now - last).count();
        last = now;
        host.Value()->Step(deltaTime);
        if (script)
            script->Tick(*host.Value(), deltaTime, [](ClickScript::Step const&) {}, [](ClickScript::Step const& step) {
                std::printf("press %s\n", step.click.c_str());
                std::fflush(stdout);
            });
    }
    Engine::Runtime::Shutdown();
    return 0;
}

}

void AddRunCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<RunOptions>();
    auto* command = app.add_subcommand("run", "Run an application folder (first scene, settings, content server) in real time");
    command->add_option("APP_DIR", options->app, "The application folder (app.json and what it names)")->required()->check(CLI::ExistingDirectory);
    command->add_option("--data", options->data, "Data directory (default APP_DIR/data)");
    command->add_option("--server", options->server, "Content server URL instead of the one in app.json");
    command->add_option("--input", options->input, "Click script pressing the buttons");
    command->add_option("--secrets", options->secrets, "Directory of aes.txt, release.pub and taptap_token.txt");
    command->add_option("--timeout", options->timeout, "End with exit code 3 after this many real seconds, also inside a stuck frame")->check(CLI::Range(0.1f, 86400.f));
    command->add_option("--frame-limit", options->frameLimit, "Report a frame that runs longer than this many real seconds (default 5)")->check(CLI::Range(0.1f, 3600.f));
    command->callback([options, &context] { context.exitCode = RunApp(*options); });
}

}
