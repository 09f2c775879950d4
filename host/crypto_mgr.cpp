/*
 * Encrypts and decrypts bytes with AES in ECB mode through OpenSSL. The calls that return a vector
 * or string run through Transform, which sets up a context per call, and Reported, which logs an
 * error and turns it into an empty optional; the string forms add Base64 around the cipher bytes.
 * The overload that fills the caller's buffer takes its own path, with a context kept per thread.
 */
#include "host/crypto_mgr.h"

#include "host/log.h"
#include "platform/result.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace Velmor::Core {

namespace {

enum class Padding { Pkcs7, None };
enum class Direction { Encrypt, Decrypt };

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// The key's length in bytes, not characters, picks the cipher: 16 gives AES-128, 32 gives AES-256.
// Null tells the caller to report a KeyError.
EVP_CIPHER const* EcbFor(size_t keyBytes)
{
    switch (keyBytes) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
    }
}

Velmor::Error KeyError(size_t keyBytes)
{
    return { "AES key must be 16, 24 or 32 bytes long, not " + std::to_string(keyBytes) };
}

// Does one whole encryption or decryption. With Pkcs7, 5 input bytes encrypt to 16 and 16 encrypt
// to 32, since padding is added even after a full block; with None the output is as long as the
// input.
Velmor::Result<std::vector<uint8_t>> Transform(std::span<uint8_t const> input, std::string_view key, Direction direction, Padding padding)
{
    auto cipher = EcbFor(key.size());
    if (!cipher)
        return KeyError(key.size());
    if (padding == Padding::None && input.size() % 16 != 0)
        return Velmor::Error { "input of " + std::to_string(input.size()) + " bytes is not a multiple of the 16-byte block" };
    if (direction == Direction::Decrypt && input.size() % 16 != 0)
        return Velmor::Error { "encrypted input of " + std::to_string(input.size()) + " bytes is not a multiple of the 16-byte block" };
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    auto keyBytes = reinterpret_cast<unsigned char const*>(key.data());
    int ok = direction == Direction::Encrypt ? EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, keyBytes, nullptr)
                                             : EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, keyBytes, nullptr);
    if (!ok)
        return Velmor::Error { "AES initialisation failed" };
    // OpenSSL pads by default, so None has to switch it off before any data goes in.
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding == Padding::Pkcs7 ? 1 : 0);
    // One spare block: padding can lengthen the output by up to 16 bytes, and the size is cut back
    // below.
    std::vector<uint8_t> output(input.size() + 16);
    int written = 0;
    int last = 0;
    if (direction == Direction::Encrypt) {
        ok = EVP_EncryptUpdate(ctx.get(), output.data(), &written, input.data(), int(input.size()))
            && EVP_EncryptFinal_ex(ctx.get(), output.data() + written, &last);
    } else {
        ok = EVP_DecryptUpdate(ctx.get(), output.data(), &written, input.data(), int(input.size()))
            && EVP_DecryptFinal_ex(ctx.get(), output.data() + written, &last);
    }
    // With Pkcs7 a wrong key normally shows up only here, as padding that does not check out; with
    // None it goes unnoticed and yields meaningless bytes.
    if (!ok)
        return Velmor::Error { "Padding is invalid and cannot be removed." };
    output.resize(size_t(written + last));
    return output;
}

std::optional<std::vector<uint8_t>> Reported(Velmor::Result<std::vector<uint8_t>> result)
{
    if (!result) {
        Log::PrintError(result.GetError().message);
        return std::nullopt;
    }
    return std::move(result).Value();
}

std::string Base64Encode(std::span<uint8_t const> bytes)
{
    // Every started group of 3 bytes becomes 4 characters: 16 bytes give 4 * 6 = 24. The closing
    // NUL that OpenSSL adds falls on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), int(bytes.size()));
    text.resize(size_t(n));
    return text;
}

