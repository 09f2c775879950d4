// Hot-object service figures, each beside its peer measured in the same run:
//   bench_hotobjects --figures [NAME...]
//     dispatch-10k:       the scheduler's per-frame pass over 10,000 interpreted components with
//                         Update, ns per component, beside one managed loop calling the same
//                         10,000 Update methods through bound delegates;
//     dispatch-10k-churn: the same with one unrelated hierarchy change before every pass (an
//                         object without components turned off or on), on both sides;
//     dispatch-10k-mixed: the same with a third of the items ignored by their predicate and a tenth
//                         adding or removing a task during the pass;
//     physics-500:        one fixed step of 500 dynamic bodies among 50 trigger zones, each body
//                         carrying an interpreted component that counts its trigger
//                         notifications, µs, beside Box2D's own step of a world of the same bodies;
//     bind-1k:            a scene of 1,000 ClassBind records of 5 fields each bound through the
//                         three passes, beside the engine opening the same scene file;
//     ui-click-hot:       a click through the event system (pointer down and up, one frame) on a
//                         button whose descriptor calls an interpreted method, µs per click, beside
//                         the same click on a button of the same scene with a native listener.
#include "startup/host_root.h"
#include "bench/figures.h"
#include "bench/platform/interp/perf_map.h"
#include "hotobjects/class_bind.h"
#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_object_calls.h"
#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/tools.h"
#include "hotobjects/ui/button.h"
#include "boot/init_velmor.h"
#include "boot/registration/registrations.h"
#include "platform/engine/lifecycle/fixed_step_systems.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/transform.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/input.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"
#include "platform/interp/runtime.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times the hot-object scheduler and the class binding passes against simpler peers and prints one
// line for each figure. One managed domain, loaded at start, serves all three figures, while the
// engine and the manager statics are reset before each scene is built. The dispatch figures fill a
// scene with components, time the scheduler's Update over it, then hand the same instances to a
// managed loop. The binding figure loads a generated scene and times Instantiate on it; only there
// is the counting switch on, which makes the replaced operator new tally allocations.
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
    // malloc(0) may return null, which would look like a failure here, so a zero-size request asks
    // for one byte.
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

// Takes a copy, so sorting leaves the caller's samples in order. With 15 samples it returns index
// 7, with 7 samples index 3; the list must not be empty.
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
    for (int round = 0; round < Bench::Rounds(15); round++) {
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
    // Clears what the previous figure left in the engine. The domain is set after ResetStatics, so
    // that the reset cannot wipe it.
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
        // With churnEvery 10, indices 9, 19, 29 and so on match, 1,000 in all. Zero means no
        // Churner, and testing it first keeps the modulo from dividing by zero.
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

// The bodies and zones of physics-500, the same for both worlds: bodies on a grid moving at
// small velocities that bring them in and out of the zones and against each other.
struct PhysicsLayout {
    struct Body {
        float x, y, vx, vy;
    };
    std::vector<Body> bodies;
    std::vector<b2Vec2> zones;
};

PhysicsLayout MakeLayout()
{
    PhysicsLayout layout;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 500; i++)
        layout.bodies.push_back({ float(i % 25) * 1.2f, float(i / 25) * 1.2f, next() * 2 - 1, next() * 2 - 1 });
    for (int i = 0; i < 50; i++)
        layout.zones.push_back({ float(i % 10) * 3.0f, float(i / 10) * 5.0f });
    return layout;
}

