#pragma once

#include "platform/engine/objects/script_component.h"
#include "platform/core/result.h"
#include "platform/crypto/sha256.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Interp {
class Domain;
class Stream;
class MemoryStream;
}

namespace Velmor::Core {
class VStream;
}

// The boot controller: settings of the hot assembly, the process-wide state through which the rest
// of the host reaches the interpreted code, the boot sequence and the hot reload. Main thread.
//
// Its entry: the first scene holds it (created by the engine, see Awake); once the update screen has
// opened the game scene from the main package it writes "成功进入热更场景" and calls
// InitVelmor::Instance()->LoadHotUpdateCallback(). Before that the composition root has brought the
// host up (Velmor::Startup::InstallHost).
class InitVelmor final : public Engine::ScriptComponent {
public:
    // JIT mode handed unchanged to the interpreter when a domain is created.
    enum class OstrelJITFlag : int32_t {
        None = 0,
        JITOnDemand = 1,
        JITImmediately = 2,
        NoJIT = 4,
        ForceInline = 8,
    };

    static constexpr std::string_view DllName = "HotUpdateScripts";
    static constexpr std::string_view HotMainType = "HotUpdateScripts.Program";
    static constexpr std::string_view SetupGameMethod = "SetupGame";
    static constexpr std::string_view RunGameMethod = "RunGame";

    // The load failure lines of the log, in the order they are written.
    static constexpr std::string_view kLoadErrorLine = "加载热更DLL错误：\n";
    static constexpr std::string_view kLoadFailedLine = "加载热更DLL失败，请确保HotUpdateResources/Dll里面有HotUpdateScripts.bytes文件，并且Build Bundle后将DLC传入服务器";
    static constexpr std::string_view kKeyMismatchLine = "也有可能是密码不匹配或密码包含特殊字符导致的";
    static constexpr std::string_view kPdbSkippedLine = "PDB不可用，可能是DLL和PDB版本不一致，可能DLL是Release，如果是Release出包，请取消UsePdb选项，本次已跳过使用PDB";

    std::string_view TypeName() const override { return "InitVelmor"; }

    // The live controller, or null.
    static InitVelmor* Instance();
    // The domain of the last boot, or null before the first. Never disposed.
    static Interp::Domain* Appdomain();
    // Makes `domain` the domain of the run (a tool that loads the hot assembly itself).
    static void SetAppdomain(Interp::Domain* domain);
    // Whether the hot assembly of the last boot loaded into Appdomain.
    static bool Success();
    static void SetSuccess(bool success);
    static void SetInstance(InitVelmor* controller);
    // Forgets the controller, the domain and Success (tests).
    static void ResetStatics();

    // Settings stored with the scene (older scenes store "Key", "UsePdb", "Debug").
    std::string key; // hot assembly key, meant to be 16 characters
    OstrelJITFlag useJIT = OstrelJITFlag::JITOnDemand;
    bool usePdb = false;
    bool debug = true;
    // Ed25519 public key (PEM, or Base64 of the 32 bytes) a downloaded assembly must be signed with.
    std::string publicKey;

    // Creation step: the newest controller wins, survives scene changes, starts the statistics.
    void Awake() override;

    // The boot sequence, acting on Instance(): the log handler and the task library's error handler,
    // LoadHotFixAssembly, the lifecycle scheduler, the main-thread queue, SetupGame, class binding,
    // RunGame, HotUpdateLoadedHelper::Init. Nothing is guarded: an error of a step (a C++
    // exception) leaves the sequence to the caller.
    void LoadHotUpdateCallback();
    // The hot-object services a loaded domain needs before its first entry runs: the lifecycle
    // scheduler and the main-thread queue. Shared with the command line's check of an assembly.
    static void StartHotServices();

    // Tears all hot state down and starts over from the first scene: every carrier destroyed, the
    // delayed calls cancelled, the queue stopped, the scheduler reset, the updater, class binding
    // manager, statistics and controller objects destroyed (each skipped when missing), unused
    // bundles released, Instance none and Success false, scene 0 opened, then every package
    // uninitialised (the new start-up initialises them from what its update leaves). The old domain
    // stays loaded until the next boot's domain runs, and is unloaded in the frame after that boot.
    static void HotReload();

    // Ends what the booted game left running before the engine and the process go: the delayed
    // and repeated calls are cancelled and the main-thread queue drained until their coroutines
    // have ended. Main thread; safe without a boot and twice.
    static void Shutdown();

    // The load step of the boot: a new domain in Appdomain, the hot assembly read for the asset
    // mode and loaded through a VStream, then the registration discovery. A failure to load is
    // logged (and retried once without symbols in the editor); a missing file, a Develop key that is
    // not 16 characters and a missing or stale symbol file raise HostError instead.
    void LoadHotFixAssembly();

    // Loads `code` (with `symbols` when given; only an image of the `required` digest, when given)
    // into `domain`; the error's full text on failure.
    // Shared with the command line's check of an assembly.
    static Velmor::Result<void> LoadAssembly(Interp::Domain& domain, Interp::Stream& code, Interp::Stream* symbols, Crypto::Sha256Digest const* required = nullptr);
    // Writes the load failure lines for `errorText`; true when the caller should retry without
    // symbols (symbols on, in the editor).
    static bool ReportLoadFailure(std::string_view errorText, bool usePdb, bool inEditor);

    InitVelmor();
    ~InitVelmor() override;

private:
    std::unique_ptr<Velmor::Core::VStream> _fs;
    std::unique_ptr<Interp::MemoryStream> _pdb;
};
