// frame-1k: one engine frame (a fixed step, the frame pass and the late pass) over 1,000 started
// script components, against a plain loop making the same three virtual calls on the same 1,000
// components (the peer), so the figure is the frame driver's own cost over the calls it makes.
// Time per frame; lower is better.
//
//   bench_platform_engine --figures   prints one line per figure, ours beside the peer
//   bench_platform_engine [gbench flags]   the same work as Google Benchmark cases
#include "bench/figures.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kComponents = 1000;

struct Counting final : Engine::ScriptComponent {
    int64_t calls = 0;
    void FixedUpdate() override { ++calls; }
    void Update() override { ++calls; }
    void LateUpdate() override { ++calls; }
};

struct EngineFrames {
    std::vector<Engine::ScriptComponent*> components;
    EngineFrames()
    {
        Engine::Runtime::Reset();
        for (int i = 0; i < kComponents; ++i)
            components.push_back(Engine::SceneObject::Create("c")->AddComponent<Counting>());
        Engine::Runtime::Step(0.02f); // starts them
    }
    ~EngineFrames() { Engine::Runtime::Reset(); }
    void Frame() { Engine::Runtime::Step(0.02f); }
};

// The same calls on the same objects, without the engine.
struct PlainFrames {
    std::vector<Engine::ScriptComponent*> const& components;
    void Frame()
    {
        for (auto* c : components)
            c->FixedUpdate();
        for (auto* c : components)
            c->Update();
        for (auto* c : components)
            c->LateUpdate();
    }
};

void FrameFigure()
{
    EngineFrames ours;
    PlainFrames peer { ours.components };
    auto seconds = Bench::AlternateRounds(15, 0.05, [&] { ours.Frame(); }, [&] { peer.Frame(); }, 100);
    Bench::Print("frame-1k", { seconds.ours * 1e6, "us" }, { seconds.peer * 1e6, "us" }, seconds.ours / seconds.peer, Bench::Verdict::AtMost(1.5));
}

void EngineFrame(benchmark::State& state)
{
    EngineFrames frames;
    for (auto _ : state)
        frames.Frame();
}

void PlainFrame(benchmark::State& state)
{
    EngineFrames engine;
    PlainFrames frames { engine.components };
    for (auto _ : state)
        frames.Frame();
}

}

BENCHMARK(EngineFrame)->Name("frame-1k/ours");
BENCHMARK(PlainFrame)->Name("frame-1k/peer");

int main(int argc, char** argv)
{
    return Bench::Main(argc, argv, { { "frame-1k", FrameFigure } });
}
