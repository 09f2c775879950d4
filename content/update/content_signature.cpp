/*
 * Looks up the Ed25519 public key set for a package and checks a signature over a text with such a
 * key. KeyOf tells an unsigned package from one whose key does not read, and the key it returns is
 * what Verify takes. The settings are process-wide statics, which the callback registered below
 * resets.
 */
#include "content/update/content_signature.h"

#include "content/format/log_text.h"
#include "platform/core/process_state.h"
#include "platform/crypto/base64.h"

namespace Tolva {

namespace {
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Tolva::ContentSignature", Velmor::ProcessState::Stage::Facades, [] { ContentSignature::ResetSettings(); });
}

Velmor::Result<std::optional<Crypto::Ed25519PublicKey>> ContentSignature::KeyOf(std::string const& package)
{
    auto found = PackagePublicKeys.find(package);
    // A blank entry, such as a lone newline, counts as unsigned just like a missing one.
    if (found == PackagePublicKeys.end() || TrimAsciiWhiteSpace(found->second).empty())
        return std::optional<Crypto::Ed25519PublicKey> {};
    auto text = TrimAsciiWhiteSpace(found->second);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // PEM goes to the key decoder as it stands. Other text must be Base64, so 32 key bytes written
    // as 44 characters become 32 bytes again.
    if (!text.starts_with("-----BEGIN")) {
        auto decoded = Crypto::Base64Decode(text);
        if (!decoded)
            return Velmor::Error { "the public key of package " + package + " is neither PEM nor Base64: " + decoded.GetError().message };
        bytes = std::move(decoded).Value();
    }
    auto key = Crypto::DecodeEd25519PublicKey(bytes);
    if (!key)
        return Velmor::Error { "the public key of package " + package + " does not read: " + key.GetError().message };
    return std::optional<Crypto::Ed25519PublicKey> { key.Value() };
}

Velmor::Result<void> ContentSignature::Verify(std::string_view fileName, std::string_view text, std::span<uint8_t const> signature, Crypto::Ed25519PublicKey const& key)
{
    auto checked = Crypto::Ed25519Verify({ reinterpret_cast<uint8_t const*>(text.data()), text.size() }, signature, key);
    if (!checked)
        return Velmor::Error { "the signature of " + std::string(fileName) + " does not verify: " + checked.GetError().message };
    return {};
}

void ContentSignature::ResetSettings()
{
    PackagePublicKeys.clear();
    AllowDowngrade = false;
}

}
