#include "content/format/verify_helper.h"

#include "platform/core/regular_file.h"
#include "platform/core/utf8.h"
#include "content/format/web_load_progress.h"
#include "platform/crypto/md5.h"
#include "platform/tasks/thread_pool.h"
#include "platform/web/web_request.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <system_error>

namespace Tolva {

namespace {

// 64 bytes per step through unaligned 32-byte loads; the compiler turns this into vector XORs, with
// an AVX2 build of the loop chosen at load time where the processor has it.
using Chunk = uint8_t __attribute__((vector_size(32)));

__attribute__((target_clones("avx2", "default"))) void XorBytes(uint8_t* dst, uint8_t const* src, size_t length)
{
    size_t k = 0;
    for (; k + 64 <= length; k += 64) {
        Chunk a0, a1, b0, b1;
        std::memcpy(&a0, dst + k, 32);
        std::memcpy(&a1, dst + k + 32, 32);
        std::memcpy(&b0, src + k, 32);
        std::memcpy(&b1, src + k + 32, 32);
        a0 ^= b0;
        a1 ^= b1;
        std::memcpy(dst + k, &a0, 32);
        std::memcpy(dst + k + 32, &a1, 32);
    }
    for (; k < length; ++k)
        dst[k] ^= src[k];
}

}

uint32_t VerifyHelper::GetCRC32(std::span<uint8_t const> bytes)
{
    return UpdateCRC32(kInitialRegister, bytes);
}

uint32_t VerifyHelper::UpdateCRC32(uint32_t reg, std::span<uint8_t const> bytes)
{
    if (bytes.empty())
        return reg;
    // ISA-L keeps the register complemented: its crc32_ieee(~r, ...) is ~(our register after).
    return ~crc32_ieee(~reg, bytes.data(), bytes.size());
}

uint32_t VerifyHelper::UpdateCRC32ByTable(uint32_t reg, std::span<uint8_t const> bytes)
{
    for (uint8_t b : bytes)
        reg = CRCTable[(reg >> 24) ^ b] ^ (reg << 8);
    return reg;
}

Tasks::Task<uint32_t> VerifyHelper::GetFileCRC32(std::string location)
{
    Web::RequestOptions options;
    options.stallTimeout = std::chrono::milliseconds(0);
    auto request = Web::WebRequest::Get(std::move(location), options);
    co_await request->Completion();
    if (!request->GetResponse().success) {
        request->Release();
        co_return 0u;
    }
    auto body = request->TakeBody();
    request->Release();
    // The work is a named lambda: GCC 12 frees a buffer moved into the init-capture of a lambda
    // temporary inside a co_await twice.
    auto work = [bytes = std::move(body)] { return GetCRC32(bytes); };
    co_return co_await Tasks::RunInBackground(std::move(work));
}

void VerifyHelper::XorTransform(std::span<uint8_t> data, std::u16string_view key)
{
    if (data.empty())
        return;
    if (key.empty())
        throw std::out_of_range("XOR key is empty");

    size_t const keyLength = key.size();
    size_t const n = data.size();
    uint8_t* p = data.data();
    size_t i = 0;
    size_t phase = 0; // i mod keyLength
    auto oneByte = [&] {
        p[i++] ^= uint8_t(key[phase]);
        if (++phase == keyLength)
            phase = 0;
    };

    // Bytes up to the first 32-byte boundary, so the vector stores below start aligned.
    size_t head = std::min(n, size_t((32 - (reinterpret_cast<uintptr_t>(p) & 31)) & 31));
    while (i < head)
        oneByte();

    constexpr size_t kBlock = 4096;
    alignas(64) uint8_t pattern[2 * kBlock];
    // The key repeated over a block whose length is a multiple of the key (and, where that fits, of
    // the 64-byte step): after one block the phase is back where it started, so every block reads
    // the same bytes.
    size_t const period = std::lcm(keyLength, size_t(64));
    size_t const blockLength = period <= kBlock ? (kBlock / period) * period : keyLength <= kBlock ? (kBlock / keyLength) * keyLength : 0;
    if (blockLength) {
        size_t const fill = blockLength + keyLength;
        for (size_t j = 0, k = 0; j < fill; ++j) {
            pattern[j] = uint8_t(key[k]);
            if (++k == keyLength)
                k = 0;
        }
        for (; n - i >= blockLength; i += blockLength)
            XorBytes(p + i, pattern + phase, blockLength);
        XorBytes(p + i, pattern + phase, n - i);
        return;
    }
    // Long keys: the key bytes of each block are gathered first, then applied chunk-wise.
    while (i < n) {
        size_t chunk = std::min(kBlock, n - i);
        for (size_t j = 0; j < chunk; ++j) {
            pattern[j] = uint8_t(key[phase]);
            if (++phase == keyLength)
                phase = 0;
        }
        XorBytes(p + i, pattern, chunk);
        i += chunk;
    }
}

std::optional<std::vector<uint8_t>> VerifyHelper::GetDecryptData(std::string const& location, std::optional<std::u16string_view> secretKey)
{
    auto response = Web::WebRequest::GetSync(location);
    if (!response.success)
        return std::nullopt;
    if (secretKey)
        XorTransform(response.body, *secretKey);
    return std::move(response.body);
}

Tasks::Task<std::optional<std::vector<uint8_t>>> VerifyHelper::GetDecryptDataAsync(std::string location, WebLoadProgress* loadProgress, std::optional<std::u16string_view> secretKey)
{
    std::optional<std::u16string> key;
    if (secretKey)
        key.emplace(*secretKey);
    auto request = Web::WebRequest::Get(std::move(location));
    if (loadProgress)
        loadProgress->WeqOperation = request;
    co_await request->Completion();
    if (!request->GetResponse().success) {
        request->Release();
        co_return std::nullopt;
    }
    auto body = request->TakeBody();
    request->Release();
    if (key)
        XorTransform(body, *key);
    co_return std::optional<std::vector<uint8_t>>(std::move(body));
}

std::vector<uint8_t> VerifyHelper::CreateEncryptData(std::string const& filePath, std::string_view keyText)
{
    auto bytes = Velmor::ReadRegularFile(filePath, Velmor::kSourceAssetMaxBytes);
    if (!bytes)
        throw std::filesystem::filesystem_error(bytes.GetError().message, filePath, std::make_error_code(std::errc::io_error));
    XorTransform(bytes.Value(), Velmor::Utf8ToUtf16(keyText));
    return std::move(bytes).Value();
}

std::string VerifyHelper::GetMd5Hash(std::string_view text)
{
    auto digest = Crypto::Md5Hex(std::span(reinterpret_cast<uint8_t const*>(text.data()), text.size()));
    if (!digest)
        throw std::runtime_error(digest.GetError().message);
    return std::move(digest).Value();
}

int64_t VerifyHelper::GetFileLength(std::string const& filePath)
{
    return int64_t(std::filesystem::file_size(filePath));
}

}