void PhysicsStep(Interp::Domain& domain)
{
    PhysicsLayout layout = MakeLayout();
    Engine::Runtime::Reset();
    InitVelmor::ResetStatics();
    InitVelmor::SetAppdomain(&domain);
    LifeCycleMgr::Initialize();
    Physics::Physics2D::SetGravity({ 0, 0 });
    Engine::Runtime::Step(0.02f);
    Interp::Type counter = domain.FindHotType("HotUpdateScripts.TriggerCounter");
    for (size_t i = 0; i < layout.bodies.size(); i++) {
        auto const& b = layout.bodies[i];
        auto* object = Engine::SceneObject::Create("b" + std::to_string(i));
        object->transform()->SetPosition({ b.x, b.y, 0 });
        object->AddComponent<Physics::Rigidbody2D>()->SetVelocity({ b.vx, b.vy });
        object->AddComponent<Physics::CircleCollider2D>()->SetRadius(0.3f);
        if (auto added = ComponentAdapter::AddTo(*object, domain, counter); !added) {
            std::fprintf(stderr, "%s\n", added.GetError().FullText().c_str());
            std::exit(1);
        }
    }
    for (size_t i = 0; i < layout.zones.size(); i++) {
        auto* zone = Engine::SceneObject::Create("z" + std::to_string(i));
        zone->transform()->SetPosition({ layout.zones[i].x, layout.zones[i].y, 0 });
        auto* box = zone->AddComponent<Physics::BoxCollider2D>();
        box->SetSize({ 2, 2 });
        box->SetIsTrigger(true);
    }
    // Walls keep the bodies in the field, so that every round sees a similar crowd.
    std::vector<b2Vec2> corners { { -2, -2 }, { 31, -2 }, { 31, 26 }, { -2, 26 }, { -2, -2 } };
    auto* walls = Engine::SceneObject::Create("walls");
    std::vector<Engine::Vector2> points;
    for (auto c : corners)
        points.push_back({ c.x, c.y });
    walls->AddComponent<Physics::EdgeCollider2D>()->SetPoints(points);
    for (int i = 0; i < 3; i++)
        Engine::Runtime::Step(0.02f);

    // The peer: the same bodies and shapes in a world of Box2D's own, stepped alone.
    b2World world({ 0, 0 });
    for (auto const& b : layout.bodies) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = { b.x, b.y };
        def.linearVelocity = { b.vx, b.vy };
        b2CircleShape circle;
        circle.m_radius = 0.3f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1;
        fixture.friction = 0.4f;
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    for (auto const& z : layout.zones) {
        b2BodyDef def;
        def.position = z;
        b2PolygonShape box;
        box.SetAsBox(1, 1);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.isSensor = true;
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    {
        b2BodyDef def;
        b2ChainShape chain;
        chain.CreateChain(corners.data(), int32(corners.size()), corners.front(), corners.back());
        b2FixtureDef fixture;
        fixture.shape = &chain;
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    for (int i = 0; i < 3; i++)
        world.Step(0.02f, 8, 3);

    // Both worlds step the same number of times in each round, so that they stay at the same
    // simulated time and crowd; the fastest round of each counts.
    Interp::Runtime::CollectGarbage();
    Bench::Pair seconds { 1e30, 1e30 };
    constexpr int kSteps = 50;
    for (int round = 0; round < 21; round++) {
        seconds.ours = std::min(seconds.ours, Bench::Fastest(1, [] {
            for (int i = 0; i < kSteps; i++)
                Engine::FixedStepSystems::RunAll();
        }) / kSteps);
        seconds.peer = std::min(seconds.peer, Bench::Fastest(1, [&] {
            for (int i = 0; i < kSteps; i++)
                world.Step(0.02f, 8, 3);
        }) / kSteps);
    }
    char note[160];
    std::snprintf(note, sizeof note, "%d contacts touching at the end; peer: Box2D's step of the same world without notifications",
        Physics::Physics2D::touchingCount());
    Bench::Print("physics-500", { seconds.ours * 1e6, "us" }, { seconds.peer * 1e6, "us" }, seconds.ours / seconds.peer, Bench::Verdict::AtMost(1.3, note));
    Engine::Runtime::Reset();
}

std::string BindScene()
{
    std::string text = "{\"objects\": [";
    for (size_t i = 0; i < 1000; i++) {
        // Objects take odd ids and their components the even id after: object 0 is 1 with
        // component 2, object 999 is 1999 with component 2000, so no id repeats.
        size_t id = 1 + i * 2;
        // Names the following object and wraps at the end: index 999 gives 1 + (1000 % 1000) * 2 =
        // 1, the first object. Except for that wrap, these references point forward in the text.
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
    for (int round = 0; round < Bench::Rounds(7); round++) {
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

// Two buttons side by side on a 400x200 screen: "Hot" wired by a descriptor to Clicker.Clicked on
// "Target", "Native" with a native listener.
std::string ClickScene()
{
    return R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"id": 2, "kind": "rect"}, "components": [{"id": 3, "type": "Engine.UI.Canvas"}]},
  {"id": 4, "name": "EventSystem", "components": [{"id": 5, "type": "Engine.UI.EventSystem"}]},
  {"id": 6, "name": "Target", "components": [{"id": 7, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [{"className": "Clicker"}]}}]},
  {"id": 10, "name": "Hot", "parent": 1, "transform": {"id": 11, "kind": "rect", "anchoredPosition": [-100, 0], "sizeDelta": [120, 60]},
   "components": [{"id": 12, "type": "Engine.UI.Image"}, {"id": 13, "type": "Velmor.Pro.Runtime.UI.Button", "fields": {"hotEvents": [
     {"classBind": {"$ref": 7}, "className": "HotUpdateScripts.Clicker", "methodName": "Clicked", "sceneObject": {"$ref": 6}}]}}]},
  {"id": 20, "name": "Native", "parent": 1, "transform": {"id": 21, "kind": "rect", "anchoredPosition": [100, 0], "sizeDelta": [120, 60]},
   "components": [{"id": 22, "type": "Engine.UI.Image"}, {"id": 23, "type": "Engine.UI.Button"}]}]})";
}

