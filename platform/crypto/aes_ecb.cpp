/*
 * Encrypts and decrypts byte buffers with AES in ECB mode through OpenSSL's EVP interface. The
 * vector forms size a buffer and call the span forms, which check the lengths, create a cipher
 * object from the key and run the blocks through its Process. OpenSSL's own padding is switched
 * off, so PKCS#7 bytes are added and checked here. Failures come back as error results, and the
 * length checks run before anything is written to the output.
 */
#include "platform/crypto/aes_ecb.h"

#include "platform/crypto/openssl_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

namespace Crypto {

namespace {

// EVP takes int lengths; longer inputs go through in pieces of whole blocks.
constexpr size_t kMaxPiece = size_t(1) << 30;

// The key length alone picks the AES variant. Null stands for any other length, and Create turns
// it into an error before it allocates a context.
EVP_CIPHER const* EcbFor(size_t keySize)
{
    switch (keySize) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
    }
}

Velmor::Error KeyLengthError(size_t keySize)
{
    return { "AES key must be 16, 24 or 32 bytes long, not " + std::to_string(keySize) };
}

Velmor::Error NotWholeBlocks(size_t size)
{
    return { "AES-ECB input of " + std::to_string(size) + " bytes is not a multiple of the 16-byte block" };
}

Velmor::Error OutputTooSmall(size_t needed, size_t given)
{
    return { "AES-ECB output of " + std::to_string(given) + " bytes cannot hold " + std::to_string(needed) };
}

// Equal start addresses pass, because transforming in place is allowed. Otherwise the two
// half-open ranges are tested: 32 input bytes at 100 and 32 output bytes at 116 overlap, since 100
// < 148 and 116 < 132.
bool PartlyOverlaps(std::span<uint8_t const> input, std::span<uint8_t> output)
{
    auto in = reinterpret_cast<uintptr_t>(input.data());
    auto out = reinterpret_cast<uintptr_t>(output.data());
    if (in == out || input.empty() || output.empty())
        return false;
    return in < out + output.size() && out < in + input.size();
}

}

std::span<uint8_t const> AsBytes(std::string_view text)
{
    return { reinterpret_cast<uint8_t const*>(text.data()), text.size() };
}

// The division rounds down before one block is added, so 15 bytes give 16, and 16 bytes give 32
// because a full block of padding follows.
size_t AesEcbEncryptedSize(size_t inputSize, Padding padding)
{
    return padding == Padding::Pkcs7 ? (inputSize / kAesBlockSize + 1) * kAesBlockSize : inputSize;
}

AesEcbCipher::AesEcbCipher(evp_cipher_ctx_st* context, Direction direction, size_t keySize)
    : _context(context)
    , _direction(direction)
    , _keySize(keySize)
{
}

AesEcbCipher::~AesEcbCipher() = default;

void AesEcbCipher::ContextDeleter::operator()(evp_cipher_ctx_st* context) const
{
    EVP_CIPHER_CTX_free(context);
}

Velmor::Result<AesEcbCipher> AesEcbCipher::Create(std::span<uint8_t const> key, Direction direction)
{
    auto cipher = EcbFor(key.size());
    if (!cipher)
        return KeyLengthError(key.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context)
        return Detail::OpensslError("AES context allocation failed");
    // The object owns the context from here on, so a failed initialisation below frees it on
    // return.
    AesEcbCipher result(context, direction, key.size());
    int ok = EVP_CipherInit_ex(context, cipher, nullptr, key.data(), nullptr, direction == Direction::Encrypt ? 1 : 0);
    // With padding on, decryption would hold back the last block until a final call, which Process
    // never makes. With it off, whole blocks in give the same number of bytes out at once.
    if (!ok || !EVP_CIPHER_CTX_set_padding(context, 0))
        return Detail::OpensslError("AES initialisation failed");
    return result;
}

