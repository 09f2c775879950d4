#include "host/boot/init_velmor.h"

#include "host/hotcode/const_mgr.h"
#include "host/hotcode/dll_mgr.h"
#include "host/log/game_stats.h"
#include "host/hotcode/hot_signature.h"
#include "host/host_error.h"
#include "host/boot/load_ostrel.h"
#include "host/log/log.h"
#include "host/hotcode/v_stream.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_mgr.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"

using namespace Velmor::Core;

namespace {

struct BootState {
    Engine::Ref<InitVelmor> instance;
    Interp::Domain* appdomain = nullptr;
    bool success = false;
};

BootState& State()
{
    static BootState state;
    return state;
}

// Downloaded code runs only when it carries the signature of the publisher's key; a package that
// ships with the application (Local) or the project's own files (Develop) need none.
Velmor::Result<void> CheckSignature(std::span<uint8_t const> image, std::string_view publicKey)
{
    if (Tolva::AssetComponentConfig::AssetLoadMode != Tolva::AssetLoadMode::Build)
        return {};
    auto signature = DllMgr::GetDllSignatureBytes(InitVelmor::DllName);
    // A missing signature and one that does not verify both end in the same Verification error;
    // only the reason in front differs.
    std::string why;
    if (!signature)
        why = DllMgr::GetDllSignatureInRuntimePath(InitVelmor::DllName) + " is missing";
    else if (auto verified = VerifyHotAssemblySignature(image, *signature, publicKey); !verified)
        why = verified.GetError().message;
    else
        return {};
    return Velmor::Error { HostError(HostErrorKind::Verification, why + ": the hot assembly is not run").FullText() };
}

}

InitVelmor::InitVelmor() = default;
InitVelmor::~InitVelmor() = default;

InitVelmor* InitVelmor::Instance()
{
    return State().instance.Get();
}

Interp::Domain* InitVelmor::Appdomain()
{
    return State().appdomain;
}

void InitVelmor::SetAppdomain(Interp::Domain* domain)
{
    State().appdomain = domain;
}

bool InitVelmor::Success()
{
    return State().success;
}

void InitVelmor::SetSuccess(bool success)
{
    State().success = success;
}

void InitVelmor::SetInstance(InitVelmor* controller)
{
    State().instance = controller;
}

void InitVelmor::ResetStatics()
{
    // Forgets the saved log handler too without putting it back in the logger; restoring it is
    // HotReload's work.
    State() = {};
}

void InitVelmor::Awake()
{
    // The newest controller wins: the earlier one goes with its whole scene object, before the
    // instance changes hands.
    if (auto* previous = Instance(); previous && previous != this)
        Engine::Object::DestroyImmediate(previous->gameObject());
    SetInstance(this);
    Engine::Object::DontDestroyOnLoad(gameObject());
    GameStats::Initialize();
    GameStats::Debug = debug;
}

Velmor::Result<void> InitVelmor::LoadAssembly(Interp::Domain& domain, Interp::Stream& code, Interp::Stream* symbols)
{
    auto assembly = domain.LoadAssembly(code, symbols);
    if (!assembly)
        return assembly.GetError().ToError();
    return {};
}

// Returns whether to try again without symbols. That is true only when symbols were in use and the
// project's files are the source; with usePdb false the answer is false, which limits the caller
// to one retry.
bool InitVelmor::ReportLoadFailure(std::string_view errorText, bool usePdb, bool inEditor)
{
    std::string first { kLoadErrorLine };
    first += errorText;
    Log::PrintError(first);
    if (!usePdb) {
        Log::PrintError(kLoadFailedLine);
        Log::PrintError(kKeyMismatchLine);
        return false;
    }
    if (inEditor) {
        Log::PrintError(kPdbSkippedLine);
        return true;
    }
    return false;
}

void InitVelmor::LoadHotFixAssembly()
{
    Log::RouteFrameworkLog();
    auto created = Interp::Domain::Create(int(useJIT));
    if (!created)
        throw HostError(HostErrorKind::InvalidOperation, created.GetError().FullText());
    Interp::Domain& domain = *created.Value();
    State().appdomain = &domain;
    _pdb.reset();

    bool runtime = AssetMgr::RuntimeMode();
    bool editor = !runtime;
    auto bytes = DllMgr::GetDllBytes(DllName, editor);
    std::vector<uint8_t> symbolBytes = ConstMgr::NullBytes();
    if (!runtime)
        DllMgr::SimulateEncryption(bytes, key);
    if (usePdb)
        symbolBytes = DllMgr::GetPdbBytes(DllName, editor);

    auto loaded = [&]() -> Velmor::Result<void> {
        try {
            if (auto checked = CheckSignature(bytes, publicKey); !checked)
                return checked;
            _fs = std::make_unique<VStream>(bytes, key);
            if (!symbolBytes.empty())
                _pdb = std::make_unique<Interp::MemoryStream>(Interp::MemoryStream::FromBytes(symbolBytes));
            return LoadAssembly(domain, *_fs, usePdb ? _pdb.get() : nullptr);
        } catch (HostError const& error) {
            return Velmor::Error { error.FullText() };
        } catch (std::exception const& error) {
            return Velmor::Error { error.what() };
        }
    }();

    if (loaded) {
        SetSuccess(true);
        LoadOstrel::InitializeOstrel(domain);
        return;
    }
    // Development runs from the project's files, which is where symbols are offered.
    if (ReportLoadFailure(loaded.GetError().message, usePdb, editor)) {
        usePdb = false;
        LoadHotFixAssembly();
    }
}
