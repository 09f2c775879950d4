// The fault campaign: one update of a 50-file package (version 1 on the device, version 2 on the
// server) under a seeded matrix of faults: drops, stalls, 5xx bursts, wrong lengths, flipped bits,
// redirect loops, slow bodies, error pages and partial answers for the logs, a full disk (a small
// tmpfs when mounting works), a file-size limit, and SIGKILL of `velmor update` at a random moment.
// After each run it checks that the update ended with a fitting exit code, that every file is
// absent, the old one or the server's, that the logs are one version's, that the CRC log agrees
// with the files, and that a rerun without faults makes the device current.
//
//   fault_campaign --velmor EXE [--count N] [--seed S] [--jobs J] [--kinds a,b,...] [--keep DIR]
//
// Prints a line per lost case and `faults: N tried, N ok, N lost`; exits 0 only when none is lost.

#include "content/format/crc_log.h"
#include "content/format/verify_helper.h"
#include "tests/support/child_process.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr char const* kPackage = "Main";
constexpr int kFiles = 50;
constexpr auto kRunLimit = std::chrono::seconds(120);
constexpr char const* kLogNames[] = { "VersionLogs.txt", "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" };

enum class Kind { Drop, Stall, Burst, Length, Flip, Redirect, Slow, Page, Partial, Disk, FileSize, Kill };
constexpr std::pair<Kind, char const*> kKindNames[] = {
    { Kind::Drop, "drop" }, { Kind::Stall, "stall" }, { Kind::Burst, "burst" }, { Kind::Length, "length" },
    { Kind::Flip, "flip" }, { Kind::Redirect, "redirect" }, { Kind::Slow, "slow" }, { Kind::Page, "page" },
    { Kind::Partial, "partial" }, { Kind::Disk, "disk" }, { Kind::FileSize, "filesize" }, { Kind::Kill, "kill" },
};

char const* NameOf(Kind kind)
{
    for (auto [k, name] : kKindNames) {
        if (k == kind)
            return name;
    }
    return "?";
}

struct Options {
    std::string velmor;
    int count = 200;
    uint64_t seed = 1;
    unsigned jobs = 4;
    std::set<Kind> kinds;
    std::string keep;
};

[[noreturn]] void Usage(std::string const& why)
{
    std::fprintf(stderr, "fault_campaign: %s\nusage: fault_campaign --velmor EXE [--count N] [--seed S] [--jobs J] [--kinds a,b,...] [--keep DIR]\n", why.c_str());
    std::exit(64);
}

Options Parse(int argc, char** argv)
{
    Options options;
    for (auto [kind, name] : kKindNames)
        options.kinds.insert(kind);
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--velmor")
            options.velmor = value;
        else if (arg == "--count")
            options.count = std::stoi(value);
        else if (arg == "--seed")
            options.seed = std::stoull(value);
        else if (arg == "--jobs")
            options.jobs = unsigned(std::max(1, std::stoi(value)));
        else if (arg == "--keep")
            options.keep = value;
        else if (arg == "--kinds") {
            options.kinds.clear();
            std::stringstream list(value);
            std::string name;
            while (std::getline(list, name, ',')) {
                bool known = false;
                for (auto [kind, kindName] : kKindNames) {
                    if (name == kindName) {
                        options.kinds.insert(kind);
                        known = true;
                    }
                }
                if (!known)
                    Usage("unknown fault kind " + name);
            }
        } else
            Usage("unknown option " + arg);
    }
    if (options.velmor.empty())
        Usage("--velmor is required");
    return options;
}

