// boot-cold, instantiate-100, hot-reload-50 and symbols-dispatch-10k (bench_boot --figures [NAME...];
// `--figures probe` prints what a bare domain costs instead):
// - boot-cold: LoadHotUpdateCallback from its start to HotUpdateLoadedHelper.Init with a 1 MiB hot
//   assembly and a game scene of 200 bindings, as a device boots: Build mode, the package packed and
//   signed by velmor pack at build time (so the verifier ran there, and its signed statement
//   vouches for the image), decrypted through VStream; peer: the same boot again in this process.
//   The split (decrypt, load, registrations, bindings, entries) is measured piece by piece, and the
//   same boot with the JIT compiling every method at load shows what the lazy flag saves.
// - instantiate-100: cloning a scene object that carries 10 interpreted components through the
//   interpreted Instantiate, against the engine cloning one with 10 native components (medians of
//   7 alternating rounds of 100).
// - hot-reload-50: 50 boot and HotReload cycles; resident memory growth per cycle after the first
//   (goal <= 0.25 MiB), and the 50th boot's time against the 1st.
// - symbols-dispatch-10k: one managed call running 10,000 small Update methods, with the assembly's
//   symbols loaded (no inlining) against without.
#include "bench/figures.h"
#include "bench/platform/interp/perf_map.h"
#include "boot/init_velmor.h"
#include "boot/load_ostrel.h"
#include "host/hotcode/dll_mgr.h"
#include "host/hotcode/v_stream.h"
#include "startup/host_root.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/engine/log/logger.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_handler.h"
#include "platform/engine/application.h"
#include "platform/tasks/block_on.h"
#include "platform/crypto/ed25519.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"
#include "platform/interp/runtime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Interp::Value;

namespace {

constexpr char const* kKey = "0123456789abcdef";

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<uint8_t> ReadBytes(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), {} };
}

double ResidentMiB()
{
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Swallows the log: the figures are the output.
struct Quiet final : Engine::ILogHandler {
    void LogFormat(Engine::LogType, Engine::Object*, std::string_view, std::span<std::string const>) override { }
    void LogException(Engine::ExceptionInfo const&, Engine::Object*) override { }
};

class NativePart final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Bench.NativePart"; }
    int value = 0;
};

