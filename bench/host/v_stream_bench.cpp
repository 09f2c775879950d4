// vstream-4k / vstream-64b (bench_host --figures [NAME...]): VStream reading a 4 MiB encrypted image in 4 KiB and 64-byte reads,
// against one EVP call decrypting the same bytes (the peer, aes-128-ecb without padding).
#include "bench/figures.h"
#include "host/hotcode/crypto_mgr.h"
#include "host/hotcode/v_stream.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kKey = "0123456789abcdef";
constexpr size_t kImage = 4 << 20;

// The image is built once, on the first call, and shared by both sides. The fixed seed gives the
// same plain bytes on every run.
std::vector<uint8_t> const& EncryptedImage()
{
    static std::vector<uint8_t> const image = [] {
        // The plain text is 16 bytes short of 4 MiB, leaving room for one AES block of padding.
        std::vector<uint8_t> plain(kImage - 16);
        std::mt19937 random(7);
        for (auto& b : plain)
            b = uint8_t(random());
        return Velmor::Core::CryptoMgr::AesEncrypt(plain, kKey).value();
    }();
    return image;
}

// Ours: the whole image read through VStream in reads of `readSize`.
struct Ours {
    explicit Ours(int size)
        : readSize(size)
        , out(size_t(size))
    {
    }
    void Pass()
    {
        // Without the rewind the second pass would start at the end of the stream and read
        // nothing.
        stream.SetPosition(0);
        while (stream.Read(out, 0, readSize) > 0)
            benchmark::DoNotOptimize(out.data());
    }
    int readSize;
    Velmor::Core::VStream stream { EncryptedImage(), std::string(kKey) };
    std::vector<uint8_t> out;
};

// The peer: the whole image decrypted by one EVP call.
struct Peer {
    Peer() = default;
    // Peer owns ctx, and a copy would free it twice.
    Peer(Peer const&) = delete;
    Peer& operator=(Peer const&) = delete;
    ~Peer() { EVP_CIPHER_CTX_free(ctx); }
    void Pass()
    {
        auto const& image = EncryptedImage();
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<unsigned char const*>(kKey.data()), nullptr);
        // With padding on, EVP_DecryptUpdate would hold back the last block until a final call.
        // With it off, the one call writes the whole image, so out needs just the image's size.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int written = 0;
        EVP_DecryptUpdate(ctx, out.data(), &written, image.data(), int(image.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> out = std::vector<uint8_t>(EncryptedImage().size());
};

template<typename Side>
void Passes(benchmark::State& state, Side& side)
{
    for (auto _ : state)
        side.Pass();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(EncryptedImage().size()));
}

void VStreamReads(benchmark::State& state)
{
    Ours ours(int(state.range(0)));
    Passes(state, ours);
}

void EvpOneShot(benchmark::State& state)
{
    Peer peer;
    Passes(state, peer);
}

void Figure(char const* name, int readSize, Bench::Verdict const& verdict)
{
    // Rates use 1e9 bytes per GB: 4,194,304 bytes are 0.004194304 GB, so a fastest pass of 1 ms
    // gives about 4.19 GB/s. The ratio is of rates, so higher is better, unlike a ratio of times.
    double gb = double(EncryptedImage().size()) / 1e9;
    Peer peer;
    double peerRate = gb / Bench::Fastest(40, [&] { peer.Pass(); });
    Ours ours(readSize);
    double oursRate = gb / Bench::Fastest(40, [&] { ours.Pass(); });
    Bench::Print(name, { oursRate, "GB/s" }, { peerRate, "GB/s" }, oursRate / peerRate, verdict);
}

}

// These names do not end in /ours or /peer, so --figures does not pick them up as pairs; they run
// only in the plain Google Benchmark mode.
BENCHMARK(VStreamReads)->Name("vstream-4k")->Arg(4096)->MinTime(0.5);
BENCHMARK(VStreamReads)->Name("vstream-64b")->Arg(64)->MinTime(0.5);
BENCHMARK(EvpOneShot)->Name("evp-oneshot")->MinTime(0.5);

int main(int argc, char** argv)
{
    return Bench::Main(argc, argv, {
        { "vstream-4k", [] { Figure("vstream-4k", 4096, Bench::Verdict::AtLeast(0.5)); } },
        { "vstream-64b", [] { Figure("vstream-64b", 64, Bench::Verdict::Report("64-byte reads")); } },
    });
}