std::optional<std::string> Read(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(fs::path const& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

struct Run {
    int exit = 0;      // exit code, or -signal
    bool hung = false; // killed by us at the run limit
    std::string output;
};

// Runs velmor with `arguments`; `fileSizeLimit` sets RLIMIT_FSIZE in the child; `killAfter` sends
// SIGKILL that long after the start.
Run Velmor(Options const& options, std::vector<std::string> arguments, fs::path const& outputPath, std::optional<rlim_t> fileSizeLimit = {},
    std::optional<milliseconds> killAfter = {})
{
    TestSupport::ChildOptions start;
    start.program = options.velmor;
    start.fileSizeLimit = fileSizeLimit;
    Run run;
    {
        TestSupport::ChildProcess child(std::move(arguments), outputPath.string(), start);
        bool ended = child.WaitWithin(killAfter ? std::min<milliseconds>(*killAfter, kRunLimit) : milliseconds(kRunLimit));
        run.hung = !ended && !killAfter;
        run.exit = child.ExitCode();
    }
    run.output = Read(outputPath).value_or("");
    return run;
}

// The two versions of the package and what the device holds after a clean update to version 1.
struct Fixture {
    fs::path root;
    fs::path serverV1, serverV2; // each holds kPackage/
    fs::path deviceV1;           // a data directory current at version 1
    std::map<std::string, std::string> v1, v2; // file name -> bytes on the device, logs included
    std::map<std::string, std::string> served; // file name -> bytes of version 2 on the server
    std::vector<std::string> changed;          // bundle files that differ in version 2
    uint64_t v2Bytes = 0;
    uint64_t changedBytes = 0; // of the changed bundles, in tmpfs pages
    uint64_t changedRaw = 0;   // of the changed bundles, in bytes
};

std::string PackFile(int version, std::vector<int> const& files)
{
    std::string json = "{\"package\":\"" + std::string(kPackage) + "\",\"version\":" + std::to_string(version)
        + ",\"buildTime\":\"2026-01-0" + std::to_string(version) + "00:00:00\",\"bundles\":[";
    for (size_t i = 0; i < files.size(); i++) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d", files[i]);
        json += std::string(i ? "," : "") + "{\"file\":\"" + name + ".ab\",\"record\":\"file\",\"assets\":[{\"path\":\"Assets/HotUpdateResources/TextAsset/"
            + name + ".txt\",\"source\":\"" + name + ".txt\",\"type\":\"text\"}]}";
    }
    return json + "]}";
}

std::map<std::string, std::string> PackageFiles(fs::path const& dir)
{
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = *Read(entry.path());
    return files;
}

Fixture MakeFixture(Options const& options)
{
    Fixture f;
    // Under TMPDIR when it is set, as every temporary folder of the tests.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-faults-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        Usage("cannot create a temporary folder");
    f.root = pattern;
    std::vector<int> all;
    for (int i = 0; i < kFiles; i++)
        all.push_back(i);
    for (int version : { 1, 2 }) {
        fs::path source = f.root / ("source" + std::to_string(version));
        for (int i = 0; i < kFiles; i++) {
            // Version 2 changes every other file; sizes from 1 byte to 192 KiB.
            std::mt19937_64 content(options.seed * 1000 + uint64_t(i) * 7 + uint64_t(version == 2 && i % 2 == 0));
            size_t size = 1 + content() % (i % 5 == 0 ? 196608 : 16384);
            std::string bytes(size, '\0');
            for (auto& b : bytes)
                b = char('a' + content() % 26);
            char name[16];
            std::snprintf(name, sizeof name, "f%02d.txt", i);
            Write(source / name, bytes);
        }
        Write(source / "pack.json", PackFile(version, all));
        fs::path out = version == 1 ? f.root / "server1" : f.root / "server2";
        Run pack = Velmor(options, { "pack", source.string(), (source / "pack.json").string(), "--out", out.string() }, f.root / "pack.txt");
        if (pack.exit != 0)
            Usage("velmor pack failed: " + pack.output);
        (version == 1 ? f.serverV1 : f.serverV2) = out;
    }
    // The device's form of each version: what a clean update installs (bundle files as the
    // server has them; the logs as the updater writes them).
    f.deviceV1 = f.root / "device1";
    fs::path deviceV2 = f.root / "device2";
    {
        TestSupport::TestServer server(f.serverV1);
        Run update = Velmor(options, { "update", "--server", server.BaseUrl() + "/", "--data", f.deviceV1.string(), "--package", kPackage },
            f.root / "update1.txt");
        if (update.exit != 0)
            Usage("the update to version 1 failed: " + update.output);
    }
    fs::copy(f.deviceV1, deviceV2, fs::copy_options::recursive);
    {
        TestSupport::TestServer server(f.serverV2);
        Run update = Velmor(options, { "update", "--server", server.BaseUrl() + "/", "--data", deviceV2.string(), "--package", kPackage },
            f.root / "update2.txt");
        if (update.exit != 0)
            Usage("the update to version 2 failed: " + update.output);
    }
    f.v1 = PackageFiles(f.deviceV1 / kPackage);
    f.v2 = PackageFiles(deviceV2 / kPackage);
    f.v1.erase(std::string(Tolva::kCrcLogFileName));
    f.v2.erase(std::string(Tolva::kCrcLogFileName));
    f.served = PackageFiles(f.serverV2 / kPackage);
    for (auto const& [name, bytes] : f.served) {
        if (name.ends_with(".ab") && f.v2[name] != bytes)
            Usage("a clean update does not give the server's " + name);
    }
    for (auto const& [name, bytes] : f.v2) {
        f.v2Bytes += bytes.size();
        if (name.ends_with(".ab") && f.v1[name] != bytes) {
            f.changed.push_back(name);
            f.changedBytes += (bytes.size() + 4095) / 4096 * 4096;
            f.changedRaw += bytes.size();
        }
    }
    return f;
}

struct Case {
    int index = 0;
    Kind kind = Kind::Drop;
    std::string description;
    std::map<std::string, TestSupport::Misbehaviour> faults; // by request path
    std::optional<rlim_t> fileSizeLimit;
    std::optional<uint64_t> diskBytes;
    std::optional<milliseconds> killAfter;
    std::optional<milliseconds> fillAfter;
};

Case MakeCase(Options const& options, Fixture const& f, std::vector<Kind> const& kinds, int index)
{
    std::mt19937_64 random(options.seed * 7919 + uint64_t(index));
    Case c;
    c.index = index;
    c.kind = kinds[size_t(index) % kinds.size()];
    auto pick = [&](auto const& list) { return list[size_t(random() % list.size())]; };
    auto urlPath = [&](std::string const& name) { return "/" + std::string(kPackage) + "/" + name; };
    auto size = [&](std::string const& name) { return f.served.at(name).size(); };
    std::vector<std::string> logs(std::begin(kLogNames), std::end(kLogNames));
    // Most faults hit changed bundles; some hit the logs.
    std::string file = random() % 4 == 0 ? pick(logs) : pick(f.changed);
    std::ostringstream text;
    TestSupport::Misbehaviour m;
    switch (c.kind) {
    case Kind::Drop:
        m.dropAfter = size(file) ? random() % size(file) : 0;
        text << "drop " << file << " after " << *m.dropAfter << " bytes";
        break;
    case Kind::Stall: {
        m.stall = milliseconds(100 + random() % 1900);
        m.stallAfter = size(file) ? random() % size(file) : 0;
        text << "stall " << file << " for " << m.stall->count() << " ms after " << m.stallAfter << " bytes";
        break;
    }
    case Kind::Burst:
        m.failFirst = int(1 + random() % 6);
        m.failStatus = pick(std::vector<int> { 500, 502, 503, 504 });
        text << m.failFirst << " x " << m.failStatus << " for " << file;
        break;
    case Kind::Length: {
        // A shorter length ends a valid response early: only the version log's size and CRC can
        // tell, so the manifests get longer ones (the body then ends before its length).
        int64_t delta = int64_t(random() % 200) - (file.ends_with(".ab") ? 100 : -1);
        if (delta == 0)
            delta = 1;
        m.contentLength = uint64_t(std::max<int64_t>(0, int64_t(size(file)) + delta));
        text << "length " << *m.contentLength << " announced for " << file << " of " << size(file);
        break;
    }
    case Kind::Flip:
        // Bundles only: nothing but a signature could tell changed bytes of the logs.
        file = pick(f.changed);
        for (int i = 0, n = int(1 + random() % 3); i < n; i++)
            m.flip.push_back(random() % size(file));
        text << "flip " << m.flip.size() << " bytes of " << file;
        break;
    case Kind::Redirect:
        m.redirectTo = urlPath(file);
        text << "redirect loop on " << file;
        break;
    case Kind::Slow:
        m.trickle = milliseconds(1 + random() % 5);
        m.trickleBytes = 256 + random() % 4096;
        text << "slow " << file << ": " << m.trickleBytes << " bytes every " << m.trickle->count() << " ms";
        break;
    case Kind::Page:
        file = pick(logs);
        m.body = "<html><body>502 Bad Gateway</body></html>\n";
        text << "an error page with 200 for " << file;
        break;
    case Kind::Partial:
        file = random() % 2 ? pick(logs) : pick(f.changed);
        m.status = 206;
        m.body = f.served.at(file).substr(0, size(file) / 2);
        text << "a 206 with half of " << file;
        break;
    case Kind::Disk:
        // Room for part of the new files: the check before the download refuses a disk that is
        // plainly too small (below the bytes of the new files); one that passes the check by bytes
        // but not by the pages the files take fills while downloading.
        if (random() % 2) {
            c.diskBytes = random() % f.changedRaw;
            text << "a disk with room for " << *c.diskBytes << " bytes of new files";
        } else {
            // Room enough at the check; then another writer fills the disk while files download.
            c.diskBytes = f.changedRaw + (uint64_t(5) << 20);
            c.fillAfter = milliseconds(random() % 400);
            text << "a disk filled by another writer " << c.fillAfter->count() << " ms into the update";
        }
        break;
    case Kind::FileSize:
        c.fileSizeLimit = 1 + random() % 200000;
        text << "a file-size limit of " << *c.fileSizeLimit << " bytes";
        break;
    case Kind::Kill:
        c.killAfter = milliseconds(random() % 600);
        // Slow a few files down so that the kill lands in the middle of downloads.
        for (int i = 0; i < 3; i++) {
            TestSupport::Misbehaviour slow;
            slow.trickle = milliseconds(2);
            slow.trickleBytes = 2048;
            c.faults[urlPath(pick(f.changed))] = slow;
        }
        text << "SIGKILL after " << c.killAfter->count() << " ms";
        break;
    }
    if (c.kind != Kind::Disk && c.kind != Kind::FileSize && c.kind != Kind::Kill)
        c.faults[urlPath(file)] = m;
    c.description = std::string(NameOf(c.kind)) + ": " + text.str();
    return c;
}

// The space the files of `dir` take on a tmpfs (whole pages).
uint64_t TreeBytes(fs::path const& dir)
{
    uint64_t total = 0;
    for (auto const& entry : fs::recursive_directory_iterator(dir))
        total += (entry.is_regular_file() ? (entry.file_size() + 4095) / 4096 : 1) * 4096;
    return total;
}

// What is wrong with the device after a run, or nothing. `current` means the device must hold
// version 2 exactly.
std::optional<std::string> CheckDevice(Fixture const& f, fs::path const& data, bool current)
{
    fs::path package = data / kPackage;
    std::set<std::string> names;
    for (auto const& [name, bytes] : f.v1)
        names.insert(name);
    for (auto const& [name, bytes] : f.v2)
        names.insert(name);
    if (fs::exists(package)) {
        for (auto const& entry : fs::directory_iterator(package)) {
            std::string name = entry.path().filename().string();
            if (name == Tolva::kCrcLogFileName || name.starts_with(".velmor"))
                continue;
            if (!names.count(name))
                return "unexpected file " + name;
        }
    }
    for (auto const& name : names) {
        auto bytes = Read(package / name);
        auto old = f.v1.find(name);
        auto now = f.v2.find(name);
        bool isOld = bytes && old != f.v1.end() && *bytes == old->second;
        bool isNew = bytes && now != f.v2.end() && *bytes == now->second;
        if (current && !isNew)
            return name + (bytes ? " is not the server's" : " is missing") + " although the update succeeded";
        if (bytes && !isOld && !isNew)
            return name + " is neither the old file nor the server's (" + std::to_string(bytes->size()) + " bytes)";
    }
    // Logs of version 2 promise that every file is the server's.
    auto versionLog = Read(package / "VersionLogs.txt");
    if (versionLog && *versionLog == f.v2.at("VersionLogs.txt")) {
        for (auto const& [name, bytes] : f.v2) {
            if (Read(package / name) != bytes)
                return "the version log is the new one but " + name + " is not the server's";
        }
    }
    if (auto crcText = Read(package / std::string(Tolva::kCrcLogFileName))) {
        std::unordered_map<std::string, uint32_t> crcs;
        Tolva::ReadCrcLog(*crcText, crcs);
        for (auto const& [name, crc] : crcs) {
            auto bytes = Read(package / name);
            if (bytes && Tolva::VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>(bytes->data()), bytes->size() }) != crc)
                return "the CRC log records another CRC for " + name;
        }
    }
    return std::nullopt;
}

