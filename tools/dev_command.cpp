// velmor dev DIR: the edit loop of a project made by velmor new. Serves the project's content,
// runs the game (in a window, or headless), watches the content source and on a change rebuilds
// what changed, then the running game takes the new content and assembly through the boot
// controller's hot reload.

#include "tools/app_host.h"
#include "tools/click_script.h"
#include "tools/commands.h"
#include "tools/compile_error_overlay.h"
#include "tools/demo_server.h"
#include "tools/frame_watchdog.h"
#include "tools/console_rich_text.h"
#include "tools/printable_log_handler.h"
#include "tools/printable_text.h"
#include "tools/script_compiler.h"
#include "tools/source_watcher.h"
#include "tools/stop_signals.h"

#include "boot/init_velmor.h"
#include "startup/message_box.h"
#include "startup/widgets.h"
#include "content/pack/pack_file.h"
#include "content/pack/pack_run.h"
#include "content/pack/source_path.h"
#include "platform/core/regular_file.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/tasks/main_thread.h"
#include "platform/web/web_request.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <unistd.h>

namespace Tools {

namespace {

using Clock = std::chrono::steady_clock;

struct DevOptions {
    std::string project;
    int port = 0;
    bool headless = false;
    bool verbose = false;
    std::string screenshots;
    std::string data;
    std::optional<float> timeout;
    float frameLimit = 5;
};

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The project's content rebuilt: the scripts (when asked) through the compiler, then the package
// through the packer into the folder the dev server serves.
struct Builder {
    std::filesystem::path content;
    std::filesystem::path packFile;
    std::filesystem::path serverRoot;

    struct Outcome {
        bool built = false;
        std::vector<CompilerMessage> errors;
        double compileMs = 0;
        double packMs = 0;
    };

