/*
 * Wraps the platform's AES-ECB and Base64 functions so that callers get an optional or a bool
 * instead of a Result. The array and string forms make one call each and pass its outcome through
 * Reported, which logs the error and drops it. The in-place form works differently: it keeps a
 * decryptor per thread and rebuilds it only when the key changes, which suits many small reads
 * with one key.
 */
#include "host/hotcode/crypto_mgr.h"

#include "host/log/log.h"
#include "platform/crypto/aes_ecb.h"
#include "platform/crypto/base64.h"

namespace Velmor::Core {

namespace {

std::optional<std::vector<uint8_t>> Reported(Velmor::Result<std::vector<uint8_t>> result)
{
    if (!result) {
        Log::PrintError(result.GetError().message);
        return std::nullopt;
    }
    return std::move(result).Value();
}

// Returns a view, not a copy, so the text must outlive the span.
std::span<uint8_t const> TextBytes(std::string_view text)
{
    return Crypto::AsBytes(text);
}

// The decryptor of the last key used on this thread, so that a stream's many small reads do not
// redo the key schedule.
struct CachedDecryptor {
    std::optional<Crypto::AesEcbCipher> cipher;
    std::string key;
};

}

// The cipher bytes are not text, hence the Base64. A value of 5 bytes is padded to 16 and gives 24
// characters; one of 16 bytes gets a full extra block, 32 bytes, and gives 44.
std::optional<std::string> CryptoMgr::EncryptStr(std::string_view value, std::string_view key)
{
    auto bytes = Reported(Crypto::AesEcbEncrypt(TextBytes(value), TextBytes(key), Crypto::Padding::Pkcs7));
    if (!bytes)
        return std::nullopt;
    return Crypto::Base64Encode(*bytes);
}

std::optional<std::string> CryptoMgr::DecryptStr(std::string_view value, std::string_view key)
{
    auto cipher = Crypto::Base64Decode(value);
    if (!cipher) {
        Log::PrintError(cipher.GetError().message);
        return std::nullopt;
    }
    auto bytes = Reported(Crypto::AesEcbDecrypt(cipher.Value(), TextBytes(key), Crypto::Padding::Pkcs7));
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<uint8_t>> CryptoMgr::AesEncrypt(std::span<uint8_t const> toEncryptArray, std::string_view key)
{
    return Reported(Crypto::AesEcbEncrypt(toEncryptArray, TextBytes(key), Crypto::Padding::Pkcs7));
}

std::optional<std::vector<uint8_t>> CryptoMgr::AesDecrypt(std::span<uint8_t const> toDecryptArray, std::string_view key)
{
    return Reported(Crypto::AesEcbDecrypt(toDecryptArray, TextBytes(key), Crypto::Padding::Pkcs7));
}

std::optional<std::vector<uint8_t>> CryptoMgr::AesEncryptWithNoPadding(std::span<uint8_t const> toEncryptArray, std::string_view key)
{
    return Reported(Crypto::AesEcbEncrypt(toEncryptArray, TextBytes(key), Crypto::Padding::None));
}

// With no padding there is nothing to check: a wrong key of a valid length yields meaningless
// bytes, not a failure.
std::optional<std::vector<uint8_t>> CryptoMgr::AesDecryptWithNoPadding(std::span<uint8_t const> toDecryptArray, std::string_view key)
{
    return Reported(Crypto::AesEcbDecrypt(toDecryptArray, TextBytes(key), Crypto::Padding::None));
}

bool CryptoMgr::AesDecryptWithNoPadding(std::span<uint8_t const> toDecryptArray, std::span<uint8_t> output, std::string_view key)
{
    thread_local CachedDecryptor cached;
    // The cipher is tested first because it is empty until a key has been accepted on this thread.
    if (!cached.cipher || cached.key != key) {
        auto created = Crypto::AesEcbCipher::Create(TextBytes(key), Crypto::AesEcbCipher::Direction::Decrypt);
        if (!created) {
            Log::PrintError(created.GetError().message);
            return false;
        }
        // Cipher and key are replaced together, and only after creation succeeded, so a rejected
        // key leaves the earlier pair matched and usable. The key is copied because the caller's
        // view may not outlive the call.
        cached.cipher.emplace(std::move(created).Value());
        cached.key = key;
    }
    if (auto done = cached.cipher->Process(toDecryptArray, output); !done) {
        Log::PrintError(done.GetError().message);
        return false;
    }
    return true;
}

}
