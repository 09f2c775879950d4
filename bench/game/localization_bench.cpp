// Game component figures, each beside its peer measured in the same run:
//   bench_game --figures [NAME...]
//     loc-lookup: Localization::GetString on a 5,000-key table read from a package, ns per call,
//                 beside a plain hash map lookup of the same keys.
#include "bench/figures.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "game/localization/localization.h"
#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/settings/player_prefs.h"
#include "platform/tasks/main_thread.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kKeys = 5000;

std::string KeyOf(size_t i)
{
    // 7919 and 100003 share no factor, so the 5,000 numbers are distinct, yet they are not in
    // sorted order: i = 12 gives 95028 and i = 13 wraps to 2944.
    return "ui.label." + std::to_string(i * 7919 % 100003);
}

void Write(fs::path const& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The package "Main" holding the table, in a folder of its own, initialised in Local mode.
fs::path MakePackage(std::string const& table)
{
    char const* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmor-loc-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null.
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    fs::path root(name.data());
    fs::create_directories(root / "Main");
    Engine::AssetBundleWriter writer;
    writer.Add(std::string(Velmor::Core::Localization::CsvLoc), Engine::AssetType::TextAsset, std::vector<uint8_t>(table.begin(), table.end()));
    auto bytes = writer.Build();
    Write(root / "Main" / "text_bundle", std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
    Write(root / "Main" / "FileLogs.txt", "<" + std::string(Velmor::Core::Localization::CsvLoc) + "|text_bundle>\n");
    Write(root / "Main" / "DependLogs.txt", "");
    Write(root / "Main" / "GroupLogs.txt", "");
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Local;
    Tolva::AssetComponentConfig::LocalBundlePath = root.string();
    Tolva::AssetComponentConfig::HotfixPath = (root / "hotfix").string();
    Tolva::AssetComponentConfig::DefaultBundlePackageName = "Main";
    auto initialized = Tolva::AssetComponent::Initialize(std::string("Main"));
    // This thread drains the main-thread queue itself while it waits, in waits of at most 5 ms.
    while (!initialized.IsCompleted()) {
        Tasks::MainThread::Drain();
        Tasks::MainThread::WaitForWork(std::chrono::milliseconds(5));
    }
    if (!initialized.Result()) {
        std::fprintf(stderr, "the package did not initialise\n");
        std::exit(1);
    }
    return root;
}

// Puts the same keys and English texts into a CSV table and a hash map, loads the table as a
// package, then times single lookups on both in alternating rounds. The process state is reset
// before and after, and the package folder is removed at the end.
void LocLookup()
{
    Velmor::ProcessState::ResetAll();
    std::string table = "key,zh-cn,en-us\n";
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::string> peerMap;
    for (size_t i = 0; i < kKeys; i++) {
        keys.push_back(KeyOf(i));
        std::string text = "Label number " + std::to_string(i);
        table += keys.back() + ",标签" + std::to_string(i) + "," + text + "\n";
        peerMap.emplace(keys.back(), text);
    }
    fs::path root = MakePackage(table);
    Engine::PlayerPrefs::SetString(Velmor::Core::Localization::kLanguageSetting, "en-us");
    // This makes the first lookup happen outside the timed rounds and stops the run if the table
    // did not load, since misses would otherwise be timed as lookups.
    if (Velmor::Core::Localization::GetString(keys[0]) != "Label number 0") {
        std::fprintf(stderr, "the table did not load\n");
        std::exit(1);
    }
    // The same order of keys for both, spread over the table.
    std::vector<std::string> order;
    // With a 64-bit size_t the product does not wrap, and 2654435761 % 5000 is 761, so the indexes
    // run 0, 761, 1522 and on. 761 shares no factor with 5000, so each key comes up exactly once.
    for (size_t i = 0; i < kKeys; i++)
        order.push_back(keys[i * 2654435761u % kKeys]);
    // Both sides advance the same position, so each batch goes on where the last one stopped. sink
    // uses the texts so that the compiler cannot drop the lookups.
    size_t at = 0, sink = 0;
    // One clock reading covers 64 lookups, which keeps its cost out of the nanoseconds per call.
    auto seconds = Bench::AlternateRounds(
        9, 0.05,
        [&] {
            std::string text = Velmor::Core::Localization::GetString(order[at]);
            sink += text.size();
            at = at + 1 == kKeys ? 0 : at + 1;
        },
        [&] {
            auto found = peerMap.find(order[at]);
            std::string text = found != peerMap.end() ? found->second : std::string();
            sink += text.size();
            at = at + 1 == kKeys ? 0 : at + 1;
        },
        64);
    if (sink == 0)
        std::fprintf(stderr, "nothing found\n");
    Bench::Print("loc-lookup", { seconds.ours * 1e9, "ns" }, { seconds.peer * 1e9, "ns" }, seconds.ours / seconds.peer,
        Bench::Verdict::AtMost(2, "5,000 keys, the text copied out by both; peer: std::unordered_map find"));
    Velmor::ProcessState::ResetAll();
    std::error_code ignored;
    // The error_code form reports a failed removal there instead of throwing, so leftovers do not
    // fail the figure.
    fs::remove_all(root, ignored);
}

}

int main(int argc, char** argv)
{
    return Bench::Main(argc, argv, { { "loc-lookup", LocLookup } });
}