    Outcome Build(bool scripts) const
    {
        Outcome outcome;
        auto started = Clock::now();
        if (scripts) {
            auto compiled = ScriptCompiler::BuildContentSource(content, packFile);
            outcome.compileMs = Ms(started, Clock::now());
            if (!compiled) {
                std::fprintf(stderr, "velmor dev: %s\n", Printable(compiled.GetError().message, LineBreaks::Keep).c_str());
                outcome.errors.push_back({ .message = compiled.GetError().message });
                return outcome;
            }
            if (PrintCompileOutcome("velmor dev", compiled.Value()) != 0) {
                outcome.errors = compiled->messages;
                return outcome;
            }
        }
        auto packStarted = Clock::now();
        auto packed = Tolva::Pack::RunPack({ content, packFile, serverRoot, {}, std::nullopt, std::nullopt });
        outcome.packMs = Ms(packStarted, Clock::now());
        if (!packed) {
            std::fprintf(stderr, "velmor dev: packing failed: %s\n", Printable(packed.GetError().message, LineBreaks::Keep).c_str());
            outcome.errors.push_back({ .message = "packing failed: " + packed.GetError().message });
            return outcome;
        }
        outcome.built = true;
        return outcome;
    }
};

// What a change asks of the build: nothing (a file the build does not read, such as an editor's
// temporary file before it is renamed over the real one), a pack, or a compile and a pack.
enum class Rebuild {
    None,
    Pack,
    Scripts,
};

// The build reads the pack file, the C# files of its scripts folder and the sources its bundles
// name. The pack file is read again each time, since it may itself have changed; when it cannot
// be read every change counts, and the build says what is wrong.
Rebuild RebuildFor(std::filesystem::path const& path, std::filesystem::path const& content, std::filesystem::path const& packFile)
{
    if (path == content || path == packFile)
        return Rebuild::Scripts;
    bool script = path.extension() == ".cs";
    constexpr uint64_t kPackFileMaxBytes = uint64_t(64) << 20;
    auto text = Velmor::ReadRegularFileText(packFile.string(), kPackFileMaxBytes);
    auto pack = text ? Tolva::Pack::PackFile::Parse(text.Value()) : Velmor::Result<Tolva::Pack::PackFile>(text.GetError());
    if (!pack)
        return script ? Rebuild::Scripts : Rebuild::Pack;
    auto inside = [](std::filesystem::path const& file, std::filesystem::path const& folder) {
        auto relative = file.lexically_relative(folder);
        return !relative.empty() && *relative.begin() != "..";
    };
    if (script && pack->hotAssembly) {
        auto const& scripts = pack->hotAssembly->scripts;
        auto folder = Tolva::Pack::ResolveSourcePath(content, scripts.empty() ? "Scripts" : scripts, "hotAssembly.scripts");
        if (!folder || inside(path, folder.Value()))
            return Rebuild::Scripts;
    }
    auto named = [&](Tolva::Pack::PackAsset const& asset) {
        auto source = Tolva::Pack::ResolveSourcePath(content, asset.source, "source");
        return source && source.Value() == path;
    };
    for (auto const& bundle : pack->bundles) {
        for (auto const& asset : bundle.assets) {
            if (named(asset))
                return Rebuild::Pack;
        }
    }
    for (auto const& shader : pack->shaders) {
        if (named(shader))
            return Rebuild::Pack;
    }
    return Rebuild::None;
}

std::optional<ClickScript> ReadClicks(AppConfig const& app)
{
    if (app.input.empty())
        return std::nullopt;
    auto text = app.ReadText(app.input, "input");
    if (!text)
        return std::nullopt;
    auto script = ClickScript::Parse(text.Value());
    if (!script)
        return std::nullopt;
    // The edit loop passes the start-up screens at once.
    script->SetWaits(0);
    return std::move(script.Value());
}

// The device of the edit loop is a scratch one: on a memory file system when there is one, where
// the update's syncs of every downloaded file cost nothing (on a busy disk they took most of a
// reload), else beside the project.
std::filesystem::path DeviceFolder(DevOptions const& options, std::filesystem::path const& project)
{
    if (!options.data.empty())
        return options.data;
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0)
        return std::filesystem::path("/dev/shm") / ("velmor-dev-" + std::to_string(getuid()) + "-" + std::to_string(std::hash<std::string>()(project.string())));
    return project / ".velmor-dev/data";
}

int RunDev(DevOptions const& options)
{
    std::error_code error;
    auto project = std::filesystem::absolute(options.project, error);
    auto app = AppConfig::Read(project / "app");
    if (!app) {
        std::fprintf(stderr, "velmor dev: %s (a project as velmor new makes it: app/ and content/)\n", app.GetError().message.c_str());
        return 2;
    }
    auto content = project / "content";
    auto packFile = ScriptCompiler::FindPackFile(content);
    if (!packFile) {
        std::fprintf(stderr, "velmor dev: %s\n", packFile.GetError().message.c_str());
        return 2;
    }
    auto work = project / ".velmor-dev";
    Builder builder { content, packFile.Value(), work / "server" };
    auto watcher = SourceWatcher::Start(content, { "Dll", "keys" });
    if (!watcher) {
        std::fprintf(stderr, "velmor dev: %s\n", watcher.GetError().message.c_str());
        return 2;
    }
    StopSignals signals;
    auto started = Clock::now();
    auto timedOut = [&] { return options.timeout && std::chrono::duration<float>(Clock::now() - started).count() > *options.timeout; };

    // The first build; until one succeeds there is no game to run.
    std::printf("velmor dev: building %s\n", content.c_str());
    std::fflush(stdout);
    while (!builder.Build(true).built) {
        std::printf("velmor dev: waiting for a change to %s\n", content.c_str());
        std::fflush(stdout);
        while (watcher.Value()->Changes().empty()) {
            if (signals.received() || timedOut())
                return signals.received() ? 0 : 3;
            pollfd wait { watcher.Value()->descriptor(), POLLIN, 0 };
            poll(&wait, 1, 100);
        }
    }
    auto server = DemoServer::Start(work / "server", uint16_t(options.port));
    if (!server) {
        std::fprintf(stderr, "velmor dev: %s\n", server.GetError().message.c_str());
        return 2;
    }
    auto secrets = AppSecrets::ReadFrom(app->secrets.empty() ? content / "keys" : app->secrets);
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    auto device = DeviceFolder(options, project);
    auto host = AppHost::Start(app.Value(), secrets, server.Value()->BaseUrl(), device,
        display && !options.headless ? AppHost::Display::WindowWhenPossible : AppHost::Display::Offscreen);
    if (!host) {
        std::fprintf(stderr, "velmor dev: %s\n", host.GetError().message.c_str());
        return 2;
    }
    auto& logger = Engine::Debug::logger();
    logger.logHandler = std::make_shared<PrintableLogHandler>(logger.logHandler, ConsoleTakesColours(), options.verbose,
        std::make_shared<LogFile>(device / LogFile::kName));
    std::printf("velmor dev: serving %s at %s, the game %s; watching %s (Ctrl-C ends)\n", (work / "server").c_str(), server.Value()->BaseUrl().c_str(),
        host.Value()->windowed() ? "in a window" : "offscreen", content.c_str());
    std::fflush(stdout);

    auto clicks = ReadClicks(app.Value());
    CompileErrorOverlay overlay;
    auto shoot = [&](std::string const& name) {
        if (options.screenshots.empty())
            return;
        auto path = std::filesystem::path(options.screenshots) / (name + ".png");
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (auto saved = host.Value()->Screenshot(path); saved)
            std::printf("velmor dev: screenshot %s\n", path.c_str());
    };

    // One rebuild's moments, for the line that reports it.
    struct Reload {
        Clock::time_point saved, reloading, sceneLoaded;
        double compileMs = 0, packMs = 0;
        bool booted = false;
        bool warned = false;
        bool dialogShown = false;
    };
    std::optional<Reload> reload = Reload {};
    reload->reloading = Clock::now();
    auto loaded = Engine::SceneManager::sceneLoaded().Subscribe([&](Engine::Scene, Engine::LoadSceneMode) {
        if (reload)
            reload->sceneLoaded = Clock::now();
    });
    int builds = 1, errors = 0;
    // The changes waiting for a build: since when, and the last one.
    bool changed = false;
    Clock::time_point firstChange {}, lastChange {};
    std::set<std::filesystem::path> changedPaths;
    std::optional<std::string> errorShot;

    FrameWatchdog watchdog(std::chrono::milliseconds(int64_t(options.frameLimit * 1000)), std::nullopt, "velmor dev: a frame is stuck", 3);
    constexpr auto kFrame = std::chrono::microseconds(16667);
    auto last = Clock::now();
    int exitCode = 0;
    while (!Engine::Application::quitRequested()) {
        if (signals.received()) {
            std::printf("velmor dev: stopping\n");
            break;
        }
        if (timedOut()) {
            std::printf("velmor dev: timed out\n");
            exitCode = 3;
            break;
        }
        watchdog.FrameStarted();
        // While a build makes its way to the screen (the first scene, the update, the game scene's
        // load and boot, each waiting on the one before) frames of 1/60 s follow each other as fast
        // as that work allows; the game itself runs in real time.
        bool hurry = reload.has_value();
        auto next = hurry ? Clock::now() : last + kFrame;
        Tasks::MainThread::WaitForWork(hurry ? std::chrono::milliseconds(1) : std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(4)));
        for (auto const& path : watcher.Value()->Changes()) {
            auto now = Clock::now();
            if (!changed)
                firstChange = now;
            changed = true;
            lastChange = now;
            changedPaths.insert(path);
        }
        // Editors save in more than one step: build once the folder has been quiet a moment. A
        // build waits while the one before makes its way to the screen: packing would rewrite the
        // files its update is reading, and a second hot reload would tear down the first one's
        // update half done. A reload that failed or stalls (said below) no longer holds it back.
        bool reloading = reload && !reload->warned && !reload->dialogShown;
        if (changed && !reloading && Clock::now() - lastChange > std::chrono::milliseconds(15)) {
            auto rebuild = Rebuild::None;
            for (auto const& path : changedPaths)
                rebuild = std::max(rebuild, RebuildFor(path, content, packFile.Value()));
            changedPaths.clear();
            changed = false;
            if (rebuild == Rebuild::None)
                continue;
            Reload pending { .saved = firstChange };
            auto outcome = builder.Build(rebuild == Rebuild::Scripts);
            std::fflush(stdout);
            if (!outcome.built) {
                overlay.Show(outcome.errors);
                errorShot = "error-" + std::to_string(++errors);
                std::printf("velmor dev: the game runs on with the last good build\n");
                std::fflush(stdout);
            } else {
                overlay.Hide();
                pending.compileMs = outcome.compileMs;
                pending.packMs = outcome.packMs;
                pending.reloading = Clock::now();
                reload = pending;
                ++builds;
                clicks = ReadClicks(app.Value());
                InitVelmor::HotReload();
            }
        }
        auto now = Clock::now();
        if (now < next)
            continue;
        float deltaTime = hurry ? 1.f / 60 : std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        host.Value()->Step(deltaTime);
        if (clicks)
            clicks->Tick(*host.Value(), deltaTime, [](ClickScript::Step const&) {}, [](ClickScript::Step const&) {});
        if (errorShot) {
            shoot(*errorShot);
            errorShot.reset();
        }
        // The update's error dialog waits for a player the edit loop does not have: say what it says.
        if (reload && !reload->dialogShown) {
            for (auto const& dialog : MessageBox::Dialogs()) {
                if (dialog->visible() && Velmor::Widgets::GetText(dialog->title()) == "错误") {
                    reload->dialogShown = true;
                    std::printf("velmor dev: the update of build %d failed: %s; save again to retry\n", builds, Printable(Velmor::Widgets::GetText(dialog->content())).c_str());
                    std::fflush(stdout);
                }
            }
        }
        if (reload && !reload->warned && Clock::now() - reload->reloading > std::chrono::seconds(10) && !InitVelmor::Success()) {
            // Said rather than waited on in silence; the next save starts over.
            reload->warned = true;
            std::printf("velmor dev: build %d has not reached the screen after 10 s (see the log above); save again to retry\n", builds);
            std::fflush(stdout);
        }
        if (reload && InitVelmor::Success()) {
            if (!reload->booted) {
                // The first frame that ran the new code has been drawn: the build is on screen.
                reload->booted = true;
                continue;
            }
            auto screen = Clock::now();
            if (builds == 1)
                std::printf("velmor dev: build 1 runs\n");
            else
                std::printf("velmor dev: build %d on screen %.0f ms after the save (compile %.0f ms, pack %.0f ms, reload %.0f ms, scene %.0f ms)\n", builds, Ms(reload->saved, screen),
                    reload->compileMs, reload->packMs, Ms(reload->reloading, reload->sceneLoaded), Ms(reload->sceneLoaded, screen));
            std::fflush(stdout);
            shoot("build-" + std::to_string(builds));
            reload.reset();
        }
    }
    loaded.Disconnect();
    host.Value().reset();
    Engine::Runtime::Shutdown();
    Web::WebRequest::CloseIdleConnections();
    server.Value()->Stop();
    // A scratch device in memory goes with the session.
    if (options.data.empty() && device.parent_path() == "/dev/shm")
        std::filesystem::remove_all(device, error);
    return exitCode;
}

}

void AddDevCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<DevOptions>();
    auto* command = app.add_subcommand("dev", "The edit loop of a project: serve its content, run the game, rebuild and hot-reload on every change");
    command->add_option("DIR", options->project, "The project folder (app/ and content/, as velmor new makes it)")->required()->check(CLI::ExistingDirectory);
    command->add_option("--port", options->port, "Port of the content server on 127.0.0.1 (default: any free one)")->check(CLI::Range(0, 65535));
    command->add_flag("--headless", options->headless, "Draw offscreen even when a display is there");
    command->add_flag("--verbose", options->verbose, "Print every log line whole, with the stack of its log call (always kept in the device folder's velmor.log)");
    command->add_option("--data", options->data, "The device's files (default: a folder of /dev/shm, else DIR/.velmor-dev/data)");
    command->add_option("--screenshots", options->screenshots, "Write build-N.png when build N is on screen and error-N.png with each compile error shown");
    command->add_option("--timeout", options->timeout, "End with exit code 3 after this many real seconds")->check(CLI::Range(0.1f, 86400.f));
    command->add_option("--frame-limit", options->frameLimit, "Report a frame that runs longer than this many real seconds (default 5)")->check(CLI::Range(0.1f, 3600.f));
    command->callback([options, &context] { context.exitCode = RunDev(*options); });
}

}
