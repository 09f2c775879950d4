#pragma once

#include "content/format/file_hashes.h"
#include "platform/core/result.h"
#include "platform/crypto/ed25519.h"

#include <map>
#include <optional>
#include <span>
#include <string>

namespace Tolva {

// Signed content, per package: with a public key set for a package, the update accepts only a
// version log whose signature verifies, only files whose SHA-256 is the signed one, and no version
// lower than the device's unless AllowDowngrade is set. Packages without a key update as before.
// Main thread.
class ContentSignature {
public:
    // Package name → its Ed25519 public key: PEM, or the Base64 of the 32 key bytes.
    static inline std::map<std::string, std::string> PackagePublicKeys;
    static inline bool AllowDowngrade = false;

    // The package's key; none when the package is unsigned; an error for a key that does not read.
    static Velmor::Result<std::optional<Crypto::Ed25519PublicKey>> KeyOf(std::string const& package);

    // Succeeds when `signature` is the key's signature of `text`; the error says which file failed.
    static Velmor::Result<void> Verify(std::string_view fileName, std::string_view text, std::span<uint8_t const> signature, Crypto::Ed25519PublicKey const& key);

    // No keys, no downgrades (tests).
    static void ResetSettings();
};

}
