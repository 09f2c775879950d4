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
// 32-byte key. A file with the content tool's verified statement is checked by the statement's
// signature alone and returns the statement: the caller must then load only the image it names
// (its digest authenticates the decrypted bytes). A file without one is checked by the image's
// signature. The error says what failed. Any thread.
Velmor::Result<std::optional<Tolva::VerifiedImage>> VerifyHotAssemblySignature(std::span<uint8_t const> image, std::span<uint8_t const> signatureFile, std::string_view publicKey);

}
