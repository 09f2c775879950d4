// The kill campaign over the start: seeded cold starts of `velmor demo` (each on an emptied data
// directory) killed with SIGKILL at a random moment, each followed by a rerun on the same data
// directory without emptying it. The rerun must reach the game with every file the server has on
// the device, byte for byte, and nothing left over (no temporary file, no stray file in the
// package directory, no half-swapped package on the server side).
//
//   kill_campaign [--count N] [--seed S] [--jobs J] [--keep DIR]
//
// Prints a line per lost case and `kills: N tried, N ok, N lost`; exits 0 only when none is lost.

#include "tests/support/child_process.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using TestSupport::ChildProcess;

constexpr auto kRunLimit = std::chrono::seconds(120);
constexpr char const* kPackage = "Main";
// Server files that only the check reads: the device keeps none of them.
const std::set<std::string> kServerOnly = { "FileHashes.txt", "FileHashes.txt.sig", "VersionLogs.txt.sig" };
// What the device's package directory holds besides the server's files.
const std::set<std::string> kDeviceOnly = { "CRCLog.txt" };
constexpr char const* kMarker = ".velmor-demo-data";

struct Options {
    int count = 1000;
    uint64_t seed = 1;
    unsigned jobs = 4;
    std::string keep;
};

[[noreturn]] void Usage(std::string const& why)
{
    std::fprintf(stderr, "kill_campaign: %s\nusage: kill_campaign [--count N] [--seed S] [--jobs J] [--keep DIR]\n", why.c_str());
    std::exit(64);
}

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; i += 2) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            Usage(arg + " needs a value");
        std::string value = argv[i + 1];
        if (arg == "--count")
            options.count = std::stoi(value);
        else if (arg == "--seed")
            options.seed = std::stoull(value);
        else if (arg == "--jobs")
            options.jobs = unsigned(std::max(1, std::stoi(value)));
        else if (arg == "--keep")
            options.keep = value;
        else
            Usage("unknown option " + arg);
    }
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

struct Run {
    int exit = 0; // exit code, or -signal
    bool hung = false;
    std::string output;
};

