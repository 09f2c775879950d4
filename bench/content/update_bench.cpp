// Content update figures, each beside its peer measured in the same run:
//   check-10k        update check by recorded CRC of a 10,000-file version log with nothing to
//                    download, against a budget of 100 ms
//   check-crc-files  recomputed-CRC check of 1,000 files of 256 KiB on disk, against `cat` of the
//                    same files into /dev/null
//   update-small     DownLoadUpdate of 2,000 files of 64 KiB from nginx on loopback (CRCs verified,
//                    atomic writes, CRC log), against curl --parallel --parallel-max 8 writing the
//                    same files to the same disk
//   update-large     the same with 8 files of 64 MiB
//   (both with every file synced before its rename, as always)
//   update-small-durability  update-small with its syncs against the same download without them:
//                    what power-loss safety costs
//   update-large-rss peak resident memory of `velmor update` fetching 8 files of 256 MiB from
//                    nginx, against a budget of 96 MiB
//   resume-large     a 256 MiB file whose connection drops at 90%, then the update run again: bytes
//                    the server sent in all against the file's size
// Big files live in the temporary directory of the run only.
// Usage: bench_content_update --figures [NAME...]  (no names: all)

#include "bench/figures.h"
#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/update/download_bundle_helper.h"
#include "content/update/file_committer.h"
#include "content/update/update_bundle_data_info.h"
#include "content/format/verify_helper.h"
#include "platform/engine/log/log_capture.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/main_thread.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bench::Clock;

// Ours against the peer in one unit; the ratio is ours over the peer's.
void Report(char const* name, double ours, double peer, char const* unit, Bench::Verdict const& verdict)
{
    Bench::Print(name, { ours, unit }, { peer, unit }, ours / peer, verdict);
}

// The same size and seed give the same bytes, which lets CheckCrcFiles recreate on the device what
// Publish only described on the server. Whole 8-byte words are filled and a shorter tail stays
// zero: size 20 gives 16 random bytes and 4 zeros.
std::string RandomBytes(size_t size, uint64_t seed)
{
    std::string bytes(size, '\0');
    std::mt19937_64 random(seed);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t value = random();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    return bytes;
}

uint32_t Crc(std::string const& bytes)
{
    return Tolva::VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size() });
}

