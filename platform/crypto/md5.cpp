/*
 * Computes MD5 with a single OpenSSL call and returns the 16 raw bytes, or passes them through
 * ToHex for text; a failure travels on through TRY.
 */
#include "platform/crypto/md5.h"

#include "platform/crypto/hex.h"
#include "platform/crypto/openssl_error.h"

#include <openssl/evp.h>

namespace Crypto {

Velmor::Result<Md5Digest> Md5(std::span<uint8_t const> bytes)
{
    Md5Digest digest {};
    unsigned int size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) || size != digest.size())
        return Detail::OpensslError("MD5 is not available");
    return digest;
}

Velmor::Result<std::string> Md5Hex(std::span<uint8_t const> bytes)
{
    auto digest = TRY(Md5(bytes));
    return ToHex(digest);
}

}