// One `velmor demo` on `data`, killed after `killAfter` when given.
Run Demo(fs::path const& data, bool fresh, fs::path const& outputPath, std::optional<milliseconds> killAfter = {})
{
    std::vector<std::string> arguments { "demo", "--data", data.string(), "--port", "0", "--throttle", "0", "--play", "0", "--figures", "--headless",
        "--timeout", "100" };
    if (fresh)
        arguments.push_back("--fresh");
    ChildProcess child(arguments, outputPath.string());
    auto start = Clock::now();
    Run run;
    while (child.IsRunning()) {
        auto elapsed = Clock::now() - start;
        if (killAfter && elapsed >= *killAfter) {
            child.Signal(SIGKILL);
            break;
        }
        if (elapsed >= kRunLimit) {
            child.Signal(SIGKILL);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    run.exit = child.ExitCode();
    run.output = Read(outputPath).value_or("");
    return run;
}

// What is wrong with the data directory after a rerun reached the game, or nothing.
std::optional<std::string> CheckDataDirectory(fs::path const& data)
{
    auto server = data / "server" / kPackage;
    auto device = data / "device" / kPackage;
    std::set<std::string> expected;
    for (auto const& entry : fs::directory_iterator(server)) {
        auto name = entry.path().filename().string();
        if (kServerOnly.contains(name))
            continue;
        expected.insert(name);
        auto mine = Read(device / name);
        if (!mine)
            return "the device has no " + name;
        auto theirs = Read(entry.path()).value_or("");
        // The device writes each log with a line feed after the server's text.
        bool log = name.ends_with(".txt");
        if (*mine != theirs && !(log && *mine == theirs + "\n"))
            return "the device's " + name + " is not the server's";
    }
    for (auto const& entry : fs::directory_iterator(device)) {
        auto name = entry.path().filename().string();
        if (!expected.contains(name) && !kDeviceOnly.contains(name))
            return "left over in the package directory: " + name;
    }
    for (auto const& entry : fs::recursive_directory_iterator(data)) {
        auto name = entry.path().filename().string();
        if ((name.starts_with(".velmor-") && name != kMarker) || name.starts_with(".Main.old.") || name.starts_with(".Main.new.") || name.find(".tmp") != std::string::npos)
            return "left over: " + fs::relative(entry.path(), data).string();
    }
    return std::nullopt;
}

struct Outcome {
    bool lost = false;
    std::string why;
};

Outcome RunCase(fs::path const& dir, milliseconds killAfter)
{
    auto data = dir / "data";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(data);
    Run killed = Demo(data, true, dir / "killed.txt", killAfter);
    if (killed.hung)
        return { true, "the start to be killed did not end" };
    Run rerun = Demo(data, false, dir / "rerun.txt");
    if (rerun.hung || rerun.exit != 0) {
        // The last lines it printed say where it stood.
        auto tail = rerun.output.substr(rerun.output.size() - std::min<size_t>(rerun.output.size(), 600));
        return { true, "the rerun " + (rerun.hung ? std::string("did not end") : "exited " + std::to_string(rerun.exit)) + "; it printed last:\n" + tail };
    }
    if (rerun.output.find("成功进入热更场景") == std::string::npos)
        return { true, "the rerun did not reach the game" };
    if (auto wrong = CheckDataDirectory(data))
        return { true, *wrong };
    return {};
}

}

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Options options = Parse(argc, argv);
    char pattern[] = "/tmp/velmor-kill-XXXXXX";
    if (auto const* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
        static std::string own;
        own = std::string(tmp) + "/velmor-kill-XXXXXX";
        if (!mkdtemp(own.data()))
            Usage("cannot make a directory in $TMPDIR");
        setenv("KILL_CAMPAIGN_ROOT", own.c_str(), 1);
    } else if (!mkdtemp(pattern)) {
        Usage("cannot make a directory in /tmp");
    } else {
        setenv("KILL_CAMPAIGN_ROOT", pattern, 1);
    }
    fs::path root = std::getenv("KILL_CAMPAIGN_ROOT");

    // The kill moments spread over one whole cold start, measured here (a little longer, so that
    // some kills come at the very end).
    auto started = Clock::now();
    fs::create_directories(root / "measure/data");
    Run whole = Demo(root / "measure/data", true, root / "measure/output.txt");
    auto span = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    if (whole.exit != 0) {
        std::printf("kill_campaign: an unkilled cold start failed (exit %d):\n%s\n", whole.exit, whole.output.c_str());
        return 1;
    }
    std::printf("kill_campaign: a cold start takes %lld ms; kills fall in [0, %lld ms]\n", (long long)span.count(), (long long)(span.count() * 5 / 4));
    std::fflush(stdout);

    std::atomic<int> next { 0 };
    std::atomic<int> lost { 0 };
    std::mutex printing;
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < options.jobs; w++) {
        workers.emplace_back([&, w] {
            fs::path dir = root / ("worker" + std::to_string(w));
            for (int i = next++; i < options.count; i = next++) {
                std::mt19937_64 random(options.seed * 1000003u + uint64_t(i));
                auto killAfter = milliseconds(std::uniform_int_distribution<long long>(0, span.count() * 5 / 4)(random));
                Outcome outcome;
                try {
                    outcome = RunCase(dir, killAfter);
                } catch (std::exception const& error) {
                    outcome = { true, std::string("the case could not run: ") + error.what() };
                }
                if (outcome.lost) {
                    lost++;
                    std::lock_guard lock(printing);
                    std::printf("lost: case %d (killed after %lld ms): %s\n", i, (long long)killAfter.count(), outcome.why.c_str());
                    std::fflush(stdout);
                    if (!options.keep.empty()) {
                        fs::path keep = fs::path(options.keep) / ("case-" + std::to_string(i));
                        fs::create_directories(keep);
                        fs::copy(dir, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
                    }
                }
            }
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        });
    }
    for (auto& worker : workers)
        worker.join();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::printf("kills: %d tried, %d ok, %d lost\n", options.count, options.count - lost.load(), lost.load());
    return lost == 0 ? 0 : 1;
}