struct Outcome {
    bool lost = false;
    std::string why;
};

// Runs that met a full disk or the file-size limit, to show that those faults were felt.
std::atomic<int> g_diskRuns { 0 }, g_diskFull { 0 }, g_diskRefused { 0 }, g_sizeRuns { 0 }, g_sizeLimited { 0 };

bool MountSmallDisk(fs::path const& dir, uint64_t bytes)
{
    fs::create_directories(dir);
    std::string size = "size=" + std::to_string((bytes + 4095) / 4096 * 4096);
    return mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

Outcome RunCase(Options const& options, Fixture const& f, Case const& c, TestSupport::TestServer& server, fs::path const& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path data = dir / "data";
    bool mounted = false;
    if (c.diskBytes) {
        uint64_t deviceBytes = TreeBytes(f.deviceV1);
        mounted = MountSmallDisk(data, deviceBytes + *c.diskBytes);
        if (!mounted)
            return { false, "" }; // no tmpfs here: the file-size limit covers the full disk
    }
    fs::copy(f.deviceV1, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    struct Unmount {
        bool mounted;
        fs::path path;
        ~Unmount()
        {
            if (mounted)
                umount2(path.c_str(), MNT_DETACH);
        }
    } unmount { mounted, data };

    for (auto const& [path, misbehaviour] : c.faults)
        server.Misbehave(path, misbehaviour);
    std::vector<std::string> update { "update", "--server", server.BaseUrl() + "/", "--data", data.string(), "--package", kPackage };
    std::thread filler;
    if (c.fillAfter) {
        filler = std::thread([path = data / "filler", after = *c.fillAfter] {
            std::this_thread::sleep_for(after);
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::vector<char> block(65536, 'x');
            for (size_t size = block.size(); fd >= 0 && size > 0;) {
                if (write(fd, block.data(), size) < 0)
                    size /= 2;
            }
            if (fd >= 0)
                close(fd);
        });
    }
    Run run = Velmor(options, update, dir / "run.txt", c.fileSizeLimit, c.killAfter);
    if (filler.joinable())
        filler.join();
    std::error_code noFiller;
    fs::remove(data / "filler", noFiller);
    for (auto const& [path, misbehaviour] : c.faults)
        server.Behave(path);

    if (c.diskBytes) {
        g_diskRuns++;
        g_diskFull += run.output.find("No space left on device") != std::string::npos;
        g_diskRefused += run.output.find("not enough free space") != std::string::npos;
    }
    if (c.fileSizeLimit) {
        g_sizeRuns++;
        g_sizeLimited += run.output.find("File too large") != std::string::npos;
    }
    if (run.hung)
        return { true, "the update did not end within " + std::to_string(kRunLimit.count()) + " s" };
    bool killedByUs = c.killAfter && run.exit == -SIGKILL;
    if (run.exit < 0 && !killedByUs)
        return { true, "the update ended by signal " + std::to_string(-run.exit) };
    if (run.exit != 0 && run.exit != 1 && !killedByUs)
        return { true, "exit code " + std::to_string(run.exit) };
    // A kill lands between any two steps, so it is judged by the state its rerun leaves.
    if (!killedByUs) {
        if (auto wrong = CheckDevice(f, data, run.exit == 0))
            return { true, *wrong + (run.exit == 0 ? " (exit 0)" : "") };
    }

    // Whatever the fault left, a rerun without it makes the device current (off the full disk).
    if (mounted) {
        fs::path copy = dir / "rerun-data";
        fs::copy(data, copy, fs::copy_options::recursive);
        umount2(data.c_str(), MNT_DETACH);
        unmount.mounted = false;
        data = copy;
        update = { "update", "--server", server.BaseUrl() + "/", "--data", data.string(), "--package", kPackage };
    }
    Run rerun = Velmor(options, update, dir / "rerun.txt");
    if (rerun.hung || rerun.exit != 0)
        return { true, "the rerun without faults " + (rerun.hung ? std::string("did not end") : "exited " + std::to_string(rerun.exit)) };
    if (auto wrong = CheckDevice(f, data, true))
        return { true, "after the rerun: " + *wrong };
    return { false, "" };
}

}

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Options options = Parse(argc, argv);
    Fixture fixture = MakeFixture(options);
    std::vector<Kind> kinds(options.kinds.begin(), options.kinds.end());

    std::atomic<int> next { 0 };
    std::atomic<int> lost { 0 };
    std::mutex printing;
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < options.jobs; w++) {
        workers.emplace_back([&, w] {
            TestSupport::TestServer server(fixture.serverV2);
            fs::path dir = fixture.root / ("worker" + std::to_string(w));
            for (int i = next++; i < options.count; i = next++) {
                Case c = MakeCase(options, fixture, kinds, i);
                Outcome outcome;
                try {
                    outcome = RunCase(options, fixture, c, server, dir);
                } catch (std::exception const& error) {
                    outcome = { true, std::string("the case could not run: ") + error.what() };
                }
                if (outcome.lost) {
                    lost++;
                    std::lock_guard lock(printing);
                    std::printf("lost: case %d (%s): %s\n", i, c.description.c_str(), outcome.why.c_str());
                    std::fflush(stdout);
                    if (!options.keep.empty()) {
                        fs::path keep = fs::path(options.keep) / ("case-" + std::to_string(i));
                        fs::create_directories(keep);
                        fs::copy(dir, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
                    }
                }
            }
            fs::remove_all(dir);
        });
    }
    for (auto& worker : workers)
        worker.join();
    std::error_code ignored;
    fs::remove_all(fixture.root, ignored);
    if (g_diskRuns || g_sizeRuns)
        std::printf("full disk: %d of %d runs ran out of space, %d refused before downloading; file-size limit: %d of %d runs hit it\n",
            g_diskFull.load(), g_diskRuns.load(), g_diskRefused.load(), g_sizeLimited.load(), g_sizeRuns.load());
    std::printf("faults: %d tried, %d ok, %d lost\n", options.count, options.count - lost.load(), lost.load());
    return lost == 0 ? 0 : 1;
}
