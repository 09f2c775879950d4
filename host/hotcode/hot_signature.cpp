#include "host/hotcode/hot_signature.h"

#include "platform/crypto/aes_ecb.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/ed25519.h"

#include <string>

namespace Velmor::Core {

namespace {

// Lets a Base64 key be wrapped over several lines or carry stray blanks.
std::string WithoutSpaces(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            out += c;
    return out;
}

Velmor::Result<Crypto::Ed25519PublicKey> ParsePublicKey(std::string_view text)
{
    // PEM is recognized by its opening marker and passed on unstripped, because its line structure
    // matters to the format.
    if (text.find("-----BEGIN") != std::string_view::npos)
        return Crypto::DecodeEd25519PublicKey(Crypto::AsBytes(text));
    auto raw = Crypto::Base64Decode(WithoutSpaces(text));
    if (!raw || raw.Value().size() != Crypto::kEd25519KeySize)
        return Velmor::Error { "not PEM nor the Base64 of 32 bytes" };
    return Crypto::Ed25519PublicKey::FromRaw(raw.Value());
}

}

Velmor::Result<std::optional<Tolva::VerifiedImage>> VerifyHotAssemblySignature(std::span<uint8_t const> image, std::span<uint8_t const> signatureFile, std::string_view publicKey)
{
    if (WithoutSpaces(publicKey).empty())
        return Velmor::Error { "no publicKey is set to check the hot assembly with" };
    auto key = ParsePublicKey(publicKey);
    if (!key)
        return Velmor::Error { "publicKey is not an Ed25519 public key (PEM or Base64 of 32 bytes)" };
    auto file = Tolva::ParseAssemblySignatureFile(signatureFile);
    if (!file)
        return file.GetError();
    if (!file->statement.empty()) {
        // The statement names the decrypted image by its digest: the load requires those bytes,
        // which costs one hash instead of a signature check over every encrypted byte.
        if (!Crypto::Ed25519Verify(Crypto::AsBytes(file->statement), file->statementSignature, key.Value()))
            return Velmor::Error { "the signature of the verified statement does not match" };
        auto statement = Tolva::ParseVerifiedImage(file->statement);
        if (!statement)
            return statement.GetError();
        return std::optional<Tolva::VerifiedImage>(std::move(statement).Value());
    }
    if (!Crypto::Ed25519Verify(image, file->imageSignature, key.Value()))
        return Velmor::Error { "the signature does not match the hot assembly" };
    return std::optional<Tolva::VerifiedImage> {};
}

}
