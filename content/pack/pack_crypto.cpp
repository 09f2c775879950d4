/*
 * Wraps OpenSSL for packing: AES encryption, Ed25519 signatures and new key pairs as PEM text. The
 * functions hold their OpenSSL objects in unique_ptr with the deleters below, so an early return
 * frees them. When an OpenSSL call fails, OpenSslError adds the library's own reason to the
 * message, while a wrong key size or kind gets a message written here. No state is kept between
 * calls.
 */
#include "content/pack/pack_crypto.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace Tolva::Pack {

namespace {

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

Velmor::Error OpenSslError(std::string what)
{
    // The queue gives its oldest entry first; the rest is cleared so that a later failure does not
    // report leftovers. Zero means that OpenSSL queued nothing.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return { std::move(what) };
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return { std::move(what) + ": " + text };
}

Velmor::Result<std::string> ToPem(EVP_PKEY* key, bool isPrivate)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return OpenSslError("cannot allocate a memory buffer");
    // No cipher or passphrase is passed for the private key, so the PEM text can be loaded again
    // without one.
    int ok = isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                       : PEM_write_bio_PUBKEY(bio.get(), key);
    if (ok != 1)
        return OpenSslError("cannot write the key as PEM");
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    // Copied with its length, because the buffer has no terminator and goes away with the BIO.
    return std::string(data, static_cast<size_t>(length));
}

}

Velmor::Result<std::vector<uint8_t>> AesEcbEncrypt(std::span<uint8_t const> data, std::span<uint8_t const> key)
{
    EVP_CIPHER const* cipher = key.size() == 16 ? EVP_aes_128_ecb()
        : key.size() == 24                      ? EVP_aes_192_ecb()
        : key.size() == 32                      ? EVP_aes_256_ecb()
                                                : nullptr;
    if (!cipher)
        return Velmor::Error { "an AES key must be 16, 24 or 32 bytes of UTF-8, not " + std::to_string(key.size()) };
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr) != 1)
        return OpenSslError("cannot start AES encryption");
    // Padding adds 1 to 16 bytes: 20 bytes become 32, and 32 become 48.
    std::vector<uint8_t> out(data.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        return OpenSslError("AES encryption failed");
    // For 20 bytes of input, Update writes 16 and Final 16, so the 36-byte buffer shrinks to 32.
    out.resize(static_cast<size_t>(written + last));
    return out;
}

Velmor::Result<std::vector<uint8_t>> Ed25519Sign(std::string_view privateKeyPem, std::span<uint8_t const> message)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
    std::unique_ptr<EVP_PKEY, KeyFree> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return OpenSslError("the signing key is not a PEM private key");
    // The PEM reader accepts other key kinds too, whose signatures need not fit the 64 bytes
    // below.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return Velmor::Error { "the signing key is not an Ed25519 key" };
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    std::vector<uint8_t> signature(64);
    size_t length = signature.size();
    // The digest stays null because Ed25519 does its own hashing, and OpenSSL takes the message in
    // one call rather than in pieces.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), signature.data(), &length, message.data(), message.size()) != 1)
        return OpenSslError("Ed25519 signing failed");
    signature.resize(length);
    return signature;
}

Velmor::Result<Ed25519KeyPair> GenerateEd25519KeyPair()
{
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return OpenSslError("cannot generate an Ed25519 key");
    auto privatePem = ToPem(key.get(), true);
    if (!privatePem)
        return privatePem.GetError();
    auto publicPem = ToPem(key.get(), false);
    if (!publicPem)
        return publicPem.GetError();
    return Ed25519KeyPair { std::move(privatePem).Value(), std::move(publicPem).Value() };
}

}
