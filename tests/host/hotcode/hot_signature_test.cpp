/*
 * Checks a hot assembly's signature against a configured public key. SigningKey makes Ed25519 keys
 * at run time, and the tests hand VerifyHotAssemblySignature either a bare 64-byte signature or a
 * longer file that also carries a signed statement. A bare signature succeeds without a value,
 * while a statement signed by the publisher yields the image hash and bindings it names. The last
 * test ties such a hash to the bytes that AES decryption gives back.
 */
#include "host/hotcode/hot_signature.h"
#include "host/hotcode/crypto_mgr.h"
#include "platform/crypto/sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

using namespace Velmor::Core;

namespace {

// A signing key made for the test, with its public half in both accepted forms.
struct SigningKey {
    // Generates the pair, then exports the public half twice: as PEM through a memory BIO and as
    // Base64 of the raw key. The BIO owns the bytes that data points to, so pem must copy them
    // before BIO_free.
    SigningKey()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char* data = nullptr;
        long size = BIO_get_mem_data(bio, &data);
        pem.assign(data, size_t(size));
        BIO_free(bio);
        unsigned char raw[32];
        size_t rawSize = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &rawSize);
        // 32 bytes make eleven groups of three, the last one padded, so 11 * 4 = 44 characters.
        // EVP_EncodeBlock also writes a terminating zero, which lands on the string's own
        // terminator at index 44.
        base64.resize(44);
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), raw, 32);
    }
    ~SigningKey() { EVP_PKEY_free(key); }

    // Ed25519 does its own hashing, so the digest argument stays null and the whole message goes
    // through one EVP_DigestSign call. The result is 64 bytes long, the size the buffer gets up
    // front.
    std::vector<uint8_t> Sign(std::vector<uint8_t> const& message) const
    {
        std::vector<uint8_t> signature(64);
        size_t size = signature.size();
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, signature.data(), &size, message.data(), message.size());
        EVP_MD_CTX_free(ctx);
        return signature;
    }

    // Owned here and freed by the destructor; the tests pass a SigningKey by reference, so the key
    // keeps one owner.
    EVP_PKEY* key = nullptr;
    std::string pem;
    std::string base64;
};

}

TEST(HotSignature, OnlyTheSignedImageUnderTheRightKeyPasses)
{
    SigningKey signer;
    SigningKey other;
    std::vector<uint8_t> image(1000, 0x42);
    auto signature = signer.Sign(image);
    EXPECT_TRUE(VerifyHotAssemblySignature(image, signature, signer.pem).IsOk());
    EXPECT_TRUE(VerifyHotAssemblySignature(image, signature, signer.base64).IsOk());

    auto tampered = image;
    // One flipped bit, in the image here or in the signature below, must be enough to fail the
    // check.
    tampered[500] ^= 1;
    auto badSignature = signature;
    badSignature[0] ^= 1;
    struct Case {
        std::vector<uint8_t> image;
        std::vector<uint8_t> signature;
        std::string key;
        std::string_view error;
    };
    // Each case changes one input of the calls that passed above, so its message can be put down
    // to that input.
    Case const cases[] = {
        { tampered, signature, signer.pem, "the signature does not match the hot assembly" },
        { image, badSignature, signer.pem, "the signature does not match the hot assembly" },
        { image, signature, other.pem, "the signature does not match the hot assembly" },
        { image, {}, signer.pem, "the signature has 0 bytes, not 64" },
        { image, signature, "", "no publicKey is set to check the hot assembly with" },
        { image, signature, "not a key", "publicKey is not an Ed25519 public key (PEM or Base64 of 32 bytes)" },
    };
    for (auto const& c : cases) {
        auto result = VerifyHotAssemblySignature(c.image, c.signature, c.key);
        ASSERT_FALSE(result.IsOk()) << c.error;
        EXPECT_EQ(result.GetError().message, c.error);
    }
}

