/*
 * Computes SHA-256 through OpenSSL's EVP interface, either piece by piece or in one call. The
 * constructor allocates a context and starts it through Reset, Update feeds it, and Digest
 * finishes a copy, so more bytes may follow.
 */
#include "platform/crypto/sha256.h"

#include "platform/core/verify.h"

#include <openssl/evp.h>

namespace Crypto {

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : _state(std::make_unique<State>())
{
    Reset();
}

// Defined here because unique_ptr needs the complete State to delete it. A moved-from object holds
// no State and may only be destroyed or assigned to.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Reset()
{
    // SHA-256 is in every OpenSSL configuration, FIPS included.
    [[maybe_unused]] bool ready = _state->context && EVP_DigestInit_ex(_state->context, EVP_sha256(), nullptr) == 1;
    VERIFY(ready, "SHA-256 unavailable");
}

void Sha256::Update(std::span<uint8_t const> bytes)
{
    EVP_DigestUpdate(_state->context, bytes.data(), bytes.size());
}

Sha256Digest Sha256::Digest() const
{
    // Finishing consumes a context, so a copy finishes and this one can go on.
    Sha256Digest digest {};
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned int size = 0;
    EVP_MD_CTX_copy_ex(copy, _state->context);
    EVP_DigestFinal_ex(copy, digest.data(), &size);
    EVP_MD_CTX_free(copy);
    return digest;
}

Sha256Digest Sha256Of(std::span<uint8_t const> bytes)
{
    Sha256 hash;
    hash.Update(bytes);
    return hash.Digest();
}

}
