#pragma once

#include "content/format/assembly_signature_file.h"
#include "platform/core/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Velmor::Core {

// Checks the detached signature file of a downloaded hot assembly (the encrypted image as it is
// stored in the package) against `publicKey`: PEM (SubjectPublicKeyInfo) or the Base64 of the raw
// 32-byte key. The file may also carry the content tool's verified statement, signed by the same
// key: it is returned when its signature matches (and a statement that does not match fails the
// whole check). The error says what failed. Any thread.
Velmor::Result<std::optional<Tolva::VerifiedImage>> VerifyHotAssemblySignature(std::span<uint8_t const> image, std::span<uint8_t const> signatureFile, std::string_view publicKey);

}
