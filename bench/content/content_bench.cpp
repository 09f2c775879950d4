// Content runtime figures, each beside its peer measured in the same run:
//   crc         VerifyHelper::GetCRC32 over 256 MiB in memory against ISA-L's crc32_ieee directly
//   xor         the XOR transform over 256 MiB in place against memcpy of the same buffer
//   pool-cycle  shared load / unload cycles of one asset whose bundle stays pooled
// Usage: bench_content --figures [NAME...]  (no names: all)

#include "bench/content/pool_cycle.h"
#include "bench/figures.h"
#include "content/format/verify_helper.h"

#include <isa-l/crc.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kBufferBytes = size_t(256) << 20;
constexpr int kRuns = 5;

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

// Throughput of each side over the buffer, held to a goal of 0.8 of the peer's.
void Report(char const* name, double oursSeconds, double peerSeconds)
{
    double gb = double(kBufferBytes) / 1e9;
    Bench::Print(name, { gb / oursSeconds, "GB/s" }, { gb / peerSeconds, "GB/s" }, peerSeconds / oursSeconds, Bench::Verdict::AtLeast(0.8));
}

void Crc()
{
    auto buffer = RandomBuffer();
    volatile uint32_t sink = 0;
    double ours = Bench::Fastest(kRuns, [&] { sink = Tolva::VerifyHelper::GetCRC32(buffer); });
    double peer = Bench::Fastest(kRuns, [&] { sink = ~crc32_ieee(0, buffer.data(), buffer.size()); });
    (void)sink;
    Report("crc", ours, peer);
}

void Xor()
{
    auto buffer = RandomBuffer();
    std::vector<uint8_t> target(kBufferBytes);
    std::memset(target.data(), 1, target.size()); // pages in place before timing
    std::u16string key = u"velmor-bundle-key";
    double ours = Bench::Fastest(kRuns, [&] { Tolva::VerifyHelper::XorTransform(buffer, key); });
    double peer = Bench::Fastest(kRuns, [&] { std::memcpy(target.data(), buffer.data(), buffer.size()); });
    Report("xor", ours, peer);
}

}

int main(int argc, char** argv)
{
    return Bench::Main(argc, argv, {
        { "crc", Crc },
        { "xor", Xor },
        // pool-cycle-reads is printed beside it.
        { "pool-cycle", [] {
             if (!ContentBench::PoolCycle())
                 Bench::MarkFailed();
         } },
    });
}