void WriteFile(fs::path const& path, std::string const& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Blocks until the shell command ends and returns its status, 0 for success. Timings around it
// therefore include starting the shell and the program.
int Run(std::string const& command)
{
    return std::system(command.c_str());
}

// A package on the server root: `count` files of `size` bytes, manifests and the version log.
// Returns the file names.
std::vector<std::string> Publish(fs::path const& root, std::string const& package, int count, size_t size, bool writeFiles = true)
{
    std::vector<std::string> names;
    std::string versionLog = "bench|1|false";
    for (int i = 0; i < count; ++i) {
        std::string name = "b" + std::to_string(i) + ".ab";
        // The bytes are made even when writeFiles is false, since the version log needs their CRC.
        // Seeds start at 1, so file i is always RandomBytes(size, i + 1).
        auto bytes = RandomBytes(size, uint64_t(i) + 1);
        if (writeFiles)
            WriteFile(root / package / name, bytes);
        versionLog += "\n" + name + "|" + std::to_string(size) + "|" + std::to_string(Crc(bytes));
        names.push_back(name);
    }
    for (auto manifest : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        WriteFile(root / package / manifest, "<a|b0.ab>");
    WriteFile(root / package / "VersionLogs.txt", versionLog);
    return names;
}

// Call this before each Check: Reset comes first so that the settings below apply to a fresh
// component and no run profits from the state of the one before. The files under data are left
// alone, which ResumeLarge depends on.
void Configure(fs::path const& data, fs::path const& shipped, std::string const& serverUrl)
{
    Tolva::AssetComponent::Reset();
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Build;
    Tolva::AssetComponentConfig::HotfixPath = data.string();
    Tolva::AssetComponentConfig::LocalBundlePath = shipped.string();
    Tolva::AssetComponentConfig::BundleServerUrl = serverUrl;
}

// Runs the update check for a single package and blocks until its record is ready. checkCrc
// chooses between recomputing the CRCs of the files on disk and going by the recorded ones.
std::shared_ptr<Tolva::UpdateBundleDataInfo> Check(std::string const& package, bool checkCrc)
{
    Tolva::InsertionOrderedMap<std::string, bool> packages;
    packages.TryAdd(package, checkCrc);
    return Tasks::BlockOn(Tolva::AssetComponent::CheckAllBundlePackageUpdate(std::move(packages)));
}

void Check10k(fs::path const& work)
{
    constexpr int kFiles = 10'000;
    auto server = work / "check10k-server";
    auto data = work / "check10k-data";
    auto names = Publish(server, "Main", kFiles, 16, false);
    // The device holds every file, recorded in its CRC log.
    std::string crcLog = "\n";
    std::ifstream in(server / "Main/VersionLogs.txt");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        auto first = line.find('|');
        auto second = line.find('|', first + 1);
        crcLog += line.substr(0, first) + "|" + line.substr(second + 1) + "|bench\n";
        WriteFile(data / "Main" / line.substr(0, first), "x");
    }
    WriteFile(data / "Main/CRCLog.txt", crcLog);

    TestSupport::NginxServer nginx(server);
    constexpr int kRuns = 9;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        Configure(data, work / "no-shipped", nginx.BaseUrl() + "/");
        auto start = Clock::now();
        auto record = Check("Main", false);
        times.push_back(Bench::SecondsSince(start) * 1000);
        if (record->NeedUpdate || record->PackageNeedUpdateBundlesInfos.Find("Main")->Count() != 0) {
            std::fprintf(stderr, "check-10k: the check found something to download\n");
            return;
        }
    }
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    Report("check-10k", median, 100.0, "ms", Bench::Verdict::AtMost(1));
}

void CheckCrcFiles(fs::path const& work)
{
    constexpr int kFiles = 1000;
    constexpr size_t kSize = 256 * 1024;
    auto server = work / "crcfiles-server";
    auto data = work / "crcfiles-data";
    Publish(server, "Main", kFiles, kSize, false);
    std::string catCommand = "cat";
    for (int i = 0; i < kFiles; ++i) {
        auto path = data / "Main" / ("b" + std::to_string(i) + ".ab");
        WriteFile(path, RandomBytes(kSize, uint64_t(i) + 1));
        catCommand += " " + path.string();
    }
    catCommand += " > /dev/null";
    TestSupport::NginxServer nginx(server);
    double megabytes = double(kFiles) * kSize / (1024.0 * 1024.0);

    constexpr int kRuns = 5;
    double ours = 0, peer = 0;
    Run(catCommand); // warm the page cache
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        Run(catCommand);
        peer = std::max(peer, megabytes / Bench::SecondsSince(start));

        Configure(data, work / "no-shipped", nginx.BaseUrl() + "/");
        start = Clock::now();
        auto record = Check("Main", true);
        ours = std::max(ours, megabytes / Bench::SecondsSince(start));
        if (record->PackageNeedUpdateBundlesInfos.Find("Main")->Count() != 0) {
            std::fprintf(stderr, "check-crc-files: the check found something to download\n");
            return;
        }
    }
    Report("check-crc-files", ours, peer, "MiB/s", Bench::Verdict::AtLeast(0.5));
}

