// aes-oneshot / aes-4k: AES-128-ECB decryption of an 8 MiB buffer through Crypto, in one call and in
// 4 KiB calls of one reusable cipher, against the same EVP calls made directly (the peer).
//
//   bench_platform_crypto --figures [NAME]   prints one line per figure, ours beside the peer
//   bench_platform_crypto [gbench flags]   the same work as Google Benchmark cases
#include "platform/crypto/aes_ecb.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kBuffer = 8 << 20;
constexpr size_t kPiece = 4096;
constexpr unsigned char kKey[16] = { 0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c };

std::span<uint8_t const> Key()
{
    return { kKey, sizeof kKey };
}

std::vector<uint8_t> const& Input()
{
    static std::vector<uint8_t> const input = [] {
        std::vector<uint8_t> bytes(kBuffer);
        std::mt19937 random(11);
        for (auto& b : bytes)
            b = uint8_t(random());
        return bytes;
    }();
    return input;
}

void OursOneShot(std::vector<uint8_t>& out)
{
    auto written = Crypto::AesEcbDecrypt(Input(), Key(), Crypto::Padding::None, out);
    if (!written)
        std::abort();
}

void PeerOneShot(std::vector<uint8_t>& out)
{
    auto const& in = Input();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    if (!EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr) || !EVP_CIPHER_CTX_set_padding(ctx, 0)
        || !EVP_DecryptUpdate(ctx, out.data(), &written, in.data(), int(in.size()))
        || !EVP_DecryptFinal_ex(ctx, out.data() + written, &last))
        std::abort();
    EVP_CIPHER_CTX_free(ctx);
}

// The 4 KiB forms keep one cipher (ours) or one context (peer) for the whole run, as a stream does.
struct Pieces {
    Crypto::AesEcbCipher ours = Crypto::AesEcbCipher::Create(Key(), Crypto::AesEcbCipher::Direction::Decrypt).Value();
    EVP_CIPHER_CTX* peer = [] {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        return ctx;
    }();
    ~Pieces() { EVP_CIPHER_CTX_free(peer); }
};

Pieces& ThePieces()
{
    static Pieces pieces;
    return pieces;
}

void OursPieces(std::vector<uint8_t>& out)
{
    auto const& in = Input();
    auto& cipher = ThePieces().ours;
    for (size_t at = 0; at < in.size(); at += kPiece)
        if (!cipher.Process(std::span(in).subspan(at, kPiece), std::span(out).subspan(at, kPiece)))
            std::abort();
}

void PeerPieces(std::vector<uint8_t>& out)
{
    auto const& in = Input();
    EVP_CIPHER_CTX* ctx = ThePieces().peer;
    for (size_t at = 0; at < in.size(); at += kPiece) {
        int written = 0;
        if (!EVP_DecryptUpdate(ctx, out.data() + at, &written, in.data() + at, int(kPiece)))
            std::abort();
    }
}

using Job = void (*)(std::vector<uint8_t>&);

// Throughput of one job in GB/s over about `seconds` of repeated runs.
double Measure(Job job, std::vector<uint8_t>& out, double seconds)
{
    using Clock = std::chrono::steady_clock;
    size_t runs = 0;
    auto start = Clock::now();
    std::chrono::duration<double> elapsed {};
    do {
        job(out);
        benchmark::DoNotOptimize(out.data());
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < seconds);
    return double(runs) * double(kBuffer) / elapsed.count() / 1e9;
}

// Ours and the peer alternate in short rounds so that both see the same machine; the best round of
// each is reported (other load on the machine only ever slows a round down).
void Figure(char const* name, Job ours, Job peer)
{
    std::vector<uint8_t> outOurs(kBuffer), outPeer(kBuffer);
    ours(outOurs);
    peer(outPeer);
    if (outOurs != outPeer) {
        std::printf("%s: ours and peer disagree on the plaintext\n", name);
        std::exit(1);
    }
    double bestOurs = 0, bestPeer = 0;
    for (int round = 0; round < 15; ++round) {
        bestOurs = std::max(bestOurs, Measure(ours, outOurs, 0.05));
        bestPeer = std::max(bestPeer, Measure(peer, outPeer, 0.05));
    }
    std::printf("%s: ours %.2f GB/s, peer %.2f GB/s, ratio %.3f (goal >= 0.9)\n", name, bestOurs, bestPeer, bestOurs / bestPeer);
    std::fflush(stdout);
}

void Run(benchmark::State& state, Job job)
{
    std::vector<uint8_t> out(kBuffer);
    for (auto _ : state) {
        job(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBuffer));
}

}

BENCHMARK_CAPTURE(Run, aes-oneshot/ours, OursOneShot);
BENCHMARK_CAPTURE(Run, aes-oneshot/peer, PeerOneShot);
BENCHMARK_CAPTURE(Run, aes-4k/ours, OursPieces);
BENCHMARK_CAPTURE(Run, aes-4k/peer, PeerPieces);

int main(int argc, char** argv)
{
    // --figures [NAME]: every figure, or only the one named.
    if (argc >= 2 && std::strcmp(argv[1], "--figures") == 0) {
        std::string_view only = argc >= 3 ? argv[2] : "";
        if (argc > 3 || (!only.empty() && only != "aes-oneshot" && only != "aes-4k")) {
            std::printf("usage: %s [--figures [aes-oneshot|aes-4k]]\n", argv[0]);
            return 2;
        }
        if (only.empty() || only == "aes-oneshot")
            Figure("aes-oneshot", OursOneShot, PeerOneShot);
        if (only.empty() || only == "aes-4k")
            Figure("aes-4k", OursPieces, PeerPieces);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
