// Hot-object service figures, each beside its peer measured in the same run:
//   bench_hotobjects --figures [NAME...]
//     dispatch-10k:       the scheduler's per-frame pass over 10,000 interpreted components with
//                         Update, ns per component, beside one managed loop calling the same
//                         10,000 Update methods through bound delegates;
//     dispatch-10k-churn: the same with one unrelated hierarchy change before every pass (an
//                         object without components turned off or on), on both sides;
//     dispatch-10k-mixed: the same with a third of the items ignored by their predicate and a tenth
//                         adding or removing a task during the pass;
//     bind-1k:            a scene of 1,000 ClassBind records of 5 fields each bound through the
//                         three passes, beside the engine opening the same scene file.
#include "startup/host_root.h"
#include "bench/figures.h"
#include "hotobjects/class_bind.h"
#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_object_calls.h"
#include "hotobjects/life_cycle_mgr.h"
#include "boot/init_velmor.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"
#include "platform/interp/runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_counting { false };
std::atomic<size_t> g_allocations { 0 };
std::atomic<size_t> g_allocatedBytes { 0 };

}

// The replaced operator new allocates with malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        g_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
using namespace Velmor::Core;

constexpr size_t kComponents = 10000;

Interp::Domain* LoadFixture()
{
    if (auto installed = Velmor::Startup::InstallHost(); !installed) {
        std::fprintf(stderr, "%s\n", installed.GetError().message.c_str());
        std::exit(1);
    }
    auto created = Interp::Domain::Create();
    if (!created) {
        std::fprintf(stderr, "%s\n", created.GetError().FullText().c_str());
        std::exit(1);
    }
    std::filesystem::path dir = VELMOR_BENCH_HOTOBJECTS_DIR;
    std::ifstream file(dir / "HotUpdateScripts.dll", std::ios::binary);
    std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file), {} };
    auto code = Interp::MemoryStream::FromBytes(bytes);
    if (auto loaded = created.Value()->LoadAssembly(code); !loaded) {
        std::fprintf(stderr, "%s\n", loaded.GetError().FullText().c_str());
        std::exit(1);
    }
    return created.Value();
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// ns per component of one call of `pass`, the median of rounds of repetitions.
template<typename F>
double PerComponent(F&& pass, size_t components)
{
    for (int i = 0; i < 20; i++)
        pass();
    // From a collected heap, as a running game after its first minor collection.
    Interp::Runtime::CollectGarbage();
    std::vector<double> samples;
    for (int round = 0; round < 15; round++) {
        auto start = Clock::now();
        for (int i = 0; i < 20; i++)
            pass();
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        samples.push_back(ns / 20.0 / double(components));
    }
    return Median(samples);
}

struct Scene {
    std::vector<Interp::Instance> instances;
};

// 10,000 activated components of `typeName`; every `churnEvery`-th one a Churner instead.
Scene Populate(Interp::Domain& domain, size_t churnEvery)
{
    Engine::Runtime::Reset();
    InitVelmor::ResetStatics();
    InitVelmor::SetAppdomain(&domain);
    LifeCycleMgr::Initialize();
    Engine::Runtime::Step(0.02f);
    Scene scene;
    Interp::Type mover = domain.FindHotType("HotUpdateScripts.Mover");
    Interp::Type churner = domain.FindHotType("HotUpdateScripts.Churner");
    for (size_t i = 0; i < kComponents; i++) {
        auto* object = Engine::SceneObject::Create("c" + std::to_string(i));
        Interp::Type type = churnEvery && i % churnEvery == churnEvery - 1 ? churner : mover;
        auto added = ComponentAdapter::AddTo(*object, domain, type);
        if (!added) {
            std::fprintf(stderr, "%s\n", added.GetError().FullText().c_str());
            std::exit(1);
        }
        scene.instances.push_back(added.Value()->ILInstance());
    }
    for (int i = 0; i < 3; i++)
        Engine::Runtime::Step(0.02f);
    return scene;
}

double PeerLoop(Interp::Domain& domain, Scene const& scene, Engine::SceneObject* churn = nullptr)
{
    std::vector<Interp::Value> values(scene.instances.begin(), scene.instances.end());
    auto array = domain.CreateArray(domain.FindType("System.Object"), values);
    auto prepared = domain.InvokeStatic("HotUpdateScripts.Peer", "Prepare", std::vector<Interp::Value> { Interp::Value(array.Value()) });
    if (!prepared) {
        std::fprintf(stderr, "%s\n", prepared.GetError().FullText().c_str());
        std::exit(1);
    }
    auto runAll = domain.FindHotType("HotUpdateScripts.Peer").FindMethod("RunAll", 0);
    auto call = Interp::BoundCall::Create(domain, Interp::Value(), *runAll);
    return PerComponent([&] {
        if (churn)
            churn->SetActive(!churn->activeSelf());
        (void)call.Value().Invoke();
    }, kComponents);
}