Velmor::Result<void> AesEcbCipher::Process(std::span<uint8_t const> input, std::span<uint8_t> output)
{
    if (input.size() % kAesBlockSize != 0)
        return NotWholeBlocks(input.size());
    if (output.size() < input.size())
        return OutputTooSmall(input.size(), output.size());
    if (PartlyOverlaps(input, output))
        return Velmor::Error { "AES-ECB output overlaps its input without being the input itself" };
    size_t done = 0;
    while (done < input.size()) {
        // The piece limit is itself a multiple of 16 and fits an int, so cutting a long input
        // never splits a block.
        size_t piece = std::min(input.size() - done, kMaxPiece);
        int written = 0;
        if (!EVP_CipherUpdate(_context.get(), output.data() + done, &written, input.data() + done, int(piece)))
            return Detail::OpensslError("AES-ECB transform failed");
        done += piece;
    }
    return {};
}

Velmor::Result<size_t> AesEcbEncrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding, std::span<uint8_t> output)
{
    if (padding == Padding::None && input.size() % kAesBlockSize != 0)
        return NotWholeBlocks(input.size());
    size_t needed = AesEcbEncryptedSize(input.size(), padding);
    if (output.size() < needed)
        return OutputTooSmall(needed, output.size());
    auto cipher = TRY(AesEcbCipher::Create(key, AesEcbCipher::Direction::Encrypt));
    // For 20 input bytes, whole is 16 and the tail is 4.
    size_t whole = input.size() / kAesBlockSize * kAesBlockSize;
    // The tail is copied out before the whole blocks are written, in case output is the input.
    std::array<uint8_t, kAesBlockSize> last {};
    size_t tail = input.size() - whole;
    if (tail > 0)
        std::memcpy(last.data(), input.data() + whole, tail);
    TRY(cipher.Process(input.first(whole), output.first(whole)));
    if (padding == Padding::None)
        return whole;
    // Each padding byte holds the number of padding bytes: a tail of 4 is followed by twelve bytes
    // of 12, and an empty tail gives a block of sixteen bytes of 16.
    std::memset(last.data() + tail, int(kAesBlockSize - tail), kAesBlockSize - tail);
    // The result is kept rather than returned at once, so the plaintext in the last block is wiped
    // on failure too.
    auto done = cipher.Process(last, output.subspan(whole, kAesBlockSize));
    OPENSSL_cleanse(last.data(), last.size());
    TRY(std::move(done));
    return needed;
}

Velmor::Result<size_t> AesEcbDecrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding, std::span<uint8_t> output)
{
    if (input.size() % kAesBlockSize != 0)
        return NotWholeBlocks(input.size());
    if (padding == Padding::Pkcs7 && input.empty())
        return Velmor::Error { "AES-ECB input with PKCS#7 padding is empty: at least one block expected" };
    if (output.size() < input.size())
        return OutputTooSmall(input.size(), output.size());
    auto cipher = TRY(AesEcbCipher::Create(key, AesEcbCipher::Direction::Decrypt));
    TRY(cipher.Process(input, output.first(input.size())));
    if (padding == Padding::None)
        return input.size();
    // The input is not empty here: the check above refused that, so the last byte exists.
    uint8_t pad = output[input.size() - 1];
    // The range check comes first and keeps the loop inside the last block. A final byte of 3
    // needs the last three bytes to be 3, and a final byte of 0 or 17 is refused without a look at
    // the others.
    bool good = pad >= 1 && pad <= kAesBlockSize;
    for (size_t i = 0; good && i < pad; ++i)
        good = output[input.size() - 1 - i] == pad;
    if (!good) {
        // Whatever was decrypted is no use to the caller and may be secret.
        OPENSSL_cleanse(output.data(), input.size());
        return Velmor::Error { "AES-ECB decryption found bad PKCS#7 padding (wrong key or damaged data)" };
    }
    return input.size() - pad;
}

Velmor::Result<std::vector<uint8_t>> AesEcbEncrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding)
{
    std::vector<uint8_t> output(AesEcbEncryptedSize(input.size(), padding));
    TRY(AesEcbEncrypt(input, key, padding, output));
    return output;
}

Velmor::Result<std::vector<uint8_t>> AesEcbDecrypt(std::span<uint8_t const> input, std::span<uint8_t const> key, Padding padding)
{
    // The plaintext is never longer than the ciphertext, so this size is enough, and the resize
    // below cuts off the padding.
    std::vector<uint8_t> output(input.size());
    auto written = TRY(AesEcbDecrypt(input, key, padding, output));
    output.resize(written);
    return output;
}

}