void UiClickHot(Interp::Domain& domain)
{
    Engine::Runtime::Reset();
    InitVelmor::ResetStatics();
    InitVelmor::SetAppdomain(&domain);
    LifeCycleMgr::Initialize();
    Engine::UI::Screen::SetSize(400, 200);
    if (auto loaded = Engine::SceneManager::LoadSceneFromText(ClickScene(), "click.scene"); !loaded) {
        std::fprintf(stderr, "%s\n", loaded.GetError().message.c_str());
        std::exit(1);
    }
    ClassBindMgr::Instantiate();
    auto* hot = Engine::Object::FindObjectOfType<Velmor::Pro::Runtime::UI::Button>();
    // The descriptor is wired once the binding is gone and its 1 ms wait is over.
    for (int i = 0; i < 1000 && hot->onClick.GetListenerCount() == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Engine::Runtime::Step(1.f / 60.f);
    }
    size_t nativeClicks = 0;
    Engine::SceneObject::Find("Native")->GetComponent<Engine::UI::Button>()->onClick.AddListener([&] { nativeClicks++; });
    auto click = [](Engine::Vector2 at) {
        using Type = Engine::UI::InputEvent::Type;
        for (Type type : { Type::PointerMove, Type::PointerDown, Type::PointerUp }) {
            Engine::UI::InputEvent event;
            event.type = type;
            event.position = at;
            Engine::UI::Input::Enqueue(event);
        }
        Engine::Runtime::Step(1.f / 60.f);
    };
    constexpr int kClicks = 200;
    auto perClick = [&](Engine::Vector2 at) {
        auto start = Clock::now();
        for (int i = 0; i < kClicks; i++)
            click(at);
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kClicks;
    };
    Engine::Vector2 hotAt { 100, 100 }, nativeAt { 300, 100 };
    perClick(hotAt);
    perClick(nativeAt);
    Interp::Runtime::CollectGarbage();
    std::vector<double> ours, peer;
    // Alternating rounds, so that both sides see the same load of the machine.
    for (int round = 0; round < 15; round++) {
        ours.push_back(perClick(hotAt));
        peer.push_back(perClick(nativeAt));
    }
    auto clicker = Tools::GetHotComponent(Engine::SceneObject::Find("Target"), "HotUpdateScripts.Clicker");
    int64_t hotClicks = -1;
    if (!clicker.empty()) {
        if (auto counted = domain.GetMember(Interp::Value(clicker.front()), "clicks"))
            hotClicks = counted.Value().template AsNumber<int64_t>().value_or(-1);
    }
    size_t expected = size_t(kClicks) * 16;
    if (hotClicks != int64_t(expected) || nativeClicks != expected) {
        std::fprintf(stderr, "ui-click-hot: %lld interpreted and %zu native clicks arrived of %zu\n", (long long)hotClicks, nativeClicks, expected);
        Bench::MarkFailed();
    }
    double o = Median(ours), p = Median(peer);
    Bench::Print("ui-click-hot", { o, "µs" }, { p, "µs" }, o / p,
        Bench::Verdict::AtMost(1.5, "a frame with one click each, medians of alternating rounds; peer: the same click on a button with a native listener"));
}

}

int main(int argc, char** argv)
{
    Bench::WritePerfMapWhenAsked();
    Interp::Domain* domain = LoadFixture();
    // The adaptors as the boot registers them.
    Velmor::Core::RegisterAdaptors().Register(*domain);
    int status = Bench::Main(argc, argv, {
        { "dispatch-10k", [&] { Dispatch(*domain); } },
        { "dispatch-10k-churn", [&] { DispatchChurn(*domain); } },
        { "dispatch-10k-mixed", [&] { DispatchMixed(*domain); } },
        { "bind-1k", [&] { Bind(*domain); } },
        { "physics-500", [&] { PhysicsStep(*domain); } },
        { "ui-click-hot", [&] { UiClickHot(*domain); } },
    });
    Engine::Runtime::Reset();
    return status;
}
