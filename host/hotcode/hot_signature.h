#pragma once

#include "platform/core/result.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Velmor::Core {

// Checks the detached Ed25519 signature of a downloaded hot assembly (the encrypted image as it is
// stored in the package) against `publicKey`: PEM (SubjectPublicKeyInfo) or the Base64 of the raw
// 32-byte key. The error says what failed. Any thread.
Velmor::Result<void> VerifyHotAssemblySignature(std::span<uint8_t const> image, std::span<uint8_t const> signature, std::string_view publicKey);

}
