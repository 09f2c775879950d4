// download-small / download-large: files fetched from nginx on loopback with 8 requests in flight and
// the bodies kept in memory, against `curl --parallel --parallel-max 8` fetching the same files to
// /dev/null in the same run.
//
//   bench_platform_web --figures [NAME...]   prints one line per figure, ours beside the peer
#include "bench/figures.h"
#include "platform/tasks/main_thread.h"
#include "platform/web/web_request.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kInFlight = 8;
// Rounds are short (a fifth of a second), so the best of many.
constexpr int kRounds = 15;

struct FileSet {
    char const* name;
    char const* unit;
    size_t count;
    size_t size;
};

std::string CurlExecutable()
{
#ifdef VELMOR_CURL_PATH
    return VELMOR_CURL_PATH;
#else
    return "/usr/bin/curl";
#endif
}

void Generate(TestSupport::TempDir const& dir, FileSet const& set, std::string const& base, std::vector<std::string>& urls)
{
    std::mt19937_64 random(set.size);
    std::vector<uint64_t> words(set.size / 8);
    std::filesystem::create_directories(dir / set.name);
    for (size_t i = 0; i < set.count; ++i) {
        for (auto& word : words)
            word = random();
        auto name = std::string(set.name) + "/" + std::to_string(i) + ".bin";
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(words.data()), std::streamsize(set.size));
        urls.push_back(base + "/" + name);
    }
}

// Ours: a fixed number of lanes on the main thread, each starting its next request as soon as the
// previous one completes, like the content runtime's parallel downloads.
struct Run {
    std::vector<std::string> const& urls;
    std::vector<std::vector<uint8_t>> bodies;
    size_t next = 0;
    size_t failed = 0;
    std::string firstError;
};

Tasks::Task<> Lane(Run& run)
{
    while (run.next < run.urls.size()) {
        auto index = run.next++;
        auto request = Web::WebRequest::Get(run.urls[index]);
        co_await request->Completion();
        if (!request->GetResponse().success) {
            if (run.failed++ == 0)
                run.firstError = request->GetResponse().error;
            continue;
        }
        run.bodies[index] = request->TakeBody();
    }
}

double Ours(std::vector<std::string> const& urls, size_t size)
{
    Run run { urls, std::vector<std::vector<uint8_t>>(urls.size()) };
    // Each curl round connects afresh, and so does each of ours: kept connections would carry one
    // draw of how nginx spread them over its workers into every round.
    Web::WebRequest::CloseIdleConnections();
    auto start = Clock::now();
    std::vector<Tasks::Task<>> lanes;
    for (size_t i = 0; i < kInFlight; ++i)
        lanes.push_back(Lane(run));
    Tasks::MainThread::RunUntil([&] {
        return std::all_of(lanes.begin(), lanes.end(), [](auto const& lane) { return lane.IsCompleted(); });
    });
    std::chrono::duration<double> elapsed = Clock::now() - start;
    for (auto& lane : lanes)
        lane.Result();
    if (run.failed > 0) {
        std::printf("download failed %zu times, first: %s\n", run.failed, run.firstError.c_str());
        std::exit(1);
    }
    for (auto const& body : run.bodies)
        if (body.size() != size) {
            std::printf("a body has %zu bytes, not %zu\n", body.size(), size);
            std::exit(1);
        }
    return elapsed.count();
}

double Peer(std::filesystem::path const& config)
{
    auto curl = CurlExecutable();
    auto configText = config.string();
    char const* argv[] = { curl.c_str(), "--parallel", "--parallel-max", "8", "--no-progress-meter", "--fail", "-K",
        configText.c_str(), nullptr };
    auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::printf("cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::chrono::duration<double> elapsed = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("curl failed (status %d)\n", status);
        std::exit(1);
    }
    return elapsed.count();
}

void Figure(TestSupport::TempDir const& dir, FileSet const& set, std::string const& base)
{
    std::vector<std::string> urls;
    Generate(dir, set, base, urls);
    auto config = dir / (std::string(set.name) + ".curl");
    {
        std::ofstream out(config);
        for (auto const& url : urls)
            out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    // Warm the page cache and both clients once, then alternate rounds so that both see the same
    // machine; the best round of each counts (other load only ever slows a round down).
    Ours(urls, set.size);
    Peer(config);
    double ours = 1e9, peer = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, Ours(urls, set.size));
        peer = std::min(peer, Peer(config));
    }
    double scale = std::strcmp(set.unit, "MB/s") == 0 ? double(set.count * set.size) / 1e6 : double(set.count);
    Bench::Print(set.name, { scale / ours, set.unit, 0 }, { scale / peer, set.unit, 0 }, peer / ours, Bench::Verdict::AtLeast(0.9));
    std::filesystem::remove_all(dir / set.name);
}

}

int main(int argc, char** argv)
{
    Tasks::MainThread::BindToCurrentThread();
    if (TestSupport::NginxServer::Executable().empty()) {
        std::printf("download: nginx is not installed\n");
        return 1;
    }
    // The files, and the curl configs beside them, are generated under nginx's root.
    TestSupport::TempDir dir;
    TestSupport::NginxServer::Options options;
    options.workers = 4;
    TestSupport::NginxServer nginx(dir.Path(), options);
    auto figure = [&](FileSet set) { return Bench::Figure { set.name, [&dir, &nginx, set] { Figure(dir, set, nginx.BaseUrl()); } }; };
    return Bench::Main(argc, argv, {
        figure({ "download-small", "files/s", 2000, 64 * 1024 }),
        figure({ "download-large", "MB/s", 8, 64 << 20 }),
    });
}
