// aes-oneshot / aes-4k: AES-128-ECB decryption of an 8 MiB buffer through Crypto, in one call and in
// 4 KiB calls of one reusable cipher, against the same EVP calls made directly (the peer).
//
//   bench_platform_crypto --figures [NAME...]   prints one line per figure, ours beside the peer
//   bench_platform_crypto [gbench flags]   the same work as Google Benchmark cases
#include "bench/figures.h"
#include "platform/crypto/aes_ecb.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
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

// Ours and the peer alternate in short rounds; GB/s of the best round of each.
void Figure(char const* name, Job ours, Job peer)
{
    std::vector<uint8_t> outOurs(kBuffer), outPeer(kBuffer);
    ours(outOurs);
    peer(outPeer);
    if (outOurs != outPeer) {
        std::printf("%s: ours and peer disagree on the plaintext\n", name);
        std::exit(1);
    }
    auto seconds = Bench::AlternateRounds(15, 0.05, [&] {
        ours(outOurs);
        benchmark::DoNotOptimize(outOurs.data());
    }, [&] {
        peer(outPeer);
        benchmark::DoNotOptimize(outPeer.data());
    });
    double gb = double(kBuffer) / 1e9;
    Bench::Print(name, { gb / seconds.ours, "GB/s" }, { gb / seconds.peer, "GB/s" }, seconds.peer / seconds.ours, Bench::Verdict::AtLeast(0.9));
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

// Named as the figures they are the cases of.
BENCHMARK_CAPTURE(Run, aes-oneshot/ours, OursOneShot)->Name("aes-oneshot/ours");
BENCHMARK_CAPTURE(Run, aes-oneshot/peer, PeerOneShot)->Name("aes-oneshot/peer");
BENCHMARK_CAPTURE(Run, aes-4k/ours, OursPieces)->Name("aes-4k/ours");
BENCHMARK_CAPTURE(Run, aes-4k/peer, PeerPieces)->Name("aes-4k/peer");

int main(int argc, char** argv)
{
    return Bench::Main(argc, argv, {
        { "aes-oneshot", [] { Figure("aes-oneshot", OursOneShot, PeerOneShot); } },
        { "aes-4k", [] { Figure("aes-4k", OursPieces, PeerPieces); } },
    });
}