void Dispatch(Interp::Domain& domain)
{
    Scene scene = Populate(domain, 0);
    auto* scheduler = LifeCycleMgr::Instance();
    double ours = PerComponent([&] { scheduler->Update(); }, kComponents);
    double peer = PeerLoop(domain, scene);
    Bench::Print("dispatch-10k", { ours, "ns" }, { peer, "ns" }, ours / peer, Bench::Verdict::AtMost(2));
}

void DispatchChurn(Interp::Domain& domain)
{
    Scene scene = Populate(domain, 0);
    auto* scheduler = LifeCycleMgr::Instance();
    auto* unrelated = Engine::SceneObject::Create("unrelated");
    double ours = PerComponent([&] {
        unrelated->SetActive(!unrelated->activeSelf());
        scheduler->Update();
    }, kComponents);
    double peer = PeerLoop(domain, scene, unrelated);
    Bench::Print("dispatch-10k-churn", { ours, "ns" }, { peer, "ns" }, ours / peer, Bench::Verdict::AtMost(2));
}

void DispatchMixed(Interp::Domain& domain)
{
    Scene scene = Populate(domain, 10);
    auto* scheduler = LifeCycleMgr::Instance();
    // A third pending activation: their items are skipped by the pass's ignore predicate.
    for (size_t i = 0; i < scene.instances.size(); i += 3)
        scheduler->AddAwakeItem(scene.instances[i], {});
    double ours = PerComponent([&] { scheduler->Update(); }, kComponents);
    double peer = PeerLoop(domain, scene);
    Bench::Print("dispatch-10k-mixed", { ours, "ns" }, { peer, "ns" }, ours / peer,
        Bench::Verdict::Report("a third ignored, a tenth adding or removing a task each pass; peer: every Update from one managed loop"));
}

std::string BindScene()
{
    std::string text = "{\"objects\": [";
    for (size_t i = 0; i < 1000; i++) {
        size_t id = 1 + i * 2;
        size_t next = 1 + ((i + 1) % 1000) * 2;
        if (i)
            text += ",";
        text += "{\"id\": " + std::to_string(id) + ", \"name\": \"o" + std::to_string(i) + "\", \"components\": [{\"id\": "
            + std::to_string(id + 1) + ", \"type\": \"Velmor.Core.ClassBind\", \"fields\": {\"scriptsToBind\": [{\"className\": \"Holder\", \"fields\": ["
            + "{\"fieldName\": \"count\", \"fieldType\": 0, \"value\": \"" + std::to_string(i) + "\"},"
            + "{\"fieldName\": \"label\", \"fieldType\": 1, \"value\": \"holder " + std::to_string(i) + "\"},"
            + "{\"fieldName\": \"go\", \"fieldType\": 3, \"sceneObject\": {\"$ref\": " + std::to_string(next) + "}},"
            + "{\"fieldName\": \"tr\", \"fieldType\": 4, \"sceneObject\": {\"$ref\": " + std::to_string(id) + "}},"
            + "{\"fieldName\": \"next\", \"fieldType\": 4, \"sceneObject\": {\"$ref\": " + std::to_string(next) + "}}]}]}}]}";
    }
    return text + "]}";
}

void Bind(Interp::Domain& domain)
{
    std::string scene = BindScene();
    std::vector<double> bindMs, loadMs;
    size_t allocations = 0, bytes = 0;
    for (int round = 0; round < 7; round++) {
        Engine::Runtime::Reset();
        InitVelmor::ResetStatics();
        InitVelmor::SetAppdomain(&domain);
        LifeCycleMgr::Initialize();
        auto loadStart = Clock::now();
        auto loaded = Engine::SceneManager::LoadSceneFromText(scene, "bind.scene");
        loadMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count());
        if (!loaded) {
            std::fprintf(stderr, "%s\n", loaded.GetError().message.c_str());
            std::exit(1);
        }
        g_allocations = 0;
        g_allocatedBytes = 0;
        g_counting = true;
        auto start = Clock::now();
        ClassBindMgr::Instantiate();
        bindMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        g_counting = false;
        allocations = g_allocations;
        bytes = g_allocatedBytes;
    }
    double ours = Median(bindMs), peer = Median(loadMs);
    char note[200];
    std::snprintf(note, sizeof note, "%zu native allocations, %.1f KiB, in the three passes of 1,000 records of 5 fields; peer: the engine opening the same scene file",
        allocations, double(bytes) / 1024.0);
    Bench::Print("bind-1k", { ours, "ms" }, { peer, "ms" }, ours / peer, Bench::Verdict::AtMost(0.8, note));
}

}

int main(int argc, char** argv)
{
    Interp::Domain* domain = LoadFixture();
    (void)RegisterHotObjectAdaptors(*domain);
    int status = Bench::Main(argc, argv, {
        { "dispatch-10k", [&] { Dispatch(*domain); } },
        { "dispatch-10k-churn", [&] { DispatchChurn(*domain); } },
        { "dispatch-10k-mixed", [&] { DispatchMixed(*domain); } },
        { "bind-1k", [&] { Bind(*domain); } },
    });
    Engine::Runtime::Reset();
    return status;
}
