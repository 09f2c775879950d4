// vstream-4k / vstream-64b: VStream reading a 4 MiB encrypted image in 4 KiB and 64-byte reads,
// against one EVP call decrypting the same bytes (the peer, aes-128-ecb without padding).
#include "host/crypto_mgr.h"
#include "host/v_stream.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>

namespace {

constexpr std::string_view kKey = "0123456789abcdef";
constexpr size_t kImage = 4 << 20;

std::vector<uint8_t> const& EncryptedImage()
{
    static std::vector<uint8_t> const image = [] {
        std::vector<uint8_t> plain(kImage - 16);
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

BENCHMARK_MAIN();