// Large files written a MiB at a time (the bench's own memory stays small), each different.
void PublishLarge(fs::path const& root, std::string const& package, int count, size_t size)
{
    constexpr size_t kChunk = size_t(1) << 20;
    std::string versionLog = "bench|1|false";
    fs::create_directories(root / package);
    for (int i = 0; i < count; ++i) {
        std::string name = "big" + std::to_string(i) + ".ab";
        std::ofstream out(root / package / name, std::ios::binary | std::ios::trunc);
        // The register is carried from chunk to chunk and logged as it stands after the last one,
        // so the CRC covers the whole file while only one chunk is in memory.
        uint32_t crc = Tolva::VerifyHelper::kInitialRegister;
        for (size_t done = 0; done < size; done += kChunk) {
            // Every chunk gets its own seed: the second chunk of file 1 uses 100003 + 1 + 1 =
            // 100005. Seeds of different files stay apart as long as a file has fewer than 100003
            // chunks; the largest here has 256.
            auto chunk = RandomBytes(std::min(kChunk, size - done), uint64_t(i) * 100003 + done / kChunk + 1);
            crc = Tolva::VerifyHelper::UpdateCRC32(crc, { reinterpret_cast<uint8_t const*>(chunk.data()), chunk.size() });
            out.write(chunk.data(), std::streamsize(chunk.size()));
        }
        versionLog += "\n" + name + "|" + std::to_string(size) + "|" + std::to_string(crc);
    }
    for (auto manifest : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        WriteFile(root / package / manifest, "<a|big0.ab>");
    WriteFile(root / package / "VersionLogs.txt", versionLog);
}

void UpdateLargeRss(fs::path const& work)
{
    auto server = work / "rss-server";
    PublishLarge(server, "Main", 8, size_t(256) << 20);
    TestSupport::NginxServer nginx(server, { .workers = 2 });
    auto data = work / "rss-data";
    std::vector<std::string> arguments = { VELMOR_EXECUTABLE, "update", "--server", nginx.BaseUrl() + "/", "--data", data.string(), "--package", "Main" };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // fork, not posix_spawn: a child that shares this process's memory until it executes would
    // report this process's peak as its own.
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) {
        std::fprintf(stderr, "update-large-rss: cannot start %s\n", argv[0]);
        return;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    fs::remove_all(server);
    fs::remove_all(data);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "update-large-rss: velmor update failed\n");
        return;
    }
    Report("update-large-rss", double(usage.ru_maxrss) / 1024.0, 96.0, "MiB", Bench::Verdict::AtMost(1));
}

void ResumeLarge(fs::path const& work)
{
    constexpr size_t kSize = size_t(256) << 20;
    auto server = work / "resume-server";
    PublishLarge(server, "Main", 1, kSize);
    TestSupport::TestServer test(server);
    TestSupport::Misbehaviour drop;
    drop.dropAfter = kSize / 10 * 9;
    test.Misbehave("/Main/big0.ab", drop);
    auto data = work / "resume-data";
    Configure(data, work / "no-shipped", test.Url("/"));
    Tolva::AssetComponentConfig::ReDownLoadCount = 1;
    auto first = Check("Main", false);
    Tasks::BlockOn(Tolva::AssetComponent::DownLoadUpdate(first));
    test.Behave("/Main/big0.ab");
    Configure(data, work / "no-shipped", test.Url("/"));
    auto second = Check("Main", false);
    Tasks::BlockOn(Tolva::AssetComponent::DownLoadUpdate(second));
    bool resumed = first->Cancel && second->FinishUpdate && !second->Cancel;
    double sent = double(test.BodyBytesSent());
    test.Stop();
    fs::remove_all(server);
    fs::remove_all(data);
    if (!resumed) {
        std::fprintf(stderr, "resume-large: the update did not fail and then finish\n");
        return;
    }
    Report("resume-large", sent / double(1 << 20), double(kSize) / double(1 << 20), "MiB", Bench::Verdict::AtMost(1.15));
}

// Seconds of DownLoadUpdate for `count` files of `size` bytes from nginx, durable or not.
double TimeDownload(fs::path const& work, std::string const& base, bool durable)
{
    auto data = work / "durability-data";
    fs::remove_all(data);
    Configure(data, work / "no-shipped", base);
    auto record = Check("Main", false);
    Tolva::FileCommitter::Durable = durable;
    auto start = Clock::now();
    Tasks::BlockOn(Tolva::AssetComponent::DownLoadUpdate(record));
    double seconds = Bench::SecondsSince(start);
    Tolva::FileCommitter::Durable = true;
    fs::remove_all(data);
    return record->FinishUpdate ? seconds : 0;
}

