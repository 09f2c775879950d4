/*
 * Checks an Ed25519 signature over a hot assembly's bytes with OpenSSL. The key text is parsed
 * first, as PEM or Base64, then the signature's length is checked and the whole image verified;
 * the first step that fails gives the error.
 */
#include "host/hot_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

namespace Velmor::Core {

namespace {

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// Drops whitespace everywhere, not just at the ends, so a Base64 key broken over lines still
// counts 44 characters.
std::string Trimmed(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            out += c;
    return out;
}

Pkey ParsePublicKey(std::string_view text)
{
    if (text.find("-----BEGIN") != std::string_view::npos) {
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(text.data(), int(text.size())));
        Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
        // PEM can carry other key types, such as RSA; those are refused.
        if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
            return nullptr;
        return key;
    }
    std::string base64 = Trimmed(text);
    if (base64.size() != 44)
        return nullptr;
    // 32 key bytes encode to 44 characters, the last being '='; the decoder writes a 33rd byte for
    // it, which is left out of the key.
    unsigned char raw[33] = {};
    if (EVP_DecodeBlock(raw, reinterpret_cast<unsigned char const*>(base64.data()), int(base64.size())) != 33)
        return nullptr;
    return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw, 32));
}

}

Velmor::Result<void> VerifyHotAssemblySignature(std::span<uint8_t const> image, std::span<uint8_t const> signature, std::string_view publicKey)
{
    if (Trimmed(publicKey).empty())
        return Velmor::Error { "no publicKey is set to check the hot assembly with" };
    auto key = ParsePublicKey(publicKey);
    if (!key)
        return Velmor::Error { "publicKey is not an Ed25519 public key (PEM or Base64 of 32 bytes)" };
    if (signature.size() != 64)
        return Velmor::Error { "the signature has " + std::to_string(signature.size()) + " bytes, not 64" };
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest is null and the image goes through the one-shot
    // call.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), image.data(), image.size()) != 1)
        return Velmor::Error { "the signature does not match the hot assembly" };
    return {};
}

}
