// frame-1k: one engine frame (a fixed step, the frame pass and the late pass) over 1,000 started
// script components, against a plain loop making the same three virtual calls on the same 1,000
// components (the peer), so the figure is the frame driver's own cost over the calls it makes.
// Time per frame; lower is better.
//
//   bench_platform_engine --figures   prints one line per figure, ours beside the peer
//   bench_platform_engine [gbench flags]   the same work as Google Benchmark cases
#include "platform/engine/runtime.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/script_component.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// Microseconds per frame over about `seconds`.
template<typename Frames>
double Measure(Frames& frames, double seconds)
{
    using Clock = std::chrono::steady_clock;
    int64_t count = 0;
    auto start = Clock::now();
    std::chrono::duration<double> elapsed {};
    do {
        for (int i = 0; i < 100; ++i)
            frames.Frame();
        count += 100;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < seconds);
    return elapsed.count() * 1e6 / double(count);
}

// Ours and the peer alternate in short rounds; the best round of each counts (other load on the
// machine only ever slows a round down).
void FrameFigure()
{
    EngineFrames ours;
    PlainFrames peer { ours.components };
    double bestOurs = 1e30, bestPeer = 1e30;
    for (int round = 0; round < 15; ++round) {
        bestOurs = std::min(bestOurs, Measure(ours, 0.05));
        bestPeer = std::min(bestPeer, Measure(peer, 0.05));
    }
    std::printf("frame-1k: ours %.2f us, peer %.2f us, ratio %.2f (goal <= 1.5)\n", bestOurs, bestPeer, bestOurs / bestPeer);
    std::fflush(stdout);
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
    if (argc >= 2 && std::strcmp(argv[1], "--figures") == 0) {
        FrameFigure();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