void Durability(fs::path const& work)
{
    constexpr int kCount = 2000;
    auto server = work / "durability-server";
    Publish(server, "Main", kCount, 64 * 1024);
    TestSupport::NginxServer nginx(server, { .workers = 2 });
    double ours = 0, peer = 0;
    // Runs of a quarter of a second vary by a tenth on a shared disk: the best of seven of each,
    // alternating, so that both see the same moments.
    for (int run = 0; run < 7; ++run) {
        double synced = TimeDownload(work, nginx.BaseUrl() + "/", true);
        double unsynced = TimeDownload(work, nginx.BaseUrl() + "/", false);
        if (synced <= 0 || unsynced <= 0) {
            std::fprintf(stderr, "update-small-durability: a download did not finish\n");
            return;
        }
        ours = std::max(ours, kCount / synced);
        peer = std::max(peer, kCount / unsynced);
    }
    fs::remove_all(server);
    Report("update-small-durability", ours, peer, "files/s", Bench::Verdict::AtLeast(0.85));
}

void Update(fs::path const& work, char const* figure, int count, size_t size, bool perFile)
{
    auto server = work / (std::string(figure) + "-server");
    auto names = Publish(server, "Main", count, size);
    TestSupport::NginxServer nginx(server, { .workers = 2 });
    std::string base = nginx.BaseUrl() + "/";

    // curl's configuration: one url/output pair per file.
    auto curlConfig = work / (std::string(figure) + "-curl.conf");
    auto curlOut = work / (std::string(figure) + "-curl");
    {
        std::ofstream config(curlConfig);
        for (auto const& name : names)
            config << "url = \"" << base << "Main/" << name << "\"\noutput = \"" << (curlOut / name).string() << "\"\n";
    }
    std::string curlCommand = "curl --parallel --parallel-max 8 --no-progress-meter --create-dirs -K " + curlConfig.string();

    auto data = work / (std::string(figure) + "-data");
    double total = perFile ? double(count) : double(count) * double(size) / (1024.0 * 1024.0);
    constexpr int kRuns = 7;
    double ours = 0, peer = 0;
    for (int run = 0; run < kRuns; ++run) {
        fs::remove_all(curlOut);
        auto start = Clock::now();
        if (Run(curlCommand) != 0) {
            std::fprintf(stderr, "%s: curl failed\n", figure);
            return;
        }
        peer = std::max(peer, total / Bench::SecondsSince(start));

        fs::remove_all(data);
        Configure(data, work / "no-shipped", base);
        auto record = Check("Main", false);
        start = Clock::now();
        Tasks::BlockOn(Tolva::AssetComponent::DownLoadUpdate(record));
        double seconds = Bench::SecondsSince(start);
        if (!record->FinishUpdate || record->Cancel) {
            std::fprintf(stderr, "%s: the download did not finish\n", figure);
            return;
        }
        ours = std::max(ours, total / seconds);
    }
    fs::remove_all(curlOut);
    fs::remove_all(data);
    fs::remove_all(server);
    Report(figure, ours, peer, perFile ? "files/s" : "MiB/s", Bench::Verdict::AtLeast(0.8));
}

}

int main(int argc, char** argv)
{
    Tasks::MainThread::BindToCurrentThread();
    // The download's own messages ("下载完成" at error level) would interleave with the figures.
    Engine::LogCapture quiet;
    TestSupport::TempDir work;
    fs::create_directories(work / "no-shipped");
    int status = Bench::Main(argc, argv, {
        { "check-10k", [&] { Check10k(work.Path()); } },
        { "check-crc-files", [&] { CheckCrcFiles(work.Path()); } },
        { "update-small", [&] { Update(work.Path(), "update-small", 2000, 64 * 1024, true); } },
        { "update-large", [&] { Update(work.Path(), "update-large", 8, size_t(64) << 20, false); } },
        { "update-small-durability", [&] { Durability(work.Path()); } },
        { "update-large-rss", [&] { UpdateLargeRss(work.Path()); } },
        { "resume-large", [&] { ResumeLarge(work.Path()); } },
    });
    Tolva::AssetComponent::Reset();
    return status;
}
