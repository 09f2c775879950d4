#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// AES with 128-bit blocks in ECB mode on byte arrays and strings. The key is a string whose UTF-8
// bytes are the AES key (16, 24 or 32 bytes). Every failure is written through Log::PrintError and
// answered with none (false for the in-place form). Main thread.
class CryptoMgr {
public:
    // Base64 of the PKCS#7-padded encryption of the UTF-8 bytes of `value`.
    static std::optional<std::string> EncryptStr(std::string_view value, std::string_view key);
    // UTF-8 text of the decryption of the Base64 text `value`.
    static std::optional<std::string> DecryptStr(std::string_view value, std::string_view key);
    // PKCS#7-padded encryption: the length rounded up to the next multiple of 16, at least +1.
    static std::optional<std::vector<uint8_t>> AesEncrypt(std::span<uint8_t const> toEncryptArray, std::string_view key);
    // Decryption with the PKCS#7 padding checked and removed.
    static std::optional<std::vector<uint8_t>> AesDecrypt(std::span<uint8_t const> toDecryptArray, std::string_view key);
    // Encryption without padding; the input must be a multiple of 16 bytes.
    static std::optional<std::vector<uint8_t>> AesEncryptWithNoPadding(std::span<uint8_t const> toEncryptArray, std::string_view key);
    // Decryption without padding; the input must be a multiple of 16 bytes.
    static std::optional<std::vector<uint8_t>> AesDecryptWithNoPadding(std::span<uint8_t const> toDecryptArray, std::string_view key);
    // The same into `output` (as long as the input; may be the input itself), reusing the key
    // schedule of the previous call with the same key on this thread. Returns false on failure.
    static bool AesDecryptWithNoPadding(std::span<uint8_t const> toDecryptArray, std::span<uint8_t> output, std::string_view key);
};

}
