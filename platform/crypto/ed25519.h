#pragma once

#include "platform/core/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace Crypto {

// Ed25519 (RFC 8032) detached signatures: the content tool signs a file, the host checks the
// signature beside it with the public key it was built with. All functions: any thread.

inline constexpr size_t kEd25519KeySize = 32;
inline constexpr size_t kEd25519SignatureSize = 64;

using Ed25519Signature = std::array<uint8_t, kEd25519SignatureSize>;

class Ed25519PublicKey {
public:
    // A key from its 32 raw bytes.
    static Velmor::Result<Ed25519PublicKey> FromRaw(std::span<uint8_t const> raw);
    std::span<uint8_t const, kEd25519KeySize> Raw() const { return _raw; }
    friend bool operator==(Ed25519PublicKey const&, Ed25519PublicKey const&) = default;

private:
    Ed25519PublicKey() = default;
    std::array<uint8_t, kEd25519KeySize> _raw {};
};

// The 32-byte secret seed of a key pair. Wiped from memory when destroyed.
class Ed25519PrivateKey {
public:
    static Velmor::Result<Ed25519PrivateKey> FromRaw(std::span<uint8_t const> raw);
    // The seed; valid while this key lives. Secret: never log it.
    std::span<uint8_t const, kEd25519KeySize> Raw() const { return _raw; }

    Ed25519PrivateKey(Ed25519PrivateKey const&) = default;
    Ed25519PrivateKey& operator=(Ed25519PrivateKey const&) = default;
    ~Ed25519PrivateKey();

private:
    Ed25519PrivateKey() = default;
    std::array<uint8_t, kEd25519KeySize> _raw {};
};

struct Ed25519KeyPair {
    Ed25519PrivateKey privateKey;
    Ed25519PublicKey publicKey;
};

// A fresh key pair from the system's secure random source.
Velmor::Result<Ed25519KeyPair> GenerateEd25519KeyPair();
// The public key that belongs to a private key.
Velmor::Result<Ed25519PublicKey> Ed25519PublicKeyOf(Ed25519PrivateKey const& privateKey);

// The signature of `message`.
Velmor::Result<Ed25519Signature> Ed25519Sign(std::span<uint8_t const> message, Ed25519PrivateKey const& privateKey);
// Succeeds when `signature` (64 bytes) is the key's signature of `message`; the error says why not.
Velmor::Result<void> Ed25519Verify(std::span<uint8_t const> message, std::span<uint8_t const> signature, Ed25519PublicKey const& publicKey);

enum class KeyFormat {
    Pem, // PKCS#8 "PRIVATE KEY" / SubjectPublicKeyInfo "PUBLIC KEY", as openssl writes them
    Raw, // the 32 key bytes
};

// A key in the given format.
Velmor::Result<std::string> EncodeEd25519PrivateKey(Ed25519PrivateKey const& privateKey, KeyFormat format);
Velmor::Result<std::string> EncodeEd25519PublicKey(Ed25519PublicKey const& publicKey, KeyFormat format);
// A key from PEM text (anything starting with "-----BEGIN") or from exactly 32 raw bytes. A PEM key
// must be an Ed25519 key; encrypted PEM private keys are not accepted.
Velmor::Result<Ed25519PrivateKey> DecodeEd25519PrivateKey(std::span<uint8_t const> bytes);
Velmor::Result<Ed25519PublicKey> DecodeEd25519PublicKey(std::span<uint8_t const> bytes);

// Key files. A private key file is created readable by its owner only (mode 0600).
Velmor::Result<void> SaveEd25519PrivateKey(std::filesystem::path const& path, Ed25519PrivateKey const& privateKey, KeyFormat format);
Velmor::Result<void> SaveEd25519PublicKey(std::filesystem::path const& path, Ed25519PublicKey const& publicKey, KeyFormat format);
Velmor::Result<Ed25519PrivateKey> LoadEd25519PrivateKey(std::filesystem::path const& path);
Velmor::Result<Ed25519PublicKey> LoadEd25519PublicKey(std::filesystem::path const& path);

}
