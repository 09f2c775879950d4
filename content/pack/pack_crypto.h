#pragma once

#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva::Pack {

// AES in ECB mode with PKCS#7 padding; `key` is 16, 24 or 32 bytes (AES-128/192/256). The result is
// the input length rounded up to the next multiple of 16, always at least one byte longer. Any thread.
Velmor::Result<std::vector<uint8_t>> AesEcbEncrypt(std::span<uint8_t const> data, std::span<uint8_t const> key);

// The detached Ed25519 signature (64 bytes) of `message` with the PEM private key `privateKeyPem`.
// Any thread.
Velmor::Result<std::vector<uint8_t>> Ed25519Sign(std::string_view privateKeyPem, std::span<uint8_t const> message);

// A new Ed25519 key pair as PEM text: the private key in PKCS#8, the public key as
// SubjectPublicKeyInfo. Any thread.
struct Ed25519KeyPair {
    std::string privateKeyPem;
    std::string publicKeyPem;
};
Velmor::Result<Ed25519KeyPair> GenerateEd25519KeyPair();

}