TEST(HotSignature, AVerifiedStatementCountsOnlyUnderThePublishersKey)
{
    SigningKey signer;
    SigningKey other;
    std::vector<uint8_t> image(1000, 0x42);
    // The hash is of seven bytes of 1, not of the image under test, so finding it in the result
    // shows that it came from the statement.
    Tolva::VerifiedImage verified { Crypto::Sha256Of(std::vector<uint8_t>(7, 1)), "Engine:0A1B" };
    std::string statement = Tolva::FormatVerifiedImage(verified);
    // Signs the text apart from the image signature, so a case can pair a good image signature
    // with a statement signed by another key.
    auto file = [&](SigningKey const& statementSigner, std::string text, std::vector<uint8_t> imageSignature) {
        return Tolva::ComposeAssemblySignatureFile({ std::move(imageSignature), text, statementSigner.Sign(std::vector<uint8_t>(text.begin(), text.end())) });
    };
    auto good = signer.Sign(image);
    auto bad = good;
    bad[0] ^= 1;

    auto plain = VerifyHotAssemblySignature(image, good, signer.pem);
    ASSERT_TRUE(plain.IsOk());
    EXPECT_FALSE(plain.Value().has_value());
    // The statement stands for the image's signature: the load then requires the bytes it names.
    for (auto const& imageSignature : { good, bad }) {
        auto vouched = VerifyHotAssemblySignature(image, file(signer, statement, imageSignature), signer.pem);
        ASSERT_TRUE(vouched.IsOk()) << vouched.GetError().message;
        ASSERT_TRUE(vouched.Value().has_value());
        EXPECT_EQ(vouched.Value()->image, verified.image);
        EXPECT_EQ(vouched.Value()->bindings, "Engine:0A1B");
    }

    auto truncated = file(signer, statement, good);
    truncated.pop_back();
    auto lengthOnly = good;
    // Two bytes after the 64-byte signature are too few to hold the statement's length. The
    // truncated file differs: its length can be read but no longer fits what follows.
    lengthOnly.insert(lengthOnly.end(), { 1, 0 });
    struct Case {
        char const* what;
        std::vector<uint8_t> file;
        std::string_view error;
    };
    Case const cases[] = {
        { "statement signed by another key", file(other, statement, good), "the signature of the verified statement does not match" },
        { "statement cut short", truncated, "the signature file's statement does not fit its length" },
        { "a length cut short", lengthOnly, "the signature file ends inside its statement's length" },
        { "a short hash", file(signer, "velmor verified image 1\nsha256 00\nbindings x\n", good), "the statement's hash is not 64 hexadecimal digits" },
        { "another text", file(signer, "hello\n", good), "not a verified-image statement" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = VerifyHotAssemblySignature(image, c.file, signer.pem);
        ASSERT_FALSE(result.IsOk());
        EXPECT_EQ(result.GetError().message, c.error);
    }
}

TEST(HotSignature, AStatementNamesTheBytesTheDecryptingStreamYields)
{
    // The pack vouches for what a device's stream decrypts, padding included.
    for (size_t size : { 1, 15, 16, 17, 1000 }) {
        std::vector<uint8_t> plain(size);
        for (size_t i = 0; i < size; i++)
            plain[i] = uint8_t(i * 7);
        // The sizes lie around AES's 16-byte block: 15 stays below one, 16 fills it and 17 needs a
        // second. Decrypting without stripping the padding keeps whole blocks, and
        // DecryptedImageOf must predict those bytes from the plain image alone.
        auto encrypted = CryptoMgr::AesEncrypt(plain, "0123456789abcdef");
        ASSERT_TRUE(encrypted);
        auto decrypted = CryptoMgr::AesDecryptWithNoPadding(*encrypted, "0123456789abcdef");
        ASSERT_TRUE(decrypted);
        EXPECT_EQ(Tolva::DecryptedImageOf(plain), *decrypted) << size;
    }
}
