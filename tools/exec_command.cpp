// velmor exec: checks a built hot assembly and its key before shipping. Loads the assembly through
// VStream into a new domain, runs the registration discovery, invokes each entry in order and
// prints the log. An assembly that does not load prints the boot controller's failure lines. With
// --scene the scene file is open before the entries run, as the game scene is at the boot; then its
// ClassBind records are bound through the three passes and frames stepped, so a scene and its
// scripts can be checked without the game.
#include "tools/commands.h"
#include "tools/frame_watchdog.h"
#include "tools/package_sprites.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/tasks/block_on.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_component.h"
#include "tools/printable_log_handler.h"
#include "tools/secret_option.h"

#include "hotobjects/class_bind_mgr.h"
#include "boot/init_velmor.h"
#include "boot/load_ostrel.h"
#include "host/log/log.h"
#include "host/log/logger.h"
#include "host/log/managed_error.h"
#include "host/hotcode/v_stream.h"
#include "platform/core/regular_file.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_file.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/crypto/md5.h"
#include "platform/tasks/main_thread.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"
#include "startup/host_root.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include <chrono>
#include <functional>
#include <utility>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tools {

namespace {

struct ExecOptions {
    std::string dll;
    std::optional<std::string> key;
    std::optional<std::string> pdb;
    std::vector<std::string> entries;
    std::optional<std::string> scene;
    std::optional<std::string> package;
    int frames = 1;
    float delta = 0.02f;
    bool digest = false;
    float frameLimit = 5;
    std::optional<float> timeout;
};

// Scene files are read whole; a bigger one is refused rather than read without bound.
constexpr size_t kSceneFileMaxBytes = 64u << 20;

enum ExecExit {
    kExecOk = 0,
    kExecNotLoaded = 1,
    kExecEntryFailed = 2,
    kExecSceneFailed = 3,
    kExecTimedOut = 4,
    kExecSceneErrors = 5,
};

// Counts the errors and exceptions logged while it is the handler, passing everything on.
class ErrorCount final : public Engine::ILogHandler {
public:
    explicit ErrorCount(std::shared_ptr<Engine::ILogHandler> next)
        : _next(std::move(next))
    {
    }
    void LogFormat(Engine::LogType type, Engine::Object* context, std::string_view format, std::span<std::string const> args) override
    {
        if (type == Engine::LogType::Error || type == Engine::LogType::Assert || type == Engine::LogType::Exception)
            ++count;
        _next->LogFormat(type, context, format, args);
    }
    void LogException(Engine::ExceptionInfo const& exception, Engine::Object* context) override
    {
        ++count;
        _next->LogException(exception, context);
    }
    int count = 0;

private:
    std::shared_ptr<Engine::ILogHandler> _next;
};

// Opens the scene as the build's first one, so that a hot reload (which opens build index 0)
// opens it again; false when it does not open.
bool OpenScene(ExecOptions const& options)
{
    auto text = Velmor::ReadRegularFileText(*options.scene, kSceneFileMaxBytes);
    if (!text) {
        Velmor::Core::Log::PrintError("--scene: " + text.GetError().message);
        return false;
    }
    Engine::SceneManager::SetBuildList({ *options.scene });
    Engine::SceneManager::SetBuildSceneText(*options.scene, std::move(text).Value());
    return bool(Engine::SceneManager::LoadScene(0));
}

// The MD5 of every open scene as a scene file: objects, transforms and stored fields.
std::string StateDigest()
{
    std::string state;
    for (int i = 0; i < Engine::SceneManager::sceneCount(); i++)
        state += Engine::SceneFile::Write(Engine::SceneManager::GetSceneAt(i)) + "\n";
    auto digest = Crypto::Md5Hex(std::span(reinterpret_cast<uint8_t const*>(state.data()), state.size()));
    return digest ? digest.Value() : "unavailable: " + digest.GetError().message;
}

// Binds the open scene's records and steps the frames. The timers' clock moves by the frames'
// time, so delayed calls land on the same frames on every run. A hot reload from the scripts
// (InitVelmor.HotReload, which opens the scene again) boots again through `boot` (the assembly read
// anew, as the game reads its package's) and the frames go on; a boot that fails ends them with
// its exit code.
int RunScene(ExecOptions const& options, FrameWatchdog& watchdog, std::function<int()> const& boot)
{
    auto now = Tasks::MainThread::Now();
    Tasks::MainThread::SetClock([&now] { return now; });
    auto const step = std::chrono::duration_cast<Tasks::Clock::duration>(std::chrono::duration<double>(options.delta));
    Velmor::Core::ClassBindMgr::Instantiate();
    int exit = kExecOk;
    int frame = 0;
    for (; frame < options.frames; frame++) {
        now += step;
        watchdog.FrameStarted();
        Engine::Runtime::Step(options.delta);
        if (!InitVelmor::Success()) {
            Velmor::Core::Log::Print("hot reload at frame " + std::to_string(frame + 1) + ": booting again from " + options.dll);
            if (exit = boot(); exit == kExecNotLoaded)
                break;
            Velmor::Core::ClassBindMgr::Instantiate();
        }
    }
    Tasks::MainThread::SetClock({});
    Velmor::Core::Log::Print("stepped " + std::to_string(frame) + " frames of " + std::to_string(options.delta) + " s");
    if (options.digest)
        Velmor::Core::Log::Print("state digest: " + StateDigest());
    return exit;
}

// Loads the assembly into a new domain; null (with the failure lines written) when it does not
// load. A symbol file the runtime rejects is dropped for a second attempt, as during development.
Interp::Domain* LoadChecked(ExecOptions const& options, std::vector<uint8_t> const& bytes, std::vector<uint8_t> const* symbols)
{
    auto created = Interp::Domain::Create(Interp::JitFlags::JITOnDemand);
    if (!created) {
        Velmor::Core::Log::PrintError(created.GetError().FullText());
        return nullptr;
    }
    Velmor::Core::VStream code(bytes, options.key.value_or(""));
    code.SetEncrypted(options.key.has_value());
    std::optional<Interp::MemoryStream> symbolStream;
    if (symbols)
        symbolStream = Interp::MemoryStream::FromBytes(*symbols);
    auto loaded = InitVelmor::LoadAssembly(*created.Value(), code, symbolStream ? &*symbolStream : nullptr);
    if (loaded)
        return created.Value();
    if (InitVelmor::ReportLoadFailure(loaded.GetError().message, symbols != nullptr, true))
        return LoadChecked(options, bytes, nullptr);
    return nullptr;
}

int RunExec(ExecOptions const& options)
{
    auto& engineLogger = Engine::Debug::logger();
    // Hot code's text reaches the terminal with its control characters escaped.
    auto errors = std::make_shared<ErrorCount>(std::make_shared<PrintableLogHandler>(std::make_shared<Velmor::Core::Logger>(engineLogger.logHandler)));
    engineLogger.logHandler = errors;
    Velmor::Core::Log::RouteFrameworkLog();

    if (auto installed = Velmor::Startup::InstallHost(); !installed) {
        Velmor::Core::Log::PrintError(installed.GetError().message);
        return kExecNotLoaded;
    }
    // The package is the game's default one, shipped (Local): the scripts load from it, and the
    // scene's sprites come from its bundle files. A hot reload uninitialises it; each boot
    // initialises it again.
    std::optional<std::filesystem::path> package;
    if (options.package) {
        auto dir = std::filesystem::absolute(*options.package).lexically_normal();
        if (!dir.has_filename())
            dir = dir.parent_path();
        Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Local;
        Tolva::AssetComponentConfig::LocalBundlePath = dir.parent_path().string();
        Tolva::AssetComponentConfig::DefaultBundlePackageName = dir.filename().string();
        Engine::UI::Toolkit::SetSpriteResolver(PackageSprites(dir.string()));
        package = dir;
    }
    auto initialisePackage = [&] {
        if (!package || Tolva::AssetComponent::BundleNameToRuntimeInfo().contains(package->filename().string()))
            return true;
        if (Tasks::BlockOn(Tolva::AssetComponent::Initialize(package->filename().string())))
            return true;
        Velmor::Core::Log::PrintError("--package: " + package->string() + " does not initialise as a package");
        return false;
    };
    std::optional<std::chrono::milliseconds> endAfter;
    if (options.timeout)
        endAfter = std::chrono::milliseconds(int64_t(*options.timeout * 1000));
    FrameWatchdog watchdog(std::chrono::milliseconds(int64_t(options.frameLimit * 1000)), endAfter, "velmor exec: timed out", kExecTimedOut);
    int errorsBeforeScene = 0;
    // In the boot's order: the assembly into a new domain, the domain of the run and its
    // registrations, the game scene open (the first time; a hot reload opens it itself), the
    // services the entries use, the entries; the scene's bindings follow.
    bool first = true;
    auto boot = [&]() -> int {
        if (!initialisePackage())
            return kExecNotLoaded;
        auto bytes = Velmor::ReadRegularFile(options.dll, Velmor::kAssemblyFileMaxBytes);
        if (!bytes) {
            Velmor::Core::Log::PrintError("--dll: " + bytes.GetError().message);
            return kExecNotLoaded;
        }
        std::optional<std::vector<uint8_t>> symbols;
        if (options.pdb) {
            auto read = Velmor::ReadRegularFile(*options.pdb, Velmor::kAssemblyFileMaxBytes);
            if (!read) {
                Velmor::Core::Log::PrintError("--pdb: " + read.GetError().message);
                return kExecNotLoaded;
            }
            symbols = std::move(read).Value();
        }
        Interp::Domain* domain = LoadChecked(options, bytes.Value(), symbols ? &*symbols : nullptr);
        if (!domain)
            return kExecNotLoaded;
        Velmor::Core::Log::Print("loaded " + options.dll);
        InitVelmor::SetAppdomain(domain);
        try {
            LoadOstrel::InitializeOstrel(*domain);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
            return kExecNotLoaded;
        }
        InitVelmor::SetSuccess(true);
        if (std::exchange(first, false)) {
            errorsBeforeScene = errors->count;
            if (options.scene && !OpenScene(options))
                return kExecSceneFailed;
        }
        InitVelmor::StartHotServices();
        int exit = kExecOk;
        for (auto const& entry : options.entries) {
            watchdog.FrameStarted();
            auto dot = entry.rfind('.');
            std::string typeName = dot == std::string::npos ? std::string() : entry.substr(0, dot);
            std::string methodName = dot == std::string::npos ? entry : entry.substr(dot + 1);
            auto type = domain->FindHotType(typeName);
            if (type.IsNone() || !type.FindMethod(methodName, 0)) {
                Velmor::Core::Log::PrintError("entry not found: " + entry + " (a static method without parameters)");
                exit = kExecEntryFailed;
                continue;
            }
            auto result = domain->InvokeStatic(typeName, methodName);
            if (!result) {
                Engine::Debug::LogException(Velmor::Core::ToExceptionInfo(result.GetError(), "  at velmor exec --entry " + entry));
                exit = kExecEntryFailed;
            }
        }
        return exit;
    };
    int exit = boot();
    if (exit == kExecNotLoaded || exit == kExecSceneFailed)
        return exit;
    if (options.scene) {
        if (int rebooted = RunScene(options, watchdog, boot); rebooted != kExecOk && exit == kExecOk)
            exit = rebooted;
        if (exit == kExecNotLoaded)
            return exit;
        // A scene check that logged errors (a field that did not bind, a script that threw) fails.
        if (exit == kExecOk && errors->count > errorsBeforeScene) {
            Velmor::Core::Log::PrintError("the scene logged " + std::to_string(errors->count - errorsBeforeScene) + " error(s)");
            exit = kExecSceneErrors;
        }
    }
    // The game's routines and delayed calls end before the process does, not in its exit handlers.
    InitVelmor::Shutdown();
    Engine::Runtime::Shutdown();
    return exit;
}

}

void AddExecCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<ExecOptions>();
    auto* command = app.add_subcommand("exec", "Load a hot assembly through VStream, run the registrations and the given entries");
    command->add_option("--dll", options->dll, "The assembly: encrypted with the key, plain without one")->required();
    auto key = std::make_shared<SecretOption>(*command, "key", "the key the assembly was encrypted with");
    command->add_option("--pdb", options->pdb, "Its symbol file (Mono .mdb or portable PDB)");
    command->add_option("--entry", options->entries, "A static parameterless method Type.Method to invoke; repeat for more, run in order");
    command->add_option("--scene", options->scene, "A scene file open while the entries run, as the game scene at the boot: then its ClassBind records are bound and frames stepped");
    command->add_option("--package", options->package, "A package directory (its name the package's): initialised as the game's shipped default package, so scripts load from it and the scene's sprites come from its bundles");
    command->add_option("--frames", options->frames, "Frames to step with --scene (default 1)")->check(CLI::Range(0, 100000));
    command->add_option("--delta", options->delta, "Seconds per frame with --scene (default 0.02)")->check(CLI::Range(0.0001f, 1.0f));
    command->add_flag("--digest", options->digest, "With --scene, print the MD5 of every open scene's state (objects, transforms, stored fields) after the frames");
    command->add_option("--frame-limit", options->frameLimit, "Report an entry or frame that runs longer than this many real seconds (default 5)")->check(CLI::Range(0.1f, 3600.f));
    command->add_option("--timeout", options->timeout, "End with exit code 4 after this many real seconds, even inside a stuck frame")->check(CLI::Range(0.1f, 86400.f));
    command->callback([options, key, &context] {
        auto secret = key->Read();
        if (!secret) {
            std::fprintf(stderr, "velmor exec: %s\n", secret.GetError().message.c_str());
            context.exitCode = kExecNotLoaded;
            return;
        }
        options->key = std::move(secret).Value();
        context.exitCode = RunExec(*options);
    });
}

}