Velmor::Result<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return Velmor::Error { "The input is not a valid Base-64 string" };
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<unsigned char const*>(text.data()), int(text.size()));
    if (n < 0)
        return Velmor::Error { "The input is not a valid Base-64 string" };
    // EVP_DecodeBlock also counts the bytes that stand for '=', so they are taken off: 24
    // characters ending in "==" decode to 18 bytes, of which 16 are kept.
    size_t pad = 0;
    if (!text.empty() && text.back() == '=')
        pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    bytes.resize(size_t(n) - pad);
    return bytes;
}

// The decryptor of the last key used on this thread, so that a stream's many small reads do not
// redo the key schedule.
struct CachedDecryptor {
    CipherCtx ctx;
    std::string key;
};

}

std::optional<std::string> CryptoMgr::EncryptStr(std::string_view value, std::string_view key)
{
    auto bytes = Reported(Transform({ reinterpret_cast<uint8_t const*>(value.data()), value.size() }, key, Direction::Encrypt, Padding::Pkcs7));
    if (!bytes)
        return std::nullopt;
    return Base64Encode(*bytes);
}

std::optional<std::string> CryptoMgr::DecryptStr(std::string_view value, std::string_view key)
{
    auto cipher = Base64Decode(value);
    if (!cipher) {
        Log::PrintError(cipher.GetError().message);
        return std::nullopt;
    }
    auto bytes = Reported(Transform(cipher.Value(), key, Direction::Decrypt, Padding::Pkcs7));
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<uint8_t>> CryptoMgr::AesEncrypt(std::span<uint8_t const> toEncryptArray, std::string_view key)
{
    return Reported(Transform(toEncryptArray, key, Direction::Encrypt, Padding::Pkcs7));
}

std::optional<std::vector<uint8_t>> CryptoMgr::AesDecrypt(std::span<uint8_t const> toDecryptArray, std::string_view key)
{
    return Reported(Transform(toDecryptArray, key, Direction::Decrypt, Padding::Pkcs7));
}

std::optional<std::vector<uint8_t>> CryptoMgr::AesEncryptWithNoPadding(std::span<uint8_t const> toEncryptArray, std::string_view key)
{
    return Reported(Transform(toEncryptArray, key, Direction::Encrypt, Padding::None));
}

std::optional<std::vector<uint8_t>> CryptoMgr::AesDecryptWithNoPadding(std::span<uint8_t const> toDecryptArray, std::string_view key)
{
    return Reported(Transform(toDecryptArray, key, Direction::Decrypt, Padding::None));
}

// Decrypts whole blocks into the front of the caller's buffer, which must hold at least as many
// bytes as the input.
bool CryptoMgr::AesDecryptWithNoPadding(std::span<uint8_t const> toDecryptArray, std::span<uint8_t> output, std::string_view key)
{
    thread_local CachedDecryptor cached;
    if (toDecryptArray.size() % 16 != 0 || output.size() < toDecryptArray.size()) {
        Log::PrintError("input of " + std::to_string(toDecryptArray.size()) + " bytes is not a multiple of the 16-byte block");
        return false;
    }
    // The key schedule is redone only on the thread's first call or when the key differs from the
    // last one.
    if (!cached.ctx || cached.key != key) {
        auto cipher = EcbFor(key.size());
        if (!cipher) {
            Log::PrintError(KeyError(key.size()).message);
            return false;
        }
        CipherCtx ctx(EVP_CIPHER_CTX_new());
        if (!EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<unsigned char const*>(key.data()), nullptr)) {
            Log::PrintError("AES initialisation failed");
            return false;
        }
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
        // Stored only after the setup succeeded, so a failed init leaves the previous context and
        // key paired.
        cached.ctx = std::move(ctx);
        cached.key = key;
    }
    int written = 0;
    // No Final call is needed: with padding off and whole blocks nothing stays buffered, and as
    // ECB carries nothing from block to block the context is ready for the next call.
    if (!EVP_DecryptUpdate(cached.ctx.get(), output.data(), &written, toDecryptArray.data(), int(toDecryptArray.size()))) {
        Log::PrintError("AES decryption failed");
        return false;
    }
    return true;
}

}