// A project folder with the hot assembly where Develop mode reads it, the first scene with the
// controller and a game scene of 200 bindings.
class Project {
public:
    Project()
        : _dir(fs::temp_directory_path() / ("velmor-boot-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(_dir / "Assets/HotUpdateResources/Dll/Hidden~");
        _previous = fs::current_path();
        fs::current_path(_dir);
        fs::copy_file(fs::path(VELMOR_BOOT_BENCH_DIR) / "BootBench.dll", Velmor::Core::DllMgr::GetDllInEditorPath("HotUpdateScripts"), fs::copy_options::overwrite_existing);
        std::ofstream("First.scene") << R"({"objects":[{"id":1,"name":"Boot","components":[{"id":2,"type":"InitVelmor","fields":{"key":")" << kKey << R"("}}]}]})";
        nlohmann::json objects = nlohmann::json::array();
        for (int i = 0; i < 200; i++) {
            nlohmann::json fields = nlohmann::json::array({
                { { "fieldName", "a" }, { "fieldType", 0 }, { "value", std::to_string(i) } },
                { { "fieldName", "b" }, { "fieldType", 1 }, { "value", "text" } },
                { { "fieldName", "c" }, { "fieldType", 0 }, { "value", "2.5" } },
                { { "fieldName", "d" }, { "fieldType", 2 }, { "value", "true" } },
            });
            nlohmann::json record = { { "className", "Bound" }, { "fields", fields } };
            objects.push_back({ { "id", 10 + 2 * i }, { "name", "Bound" + std::to_string(i) },
                { "components", nlohmann::json::array({ { { "id", 11 + 2 * i }, { "type", "Velmor.Core.ClassBind" }, { "fields", { { "scriptsToBind", nlohmann::json::array({ record }) } } } } }) } });
        }
        std::ofstream("Game.scene") << nlohmann::json({ { "objects", objects } }).dump();
        Engine::SceneManager::SetBuildList({ (_dir / "First.scene").string(), (_dir / "Game.scene").string() });
    }
    ~Project()
    {
        fs::current_path(_previous);
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }

private:
    fs::path _dir;
    fs::path _previous;
};

// Opens the first and the game scene, then boots; the boot's time in ms.
double BootOnce(InitVelmor::OstrelJITFlag jit = InitVelmor::OstrelJITFlag::JITOnDemand)
{
    (void)Engine::SceneManager::LoadScene(0);
    (void)Engine::SceneManager::LoadScene(1);
    InitVelmor* controller = InitVelmor::Instance();
    controller->useJIT = jit;
    auto start = Clock::now();
    controller->LoadHotUpdateCallback();
    return Ms(start);
}

void Figure(char const* name, double ours, double peer, std::string_view unit, Bench::Verdict const& verdict)
{
    Bench::Print(name, { ours, unit, 3 }, { peer, unit, 3 }, peer > 0 ? ours / peer : 0.0, verdict);
}

// Marks the end of the registrations of a boot (the added classes run after the host's own).
Clock::time_point g_registrationsDone;
struct Marker final : Velmor::Interface::IRegisterHelper {
    void Register(Interp::Domain&) override { g_registrationsDone = Clock::now(); }
};

// The package velmor pack made at build time, initialised as a download in the data directory; the
// mode goes back to Develop (the other figures' project) when this ends.
struct Device {
    Device()
    {
        Engine::Application::SetPersistentDataPath((fs::path(VELMOR_BOOT_BENCH_DIR) / "device").string());
        Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Build;
        Tolva::AssetComponentConfig::DefaultBundlePackageName = "Main";
        ready = Tasks::BlockOn(Tolva::AssetComponent::Initialize("Main"));
        auto key = ReadBytes(fs::path(VELMOR_BOOT_BENCH_DIR) / "keys/release.pub");
        publicKey.assign(key.begin(), key.end());
        // The updater checked the version log's signature with this key before the boot, as on a
        // device: the crypto library is up when the boot starts.
        auto log = ReadBytes(fs::path(VELMOR_BOOT_BENCH_DIR) / "device/Main/VersionLogs.txt");
        auto signature = ReadBytes(fs::path(VELMOR_BOOT_BENCH_DIR) / "device/Main/VersionLogs.txt.sig");
        auto decoded = Crypto::DecodeEd25519PublicKey(key);
        ready = ready && decoded && Crypto::Ed25519Verify(log, signature, decoded.Value());
    }
    ~Device()
    {
        Tolva::AssetComponent::UnInitializeAll();
        Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Develop;
    }
    bool ready = false;
    std::string publicKey;
};

// Opens the first and the game scene and gives the controller the device's public key. A hot
// reload uninitialised the package; the updater of the first scene initialises it again, as here.
void OpenScenes(Device const& device)
{
    if (!Tolva::AssetComponent::BundleNameToRuntimeInfo().contains("Main"))
        (void)Tasks::BlockOn(Tolva::AssetComponent::Initialize("Main"));
    (void)Engine::SceneManager::LoadScene(0);
    (void)Engine::SceneManager::LoadScene(1);
    InitVelmor::Instance()->publicKey = device.publicKey;
}

void BootCold()
{
    ScopedRegistrationClass marker("Bench.Marker", [] () -> std::unique_ptr<Velmor::Interface::IRegisterHelper> { return std::make_unique<Marker>(); });
    Device device;
    if (!device.ready) {
        std::fprintf(stderr, "boot-cold: the bench's package in %s/device does not initialise\n", VELMOR_BOOT_BENCH_DIR);
        return;
    }
    OpenScenes(device);
    auto start = Clock::now();
    InitVelmor::Instance()->LoadHotUpdateCallback();
    double total = Ms(start);
    double throughRegistrations = std::chrono::duration<double, std::milli>(g_registrationsDone - start).count();
    double afterRegistrations = total - throughRegistrations;
    bool booted = InitVelmor::Success();
    InitVelmor::HotReload();
    // The same boot again in this process: what stays once the process is warm.
    OpenScenes(device);
    auto warmStart = Clock::now();
    InitVelmor::Instance()->LoadHotUpdateCallback();
    double warm = Ms(warmStart);
    InitVelmor::HotReload();
    if (!booted) {
        std::fprintf(stderr, "boot-cold: the boot did not load the hot assembly\n");
        return;
    }

    // Decrypting and registering alone; the load is the rest of the time up to the registrations' end.
    auto plain = ReadBytes(fs::path(VELMOR_BOOT_BENCH_DIR) / "BootBench.dll");
    auto encrypted = plain;
    Velmor::Core::DllMgr::SimulateEncryption(encrypted, kKey);
    start = Clock::now();
    Velmor::Core::VStream stream(encrypted, kKey);
    std::vector<std::byte> decrypted(size_t(stream.Length()));
    (void)stream.Read(decrypted);
    double decrypt = Ms(start);
    auto domain = Interp::Domain::Create();
    Interp::MemoryStream code(Interp::MemoryStream::FromBytes(plain));
    (void)domain.Value()->LoadAssembly(code);
    start = Clock::now();
    LoadOstrel::InitializeOstrel(*domain.Value());
    double registrations = Ms(start);
    double load = throughRegistrations - registrations - decrypt;

    // With every method compiled at load.
    OpenScenes(device);
    InitVelmor::Instance()->useJIT = InitVelmor::OstrelJITFlag::JITImmediately;
    auto immediateStart = Clock::now();
    InitVelmor::Instance()->LoadHotUpdateCallback();
    double immediate = Ms(immediateStart);
    InitVelmor::HotReload();

    char note[300];
    std::snprintf(note, sizeof note, "cold boot against the same boot warm; decrypt %.2f, load %.2f, registrations %.2f, services, entries and bindings %.2f ms; compiling every method at load instead %.1f ms",
        decrypt, load, registrations, afterRegistrations, immediate);
    Figure("boot-cold", total, warm, "ms", Bench::Verdict::Report(note));
}

void Instantiate100()
{
    BootOnce();
    Interp::Domain& domain = *InitVelmor::Appdomain();
    auto* source = Engine::SceneObject::Create("Parts");
    (void)domain.InvokeStatic("HotUpdateScripts.Spawner", "AddParts", std::vector<Value> { Value(source->GetId()) });
    Engine::Runtime::Step(0.02f);
    auto* native = Engine::SceneObject::Create("NativeParts");
    for (int i = 0; i < 10; i++)
        native->AddComponent<NativePart>();
    std::vector<Value> argument { Value(source->GetId()) };
    // A warm-up clone of each, then rounds of 100 of each, alternating; the copies go after each
    // round, outside the timing, so every round clones into the same scene.
    (void)domain.InvokeStatic("HotUpdateScripts.Spawner", "Clone", argument);
    Engine::Object::Instantiate(native);
    std::vector<double> oursRounds, peerRounds;
    std::vector<Engine::SceneObject*> copies;
    auto clear = [&] {
        for (auto* copy : copies)
            Engine::Object::DestroyImmediate(copy);
        copies.clear();
        Engine::Runtime::Step(0.02f);
    };
    for (int round = 0; round < Bench::Rounds(7); round++) {
        auto start = Clock::now();
        for (int i = 0; i < 100; i++) {
            auto made = domain.InvokeStatic("HotUpdateScripts.Spawner", "Clone", argument);
            if (made && made.Value().AsEngineObject())
                copies.push_back(dynamic_cast<Engine::SceneObject*>(Engine::Object::Find(*made.Value().AsEngineObject())));
        }
        oursRounds.push_back(Ms(start) * 1000.0 / 100.0);
        std::erase(copies, nullptr);
        clear();
        start = Clock::now();
        for (int i = 0; i < 100; i++)
            copies.push_back(Engine::Object::Instantiate(native));
        peerRounds.push_back(Ms(start) * 1000.0 / 100.0);
        clear();
    }
    std::sort(oursRounds.begin(), oursRounds.end());
    std::sort(peerRounds.begin(), peerRounds.end());
    double ours = oursRounds[oursRounds.size() / 2];
    double peer = peerRounds[peerRounds.size() / 2];
    InitVelmor::HotReload();
    Figure("instantiate-100", ours, peer, "us", Bench::Verdict::AtMost(4));
}

void HotReload50()
{
    std::vector<double> boots;
    std::vector<double> resident;
    for (int cycle = 0; cycle < 50; cycle++) {
        boots.push_back(BootOnce());
        InitVelmor::HotReload();
        Engine::Runtime::Step(0.02f);
        Interp::Runtime::CollectGarbage();
        resident.push_back(ResidentMiB());
    }
    double growth = (resident.back() - resident.front()) / double(resident.size() - 1);
    char note[160];
    std::snprintf(note, sizeof note, "boot of the 50th %.1f ms against the 1st %.1f ms, resident %.0f MiB after the 1st, %.0f MiB after the 50th",
        boots.back(), boots.front(), resident.front(), resident.back());
    Figure("hot-reload-50", growth, 0.25, "MiB/cycle", Bench::Verdict::AtMost(1, note));
}

// ns per Update of one managed loop over 10,000 objects in a domain loaded with or without symbols.
double DispatchNs(bool symbols)
{
    auto domain = Interp::Domain::Create();
    Interp::MemoryStream code(Interp::MemoryStream::FromBytes(ReadBytes(fs::path(VELMOR_BOOT_BENCH_DIR) / "BootBench.dll")));
    Interp::MemoryStream pdb(Interp::MemoryStream::FromBytes(ReadBytes(fs::path(VELMOR_BOOT_BENCH_DIR) / "BootBench.dll.mdb")));
    (void)domain.Value()->LoadAssembly(code, symbols ? &pdb : nullptr);
    Interp::Domain& d = *domain.Value();
    (void)d.InvokeStatic("HotUpdateScripts.Loop", "Make", std::vector<Value> { Value(int32_t(10000)) });
    double best = 1e30;
    for (int round = 0; round < 200; round++) {
        auto start = Clock::now();
        (void)d.InvokeStatic("HotUpdateScripts.Loop", "Run");
        best = std::min(best, Ms(start) * 1e6 / 10000.0);
    }
    return best;
}

// Resident growth of bare domains: created only, and created with the hot image loaded.
void DomainProbe()
{
    auto plain = ReadBytes(fs::path(VELMOR_BOOT_BENCH_DIR) / "BootBench.dll");
    for (int withImage = 0; withImage < 2; withImage++) {
        double before = 0;
        for (int i = 0; i < 21; i++) {
            auto domain = Interp::Domain::Create();
            if (withImage) {
                Interp::MemoryStream code(Interp::MemoryStream::FromBytes(plain));
                auto start = Clock::now();
                (void)domain.Value()->LoadAssembly(code);
                if (i == 20)
                    std::printf("load %.1f ms\n", Ms(start));
            }
            Interp::Runtime::CollectGarbage();
            if (i == 0)
                before = ResidentMiB();
        }
        std::printf("probe %s: %.2f MiB per domain\n", withImage ? "with image" : "bare", (ResidentMiB() - before) / 20);
    }
}

void SymbolsDispatch()
{
    double without = DispatchNs(false);
    double with = DispatchNs(true);
    Figure("symbols-dispatch-10k", with, without, "ns", Bench::Verdict::Report("symbols loaded, so no inlining, against without symbols"));
}

}

int main(int argc, char** argv)
{
    Bench::WritePerfMapWhenAsked();
    Engine::Runtime::Reset();
    Engine::Debug::logger().logHandler = std::make_shared<Quiet>();
    if (auto installed = Velmor::Startup::InstallHost(); !installed) {
        std::fprintf(stderr, "%s\n", installed.GetError().message.c_str());
        return 1;
    }
    Engine::ComponentRegistry::Register<NativePart>("Bench.NativePart");
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Develop;
    Project project;
    // First: the boot is measured cold, before any other figure loads the assembly.
    return Bench::Main(argc, argv, {
        { "boot-cold", BootCold },
        { "symbols-dispatch-10k", SymbolsDispatch },
        { "instantiate-100", Instantiate100 },
        { "hot-reload-50", HotReload50 },
        { "probe", DomainProbe, true },
    });
}
