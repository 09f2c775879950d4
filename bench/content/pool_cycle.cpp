/*
 * Times load and unload cycles of one asset whose bundle stays parked between uses, against cycles
 * that force the bundle out each time. A one-asset package is written to a temporary folder and
 * AssetComponent is initialised over it in Local mode; both loops then go through that shared
 * component. The bundle's object id, read from the loader after each load, tells whether the
 * bundle was opened again. The component's state is global, so it is reset before it is configured
 * and again after the loops.
 */
#include "bench/content/pool_cycle.h"

#include "bench/figures.h"
#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_file.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/main_thread.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ContentBench {

namespace {

namespace fs = std::filesystem;

constexpr int kCycles = 100'000;
// Fewer cycles than ours because each one reads the file again; both results are per cycle, so the
// counts need not match.
constexpr int kPeerCycles = 2'000;
constexpr char const* kPackage = "Bench";
constexpr char const* kAsset = "Assets/Bench/payload.bytes";
constexpr float kFrame = 1.f / 60.f;

void WriteFile(fs::path const& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// One package with one 64 KiB text asset in one bundle, shipped under `root`.
void WritePackage(fs::path const& root)
{
    Engine::AssetBundleWriter writer;
    writer.Add(kAsset, Engine::AssetType::TextAsset, std::vector<uint8_t>(64 * 1024, 'x'));
    auto bundle = writer.Build();
    auto dir = root / kPackage;
    WriteFile(dir / "bench_payload", std::string_view(reinterpret_cast<char const*>(bundle.data()), bundle.size()));
    // Maps the asset path to its bundle file; the lookup of kAsset in LoadFileDic depends on this
    // entry.
    WriteFile(dir / "FileLogs.txt", std::string("<") + kAsset + "|bench_payload>\n");
    WriteFile(dir / "DependLogs.txt", "");
    WriteFile(dir / "GroupLogs.txt", "");
}

double NanosecondsPerCycle(std::chrono::steady_clock::duration elapsed, int cycles)
{
    // Converts to floating-point nanoseconds before dividing, so fractions survive: 1 ms over
    // 2,000 cycles gives 500.
    return std::chrono::duration<double, std::nano>(elapsed).count() / cycles;
}

}

bool PoolCycle()
{
    using Tolva::AssetComponent;
    Tasks::MainThread::BindToCurrentThread();
    auto root = fs::temp_directory_path() / ("velmor-bench-pool-" + std::to_string(getpid()));
    WritePackage(root);
    AssetComponent::Reset();
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Local;
    Tolva::AssetComponentConfig::LocalBundlePath = root.string();
    if (!Tasks::BlockOn(AssetComponent::Initialize(std::string(kPackage)))) {
        std::fprintf(stderr, "pool-cycle: the package did not initialise\n");
        return false;
    }
    auto loader = AssetComponent::GetBundleRuntimeInfo(std::string(kPackage))->LoadFileDic.at(kAsset);

    // Ours: the bundle is parked between uses and taken back before the pools release it; frames
    // of 1/60 s run the pool cycle every 300 loads.
    if (!AssetComponent::Load(kAsset, std::string(kPackage))) {
        std::fprintf(stderr, "pool-cycle: the asset did not load\n");
        return false;
    }
    // This load is outside the timing and sets the baseline id; it is the 1 in the 1 + reloads
    // printed at the end.
    Engine::ObjectId firstBundle = loader->AssetBundle.GetId();
    AssetComponent::UnLoadByPath(kAsset, std::string(kPackage));
    int reloads = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles; ++i) {
        (void)AssetComponent::Load(kAsset, std::string(kPackage));
        if (loader->AssetBundle.GetId() != firstBundle) {
            ++reloads;
            // Moves the baseline, so one reopening counts once and not in every later cycle.
            firstBundle = loader->AssetBundle.GetId();
        }
        AssetComponent::UnLoadByPath(kAsset, std::string(kPackage));
        // Time advances by a fixed step and not by the clock: 300 cycles make 5 simulated seconds
        // however fast the loop runs.
        AssetComponent::Update(kFrame);
    }
    double ours = NanosecondsPerCycle(std::chrono::steady_clock::now() - start, kCycles);

    // Peer: the same cycle with the bundle released every time, so every load reads and decodes the
    // file again.
    int peerReads = 0;
    Engine::ObjectId lastBundle;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPeerCycles; ++i) {
        (void)AssetComponent::Load(kAsset, std::string(kPackage));
        if (loader->AssetBundle.GetId() != lastBundle) {
            ++peerReads;
            lastBundle = loader->AssetBundle.GetId();
        }
        AssetComponent::UnLoadByPath(kAsset, std::string(kPackage));
        AssetComponent::ForceUnLoadAll();
    }
    double peer = NanosecondsPerCycle(std::chrono::steady_clock::now() - start, kPeerCycles);

    // Comes before the folder is deleted, since the package is still set up over those files.
    AssetComponent::Reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    // Lower times are better, so the ratio is peer over ours: 500 ns against 10,000 ns gives 20,
    // above the goal of 10.
    Bench::Print("pool-cycle", { ours, "ns/cycle", 0 }, { peer, "ns/cycle", 0 }, peer / ours, Bench::Verdict::AtLeast(10));
    Bench::Print("pool-cycle-reads", { double(1 + reloads), "reads", 0 }, { double(peerReads), "reads", 0 }, double(peerReads) / double(1 + reloads),
        Bench::Verdict::Report("bundle reads in " + std::to_string(kCycles) + " and " + std::to_string(kPeerCycles) + " cycles"));
    // Only reopenings decide the result here; the time ratio goes to Bench::Print alone.
    return reloads == 0;
}

}
