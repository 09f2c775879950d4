#pragma once

#include "platform/core/result.h"
#include "platform/crypto/sha256.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva {

// The content tool's word that the hot assembly image with this SHA-256 passed the IL verifier
// against the binding assemblies named by `bindings` (their names and module ids). The image is
// the one a device loads: the decrypted bytes with the cipher's padding block left on. Signed by the
// publisher, it also authenticates those bytes: a device that loads exactly them needs no signature
// over the whole encrypted image.
struct VerifiedImage {
    Crypto::Sha256Digest image {};
    std::string bindings;
};

// The bytes a device's decrypting stream yields for this plain image: the image and its PKCS#7
// padding to the AES block size.
std::vector<uint8_t> DecryptedImageOf(std::span<uint8_t const> plain);

// The text that is signed: "velmor verified image 1", "sha256 HEX", "bindings TEXT", one a line.
std::string FormatVerifiedImage(VerifiedImage const& verified);
Velmor::Result<VerifiedImage> ParseVerifiedImage(std::string_view text);

// The detached signature file of the hot assembly: the 64-byte Ed25519 signature of the encrypted
// image; with a verified statement, then the statement's length (4 bytes, little-endian), its text
// and its own 64-byte signature. A file of 64 bytes carries no statement.
struct AssemblySignatureFile {
    std::vector<uint8_t> imageSignature;
    std::string statement;
    std::vector<uint8_t> statementSignature;
};

std::vector<uint8_t> ComposeAssemblySignatureFile(AssemblySignatureFile const& file);
// Any layout but the two above is an error.
Velmor::Result<AssemblySignatureFile> ParseAssemblySignatureFile(std::span<uint8_t const> bytes);

}
