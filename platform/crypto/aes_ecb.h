#pragma once

#include "platform/core/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct evp_cipher_ctx_st; // OpenSSL's EVP_CIPHER_CTX

namespace Crypto {

// AES works on 16-byte blocks; ECB transforms each block by itself, so any block range of a
// ciphertext can be decrypted alone.
inline constexpr size_t kAesBlockSize = 16;

enum class Padding {
    Pkcs7, // 1..16 bytes, each holding the pad length; a full block when the input is whole blocks
    None,  // the input must be whole blocks
};

// The bytes of a key given as text (its UTF-8 encoding). Valid as long as `text` is.
std::span<uint8_t const> AsBytes(std::string_view text);

// Bytes an encryption of `inputSize` bytes produces: rounded up to whole blocks, always at least one
// byte more with PKCS#7; the same size without padding.
size_t AesEcbEncryptedSize(size_t inputSize, Padding padding);

// AES-ECB encryption with a 16-, 24- or 32-byte key (AES-128, -192, -256). Fails on another key
// length, or, without padding, on input that is not whole blocks. Any thread.
Velmor::Result<std::vector<uint8_t>> AesEcbEncrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding);
// AES-ECB decryption; with PKCS#7 the padding is checked and removed. Fails on a bad key length,
// input that is not whole blocks, or bad padding. Any thread.
Velmor::Result<std::vector<uint8_t>> AesEcbDecrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding);

// The same into `output`, which must hold AesEcbEncryptedSize(input.size(), padding) bytes
// (encryption) or input.size() bytes (decryption); it may be the input itself, but must not overlap
// it otherwise. Returns the number of bytes written. Any thread.
Velmor::Result<size_t> AesEcbEncrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding, std::span<uint8_t> output);
Velmor::Result<size_t> AesEcbDecrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding, std::span<uint8_t> output);

// A reusable AES-ECB transform of whole blocks, without padding. It keeps its key schedule and
// OpenSSL context, so many small calls (a stream decrypting the blocks it reads) cost about what one
// large call costs. One thread at a time; move-only.
class AesEcbCipher {
public:
    enum class Direction { Encrypt, Decrypt };

    // Fails on a key that is not 16, 24 or 32 bytes long.
    static Velmor::Result<AesEcbCipher> Create(std::span<uint8_t const> key, Direction direction);

    // Transforms whole blocks of `input` into `output` (at least as long; the input itself or not
    // overlapping it). Fails when the input is not whole blocks.
    Velmor::Result<void> Process(std::span<uint8_t const> input, std::span<uint8_t> output);

    Direction GetDirection() const { return _direction; }
    size_t KeySize() const { return _keySize; }

    AesEcbCipher(AesEcbCipher&&) noexcept = default;
    AesEcbCipher& operator=(AesEcbCipher&&) noexcept = default;
    ~AesEcbCipher();

private:
    struct ContextDeleter {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    AesEcbCipher(evp_cipher_ctx_st* context, Direction direction, size_t keySize);

    std::unique_ptr<evp_cipher_ctx_st, ContextDeleter> _context;
    Direction _direction;
    size_t _keySize;
};

}
