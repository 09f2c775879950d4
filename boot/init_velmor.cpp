#include "boot/init_velmor.h"

#include "host/hotcode/const_mgr.h"
#include "host/hotcode/dll_mgr.h"
#include "host/log/game_stats.h"
#include "host/hotcode/hot_signature.h"
#include "host/host_error.h"
#include "boot/host_installation.h"
#include "boot/load_ostrel.h"
#include "host/log/log.h"
#include "host/hotcode/v_stream.h"
#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_mgr.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"
#include "boot/project/hot_update_loaded_helper.h"
#include "host/log/logger.h"
#include "host/hotcode/app_domain.h"
#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_carrier.h"
#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/loom.h"
#include "hotobjects/managed_dispatch.h"
#include "hotobjects/tools.h"
#include "boot/registration/redirections.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_handler.h"
#include "platform/engine/log/logger.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/unobserved_errors.h"

using namespace Velmor::Core;

namespace {

struct BootState {
    Engine::Ref<InitVelmor> instance;
    bool success = false;
    // What the boots since the last reload installed, so the reload can take it out again.
    std::shared_ptr<Engine::ILogHandler> handlerBeforeBoot;
    std::shared_ptr<Engine::ILogHandler> installedHandler;
    std::vector<Velmor::Connection> unobservedHandlers;
    // Domains torn down by a reload, unloaded once the next boot's domain runs.
    std::vector<Interp::Domain*> retired;
};

BootState& State()
{
    static BootState state;
    return state;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("InitVelmor", Velmor::ProcessState::Stage::Facades, [] { InitVelmor::ResetStatics(); });

// Downloaded code runs only when it carries the signature of the publisher's key; a package that
// ships with the application (Local) or the project's own files (Develop) need none. A signed
// statement of the content tool names the image it verified: only those bytes may then load, and
// when this domain has the binding assemblies they were verified against, they skip the verifier.
// The digest the load requires, if any.
Velmor::Result<std::optional<Crypto::Sha256Digest>> CheckSignature(std::span<uint8_t const> image, std::string_view publicKey, Interp::Domain const& domain)
{
    if (Tolva::AssetComponentConfig::AssetLoadMode != Tolva::AssetLoadMode::Build)
        return std::optional<Crypto::Sha256Digest> {};
    auto signature = DllMgr::GetDllSignatureBytes(InitVelmor::DllName);
    std::string why;
    if (!signature) {
        why = DllMgr::GetDllSignatureInRuntimePath(InitVelmor::DllName) + " is missing";
    } else if (auto verified = VerifyHotAssemblySignature(image, *signature, publicKey); !verified) {
        why = verified.GetError().message;
    } else {
        auto const& statement = verified.Value();
        if (!statement)
            return std::optional<Crypto::Sha256Digest> {};
        if (statement->bindings == domain.BindingsIdentity())
            Interp::Domain::AcceptVerifiedImage(statement->image);
        return std::optional<Crypto::Sha256Digest>(statement->image);
    }
    return Velmor::Error { HostError(HostErrorKind::Verification, why + ": the hot assembly is not run").FullText() };
}

}

InitVelmor::InitVelmor() = default;

InitVelmor::~InitVelmor()
{
    if (VStream::ControllerKey() == &key)
        VStream::SetControllerKey(nullptr);
}

InitVelmor* InitVelmor::Instance()
{
    return State().instance.Get();
}

Interp::Domain* InitVelmor::Appdomain()
{
    return AppDomain::Current();
}

void InitVelmor::SetAppdomain(Interp::Domain* domain)
{
    AppDomain::Set(domain);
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
    // A stream made without a usable key falls back to the live controller's.
    VStream::SetControllerKey(controller ? &controller->key : nullptr);
}

void InitVelmor::ResetStatics()
{
    State() = {};
    AppDomain::Set(nullptr);
    VStream::SetControllerKey(nullptr);
}

void InitVelmor::Awake()
{
    if (auto* previous = Instance(); previous && previous != this)
        Engine::Object::DestroyImmediate(previous->gameObject());
    SetInstance(this);
    Engine::Object::DontDestroyOnLoad(gameObject());
    GameStats::Initialize();
    GameStats::Debug = debug;
}

Velmor::Result<void> InitVelmor::LoadAssembly(Interp::Domain& domain, Interp::Stream& code, Interp::Stream* symbols, Crypto::Sha256Digest const* required)
{
    auto assembly = domain.LoadAssembly(code, symbols, required);
    if (!assembly)
        return assembly.GetError().ToError();
    return {};
}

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
    if (auto installed = HostInstallation::Require("the boot"); !installed)
        throw HostError(HostErrorKind::InvalidOperation, installed.GetError().message);
    auto created = Interp::Domain::Create(int(useJIT));
    if (!created)
        throw HostError(HostErrorKind::InvalidOperation, created.GetError().FullText());
    Interp::Domain& domain = *created.Value();
    SetAppdomain(&domain);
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
            auto required = TRY(CheckSignature(bytes, publicKey, domain));
            _fs = std::make_unique<VStream>(bytes, key);
            if (!symbolBytes.empty())
                _pdb = std::make_unique<Interp::MemoryStream>(Interp::MemoryStream::FromBytes(symbolBytes));
            return LoadAssembly(domain, *_fs, usePdb ? _pdb.get() : nullptr, required ? &*required : nullptr);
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

namespace {

void InvokeHotMethod(std::string_view typeName, std::string_view methodName)
{
    if (auto ran = Tools::InvokeHotMethod(typeName, methodName); !ran)
        throw HostError(HostErrorKind::InvalidOperation, ran.GetError().FullText());
}

// The scene object of the first script component of that engine type name, inactive ones included.
Engine::SceneObject* FirstObjectOf(std::string_view typeName)
{
    for (auto* script : Engine::Object::FindObjectsOfType<Engine::ScriptComponent>(Engine::Object::FindInactive::Include)) {
        if (script->TypeName() == typeName)
            return script->gameObject();
    }
    return nullptr;
}

void DestroyObject(Engine::SceneObject* object)
{
    if (object)
        Engine::Object::DestroyImmediate(object);
}

bool IsCarrier(Engine::ScriptComponent& script, Interp::Domain* domain)
{
    return dynamic_cast<IHotCarrier*>(&script) || (domain && CarriedInstance(script, *domain));
}

}

namespace {

void UnloadRetiredDomains()
{
    Interp::Domain* running = InitVelmor::Appdomain();
    for (Interp::Domain* old : std::exchange(State().retired, {})) {
        if (old == running || old->IsUnloaded())
            continue;
        ManagedDispatch::Forget(*old);
        if (int64_t held = old->LiveHandles(); held > 0)
            Log::PrintWarning("HotReload: native code still holds " + std::to_string(held) + " objects of the previous domain");
        if (auto unloaded = Interp::Domain::Unload(*old); !unloaded)
            Log::PrintError("HotReload: " + unloaded.GetError().FullText());
    }
}

}

void InitVelmor::LoadHotUpdateCallback()
{
    InitVelmor* controller = Instance() ? Instance() : this;
    auto& logger = Engine::Debug::logger();
    auto& state = State();
    if (!state.installedHandler)
        state.handlerBeforeBoot = logger.logHandler;
    logger.logHandler = state.installedHandler = std::make_shared<Logger>(logger.logHandler);
    state.unobservedHandlers.push_back(Tasks::UnobservedErrors::Add([](std::exception_ptr error) { Engine::Debug::LogException(error); }));
    controller->LoadHotFixAssembly();
    StartHotServices();
    InvokeHotMethod(HotMainType, SetupGameMethod);
    ClassBindMgr::Instantiate();
    InvokeHotMethod(HotMainType, RunGameMethod);
    Velmor::Helper::HotUpdateLoadedHelper::Init(Appdomain());
    // Once the new domain runs, the previous ones go, in the next frame: outside any script's call
    // (Mono would abort a thread running code of the domain it unloads) and outside the boot's time.
    if (!State().retired.empty())
        Tasks::MainThread::Post([] { UnloadRetiredDomains(); });
}

void InitVelmor::StartHotServices()
{
    LifeCycleMgr::Initialize();
    Loom::Initialize();
}

void InitVelmor::Shutdown()
{
    Redirections::EndAllInvokes();
}

void InitVelmor::HotReload()
{
    Interp::Domain* domain = Appdomain();
    if (domain && std::find(State().retired.begin(), State().retired.end(), domain) == State().retired.end())
        State().retired.push_back(domain);
    // Carriers of interpreted objects: the component adaptors of active objects first, then every
    // other carrier of the loaded scenes, inactive ones included.
    std::vector<Engine::Ref<Engine::ScriptComponent>> carriers;
    for (auto* script : Engine::Object::FindObjectsOfType<Engine::ScriptComponent>()) {
        if (dynamic_cast<ComponentAdapter::Adaptor*>(script))
            carriers.emplace_back(script);
    }
    for (auto* script : Engine::Object::FindObjectsOfType<Engine::ScriptComponent>(Engine::Object::FindInactive::Include)) {
        if (IsCarrier(*script, domain))
            carriers.emplace_back(script);
    }
    for (auto const& carrier : carriers) {
        if (carrier)
            Engine::Object::DestroyImmediate(carrier.Get());
    }
    // No delayed call may reach the old domain.
    Redirections::CancelAllInvokes();
    Loom::Stop();
    if (auto* scheduler = LifeCycleMgr::Instance())
        scheduler->Reset();
    DestroyObject(FirstObjectOf("Updater"));
    DestroyObject(FirstObjectOf("Velmor.Core.ClassBindMgr"));
    DestroyObject(FirstObjectOf("Velmor.Core.GameStats"));
    if (InitVelmor* controller = Instance())
        DestroyObject(controller->gameObject());
    AssetMgr::RemoveUnusedAssets();
    // The next boot wraps the log and adds the task errors' handler again: the torn-down boots' ones
    // go, so reloads do not stack them up.
    auto& state = State();
    for (auto& connection : state.unobservedHandlers)
        connection.Disconnect();
    state.unobservedHandlers.clear();
    if (state.installedHandler && Engine::Debug::logger().logHandler == state.installedHandler)
        Engine::Debug::logger().logHandler = state.handlerBeforeBoot;
    state.installedHandler.reset();
    state.handlerBeforeBoot.reset();
    SetInstance(nullptr);
    SetSuccess(false);
    if (auto opened = Engine::SceneManager::LoadScene(0, Engine::LoadSceneMode::Single); !opened)
        Log::PrintError("HotReload: " + opened.GetError().message);
    // The packages start over as well: the first scene's updater initialises them again, and one
    // still initialised would keep the manifests, bundles and assembly of the version before, not
    // the ones an update has just brought.
    if (!Tolva::AssetComponent::BundleNameToRuntimeInfo().empty())
        Tolva::AssetComponent::UnInitializeAll();
}
