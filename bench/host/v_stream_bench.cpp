// vstream-4k / vstream-64b (bench_host --figures [NAME]): VStream reading a 4 MiB encrypted image in 4 KiB and 64-byte reads,
// against one EVP call decrypting the same bytes (the peer, aes-128-ecb without padding).
#include "host/hotcode/crypto_mgr.h"
#include "host/hotcode/v_stream.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Compares how fast VStream delivers the plain bytes of an encrypted image with a single EVP
// decryption of it. One image, built on first use and then shared, feeds both sides, so they work
// on the same bytes under the same key. The work exists twice: as Google Benchmark cases, and as
// lambdas timed by Best, whose fastest run goes into the printed figures. Both forms build their
// stream or cipher context once and rewind or re-initialize it for each run.
constexpr std::string_view kKey = "0123456789abcdef";
constexpr size_t kImage = 4 << 20;

std::vector<uint8_t> const& EncryptedImage()
{
    static std::vector<uint8_t> const image = [] {
        // Sixteen bytes short of 4 MiB, to leave room for one block of cipher padding: 4,194,288 +
        // 16 = 4,194,304.
        std::vector<uint8_t> plain(kImage - 16);
        // A fixed seed gives the same plaintext each time the program runs.
        std::mt19937 random(7);
        for (auto& b : plain)
            b = uint8_t(random());
        return Velmor::Core::CryptoMgr::AesEncrypt(plain, kKey).value();
    }();
    return image;
}

void VStreamReads(benchmark::State& state)
{
    auto const& image = EncryptedImage();
    int readSize = int(state.range(0));
    Velmor::Core::VStream stream(image, std::string(kKey));
    std::vector<uint8_t> out(static_cast<size_t>(readSize));
    for (auto _ : state) {
        // Back to the start for each iteration; otherwise the inner loop would find the stream at
        // its end and time nothing. With full reads, one iteration takes 1,024 of them at 4 KiB
        // and 65,536 at 64 bytes.
        stream.SetPosition(0);
        while (stream.Read(out, 0, readSize) > 0)
            benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

void EvpOneShot(benchmark::State& state)
{
    auto const& image = EncryptedImage();
    std::vector<uint8_t> out(image.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<unsigned char const*>(kKey.data()), nullptr);
        // With padding on, EVP_DecryptUpdate would hold back the last block for a final call.
        // Switched off, it writes the whole image, so no final call is needed.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int written = 0;
        EVP_DecryptUpdate(ctx, out.data(), &written, image.data(), int(image.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

}

BENCHMARK(VStreamReads)->Name("vstream-4k")->Arg(4096)->MinTime(0.5);
BENCHMARK(VStreamReads)->Name("vstream-64b")->Arg(64)->MinTime(0.5);
BENCHMARK(EvpOneShot)->Name("evp-oneshot")->MinTime(0.5);

namespace {

// Seconds of the fastest of `rounds` runs of `body`.
template<typename F>
double Best(int rounds, F&& body)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double VStreamSeconds(int readSize)
{
    auto const& image = EncryptedImage();
    Velmor::Core::VStream stream(image, std::string(kKey));
    std::vector<uint8_t> out(static_cast<size_t>(readSize));
    return Best(40, [&] {
        stream.SetPosition(0);
        while (stream.Read(out, 0, readSize) > 0)
            benchmark::DoNotOptimize(out.data());
    });
}

double EvpSeconds()
{
    auto const& image = EncryptedImage();
    std::vector<uint8_t> out(image.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    double seconds = Best(40, [&] {
        // Setting the key again is part of the timed run, so key expansion counts towards the
        // peer's time.
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<unsigned char const*>(kKey.data()), nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int written = 0;
        EVP_DecryptUpdate(ctx, out.data(), &written, image.data(), int(image.size()));
        benchmark::DoNotOptimize(out.data());
    });
    EVP_CIPHER_CTX_free(ctx);
    return seconds;
}

void PrintFigures(char const* only)
{
    double bytes = double(EncryptedImage().size());
    // Measured once and used for both figures. Bytes over seconds over 1e9 gives decimal GB/s:
    // 4,194,304 bytes in 0.001 s is 4.19.
    double peer = bytes / EvpSeconds() / 1e9;
    auto figure = [&](char const* name, int readSize, char const* goal) {
        if (only && std::strcmp(only, name) != 0)
            return;
        double ours = bytes / VStreamSeconds(readSize) / 1e9;
        std::printf("%s: ours %.2f GB/s, peer %.2f GB/s, ratio %.3f (%s)\n", name, ours, peer, ours / peer, goal);
    };
    figure("vstream-4k", 4096, "goal >= 0.5");
    figure("vstream-64b", 64, "report: 64-byte reads");
}

}

// --figures [NAME] prints the figure lines of scripts/bench; otherwise a Google Benchmark run.
int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--figures") == 0) {
        PrintFigures(argc >= 3 ? argv[2] : nullptr);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
