// IL runtime bridge figures, each beside its peer measured in the same run:
//   bench_platform_interp [--suspend=preemptive|hybrid] --figures [NAME...]
//     hot-call: a parameterless managed instance method called through the bridge (BoundCall)
//               against a bare unmanaged-thunk call of the same method.
//     boot-domain: creating a domain and loading a ~1 MiB hot assembly into it through a stream,
//                  beside Mono alone opening the same file in a new domain.
// Without --figures it runs the same jobs as Google benchmarks.

#include "bench/figures.h"
#include "platform/interp/bound_call.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_binding.h"
#include "platform/interp/memory_stream.h"
#include "platform/interp/runtime.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace Interp;

namespace {

using Bench::Clock;

// Measures what the bridge adds to a managed method call and to booting a domain, each beside the
// same operation done through Mono's own API. The runtime is started first, with the suspend mode
// from the command line, because the domains are created in it. The call figures share one lazily
// built object that holds the managed target, its bound call and its raw thunk; the boot figures
// make a new domain for each sample. With the figures option the program prints its results
// itself, otherwise it passes the remaining arguments to Google Benchmark.
std::vector<std::byte> ReadBytes(char const* name)
{
    std::ifstream file(std::string(VELMOR_BENCH_INTERP_DIR) + "/" + name, std::ios::binary);
    std::vector<char> chars { std::istreambuf_iterator<char>(file), {} };
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

[[noreturn]] void Fail(char const* what, Error const& error)
{
    std::fprintf(stderr, "%s: %s\n", what, error.FullText().c_str());
    std::exit(1);
}

template<typename T>
T Must(char const* what, Result<T> result)
{
    if (!result)
        Fail(what, result.GetError());
    // A void result has no value to hand out, so this branch is left out at compile time for it.
    if constexpr (!std::is_void_v<T>)
        return std::move(result).Value();
}

// The counter object both calls go to, its Tick method and the method's bare thunk.
struct HotCall {
    Domain* domain = nullptr;
    Instance counter;
    Method tick;
    BoundCall bound;
    uint32_t pin = 0;
    MonoObject* raw = nullptr;
    // A thunk takes the target object first and, as its last argument, an address where an
    // exception thrown by the method is stored.
    void (*thunk)(MonoObject*, MonoException**) = nullptr;

    // Each step needs the ones before: the type comes from the loaded assembly, the instance from
    // the type, and the bound call from instance and method. A failed step wrapped in Must ends
    // the program.
    HotCall()
    {
        domain = Must("domain", Domain::Create());
        MemoryStream code(ReadBytes("Counter.dll"));
        Must("load", domain->LoadAssembly(code));
        Type type = domain->FindType("Bench.Counter");
        counter = Must("create", domain->CreateInstance(type));
        tick = *type.FindMethod("Tick", 0);
        bound = Must("bind", BoundCall::Create(*domain, Value(counter), tick));
        // Pinning keeps the collector from moving or freeing the object. raw is a bare pointer
        // that the collector does not update, so it stays valid only while this handle exists.
        pin = mono_gchandle_new(counter.Get(), true);
        raw = mono_gchandle_get_target(pin);
        thunk = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(mono_method_get_unmanaged_thunk(tick.Raw()));
    }

    void Ours(int64_t count) const
    {
        for (int64_t i = 0; i < count; i++) {
            auto result = bound.Invoke();
            benchmark::DoNotOptimize(result);
        }
    }

    void Peer(int64_t count) const
    {
        for (int64_t i = 0; i < count; i++) {
            MonoException* exception = nullptr;
            thunk(raw, &exception);
            benchmark::DoNotOptimize(exception);
        }
    }

    // Goes through the domain with the method instead of a prepared call. The target is wrapped
    // once, outside the loop, so only the invocation itself is repeated.
    void Generic(int64_t count) const
    {
        Value target(counter);
        for (int64_t i = 0; i < count; i++) {
            auto result = domain->Invoke(tick, target);
            benchmark::DoNotOptimize(result);
        }
    }
};

// Built on the first call and kept until exit, so its users share one domain and one counter. The
// runtime must be running by then.
HotCall& Hot()
{
    static HotCall hot;
    return hot;
}

// Ours and the peer alternate in short rounds so that both see the same machine; the best round of
// each is reported (other load only ever slows a round down).
void HotCallFigure()
{
    HotCall& hot = Hot();
    constexpr int64_t kCalls = 200000;
    hot.Ours(kCalls);
    hot.Peer(kCalls);
    double ours = 1e9, peer = 1e9, generic = 1e9;
    for (int round = 0; round < 25; round++) {
        ours = std::min(ours, Bench::Fastest(1, [&] { hot.Ours(kCalls); }) * 1e9 / double(kCalls));
        peer = std::min(peer, Bench::Fastest(1, [&] { hot.Peer(kCalls); }) * 1e9 / double(kCalls));
        generic = std::min(generic, Bench::Fastest(1, [&] { hot.Generic(kCalls / 4); }) * 1e9 / double(kCalls / 4));
    }
    char const* mode = Runtime::GetSuspendMode() == SuspendMode::Preemptive ? "preemptive" : "hybrid";
    Bench::Print("hot-call", { ours, "ns", 1 }, { peer, "ns", 1 }, ours / peer, Bench::Verdict::AtMost(1.5));
    std::printf("  (suspend mode %s; Domain::Invoke by method, handle lookup each call: %.1f ns)\n", mode, generic);
    std::fflush(stdout);
}

double BootDomainMilliseconds(std::vector<std::byte> const& image, int jitFlags)
{
    auto start = Clock::now();
    Domain* domain = Must("domain", Domain::Create(jitFlags));
    MemoryStream code(image);
    Must("load", domain->LoadAssembly(code));
    return Bench::SecondsSince(start) * 1e3;
}

// Mono alone: a new domain opening the same assembly from its file.
double BareBootMilliseconds()
{
    static int count = 0;
    std::string name = "bare " + std::to_string(++count);
    std::string path = std::string(VELMOR_BENCH_INTERP_DIR) + "/HotUpdateScripts.dll";
    auto start = Clock::now();
    MonoDomain* domain = mono_domain_create_appdomain(name.data(), nullptr);
    MonoDomain* previous = mono_domain_get();
    mono_domain_set(domain, false);
    MonoAssembly* assembly = mono_domain_assembly_open(domain, path.c_str());
    mono_domain_set(previous, false);
    double elapsed = Bench::SecondsSince(start) * 1e3;
    if (!assembly) {
        std::fprintf(stderr, "Mono cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BootDomainFigure()
{
    std::vector<std::byte> image = ReadBytes("HotUpdateScripts.dll");
    // The domains made here are not unloaded; a handful of boots is all this figure makes.
    std::vector<double> ours, peer, eager;
    for (int i = 0; i < 9; i++) {
        ours.push_back(BootDomainMilliseconds(image, JitFlags::JITOnDemand));
        peer.push_back(BareBootMilliseconds());
    }
    for (int i = 0; i < 3; i++)
        eager.push_back(BootDomainMilliseconds(image, JitFlags::JITImmediately));
    double o = Median(ours), p = Median(peer);
    char note[120];
    std::snprintf(note, sizeof note, "%.2f MiB assembly, medians of 9, peer: Mono alone opening the file in a new domain", double(image.size()) / 1048576.0);
    Bench::Print("boot-domain", { o, "ms" }, { p, "ms" }, o / p, Bench::Verdict::Report(note));
    std::printf("  (with JITImmediately, every method compiled: %.1f ms)\n", Median(eager));
    std::fflush(stdout);
}

void StartRuntime(SuspendMode mode)
{
    RuntimeOptions options;
    options.suspendMode = mode;
    InstallEngineBinding();
    Must("runtime", Runtime::Start(options));
}

void BM_HotCallOurs(benchmark::State& state)
{
    for (auto _ : state)
        Hot().Ours(1);
}

void BM_HotCallPeer(benchmark::State& state)
{
    for (auto _ : state)
        Hot().Peer(1);
}

void BM_HotCallGeneric(benchmark::State& state)
{
    for (auto _ : state)
        Hot().Generic(1);
}

void BM_BootDomain(benchmark::State& state)
{
    std::vector<std::byte> image = ReadBytes("HotUpdateScripts.dll");
    for (auto _ : state)
        benchmark::DoNotOptimize(BootDomainMilliseconds(image, JitFlags::JITOnDemand));
}

}

BENCHMARK(BM_HotCallOurs);
BENCHMARK(BM_HotCallPeer);
BENCHMARK(BM_HotCallGeneric);
// A fixed count, because each iteration leaves a domain behind and the library would otherwise
// choose the number itself.
BENCHMARK(BM_BootDomain)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // --suspend=preemptive|hybrid (preemptive by default) picks the runtime's suspend mode; the rest
    // goes to Bench::Main.
    SuspendMode mode = SuspendMode::Preemptive;
    std::vector<char*> rest;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--suspend=hybrid") == 0)
            mode = SuspendMode::Hybrid;
        else if (std::strcmp(argv[i], "--suspend=preemptive") == 0)
            mode = SuspendMode::Preemptive;
        else
            rest.push_back(argv[i]);
    }
    StartRuntime(mode);
    rest.push_back(nullptr);
    return Bench::Main(int(rest.size()) - 1, rest.data(), { { "hot-call", HotCallFigure }, { "boot-domain", BootDomainFigure } });
}
