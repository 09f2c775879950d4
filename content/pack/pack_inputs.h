#pragma once

#include "content/format/assembly_signature_file.h"
#include "content/pack/pack_file.h"
#include "platform/core/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tolva::Pack {

// The secrets of one pack run, as text. They are never logged or printed.
struct PackSecrets {
    std::optional<std::string> xorKey; // bundle XOR key (its UTF-16 characters are used)
    std::optional<std::string> aesKey; // hot assembly key (its UTF-8 bytes are the AES key)
    std::optional<std::string> signingKeyPem; // Ed25519 private key, PEM (or its 32 raw bytes)
};

// Everything a pack run takes besides the pack file.
struct PackInputs {
    std::filesystem::path sourceDir;
    std::string buildTime;
    PackSecrets secrets;
    // The verifier's verdict on the plain hot assembly; with a signing key it is signed into the
    // assembly's signature file, so that a device need not verify the image again. It must name
    // the bytes the pack reads.
    std::optional<VerifiedImage> verifiedImage;
};

// Whether a key file's final line break belongs to the key. Text keys are often saved with one;
// a binary key's last byte may be 0x0A.
enum class FinalLineBreak {
    Drop,
    Keep,
};

// Reads a secret from its file or environment variable. An empty secret is an error. Errors name
// the source, never the secret. Any thread.
Velmor::Result<std::string> ReadSecret(KeySource const& source, std::filesystem::path const& sourceDir, std::string_view what, FinalLineBreak lineBreak);

// Reads every secret the pack file names (after its overrides). Any thread.
Velmor::Result<PackSecrets> ReadSecrets(PackFile const& pack, std::filesystem::path const& sourceDir);

// The build time of the version log: `option` (the command line), else the pack file's, else
// `sourceDateEpoch` (seconds since 1970, as SOURCE_DATE_EPOCH gives it), else the clock; times
// from seconds are written "YYYY-MM-DD HH:MM:SS" in UTC. Any thread.
Velmor::Result<std::string> ResolveBuildTime(std::optional<std::string> const& option, std::optional<std::string> const& packFile, char const* sourceDateEpoch);

}
