// Content runtime figures, each beside its peer measured in the same run:
//   crc         VerifyHelper::GetCRC32 over 256 MiB in memory against ISA-L's crc32_ieee directly
//   xor         the XOR transform over 256 MiB in place against memcpy of the same buffer
//   pool-cycle  shared load / unload cycles of one asset whose bundle stays pooled
// Usage: bench_content [--figures] [NAME...]  (no names: all)

#include "bench/content/pool_cycle.h"
#include "content/format/verify_helper.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kBufferBytes = size_t(256) << 20;
constexpr int kRuns = 5;

// Best of kRuns, in seconds.
double Best(std::function<void()> const& work)
{
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
    }
    return best;
}

std::vector<uint8_t> RandomBuffer()
{
    std::vector<uint8_t> buffer(kBufferBytes);
    std::mt19937_64 random(42);
    for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
        uint64_t value = random();
        std::memcpy(buffer.data() + i, &value, 8);
    }
    return buffer;
}

void Report(char const* name, double ours, double peer, char const* unit, double goal, bool higherIsBetter = true)
{
    double ratio = higherIsBetter ? ours / peer : peer / ours;
    std::printf("%s: ours %.2f %s, peer %.2f %s, ratio %.2f (goal >= %.1f)\n", name, ours, unit, peer, unit, ratio, goal);
    std::fflush(stdout);
}

void Crc()
{
    auto buffer = RandomBuffer();
    volatile uint32_t sink = 0;
    double ours = Best([&] { sink = Tolva::VerifyHelper::GetCRC32(buffer); });
    double peer = Best([&] { sink = ~crc32_ieee(0, buffer.data(), buffer.size()); });
    (void)sink;
    double gb = double(kBufferBytes) / 1e9;
    Report("crc", gb / ours, gb / peer, "GB/s", 0.8);
}

void Xor()
{
    auto buffer = RandomBuffer();
    std::vector<uint8_t> target(kBufferBytes);
    std::memset(target.data(), 1, target.size()); // pages in place before timing
    std::u16string key = u"velmor-bundle-key";
    double ours = Best([&] { Tolva::VerifyHelper::XorTransform(buffer, key); });
    double peer = Best([&] { std::memcpy(target.data(), buffer.data(), buffer.size()); });
    double gb = double(kBufferBytes) / 1e9;
    Report("xor", gb / ours, gb / peer, "GB/s", 0.8);
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0)
            wanted.emplace_back(argv[i]);
    }
    auto want = [&](char const* name) { return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end(); };
    if (want("crc"))
        Crc();
    if (want("xor"))
        Xor();
    if (want("pool-cycle"))
        return ContentBench::PoolCycle() ? 0 : 1;
    return 0;
}
