#include "platform/crypto/aes_ecb.h"
#include "platform/crypto/ed25519.h"
#include "platform/crypto/hex.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Crypto;

std::vector<uint8_t> Hex(std::string_view text)
{
    return FromHex(text).Value();
}

// RFC 8032 section 7.1, TEST 1 (empty message).
constexpr char kSecret[] = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr char kPublic[] = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr char kSignature[] = "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";

TEST(Ed25519, Rfc8032Test1)
{
    auto privateKey = Ed25519PrivateKey::FromRaw(Hex(kSecret)).Value();
    auto publicKey = Ed25519PublicKeyOf(privateKey).Value();
    EXPECT_EQ(ToHex(publicKey.Raw()), kPublic);
    auto signature = Ed25519Sign({}, privateKey).Value();
    EXPECT_EQ(ToHex(signature), kSignature);
    EXPECT_TRUE(Ed25519Verify({}, signature, publicKey));
}

TEST(Ed25519, VerifyRejectsTamperingWithAReason)
{
    auto pair = GenerateEd25519KeyPair().Value();
    auto other = GenerateEd25519KeyPair().Value();
    EXPECT_NE(pair.publicKey, other.publicKey);
    auto message = AsBytes("HotUpdateScripts.bytes contents");
    auto signature = Ed25519Sign(message, pair.privateKey).Value();
    ASSERT_TRUE(Ed25519Verify(message, signature, pair.publicKey));

    auto flipped = signature;
    flipped[10] ^= 0x04;
    std::vector<uint8_t> changed(message.begin(), message.end());
    changed.back() ^= 1;
    struct Row {
        char const* what;
        Velmor::Result<void> result;
        char const* says;
    };
    Row const rows[] = {
        { "flipped signature bit", Ed25519Verify(message, flipped, pair.publicKey), "does not match" },
        { "changed message", Ed25519Verify(changed, signature, pair.publicKey), "does not match" },
        { "other key", Ed25519Verify(message, signature, other.publicKey), "does not match" },
        { "short signature", Ed25519Verify(message, std::span(signature).first(63), pair.publicKey), "64 bytes long, not 63" },
        { "empty signature", Ed25519Verify(message, {}, pair.publicKey), "not 0" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.result);
        EXPECT_NE(row.result.GetError().message.find(row.says), std::string::npos) << row.result.GetError().message;
    }
    EXPECT_FALSE(Ed25519PublicKey::FromRaw(std::vector<uint8_t>(31)));
    EXPECT_FALSE(Ed25519PrivateKey::FromRaw(std::vector<uint8_t>(33)));
}

TEST(Ed25519, KeysRoundTripThroughPemRawAndFiles)
{
    TestSupport::TempDir dir;
    auto privateKey = Ed25519PrivateKey::FromRaw(Hex(kSecret)).Value();
    auto publicKey = Ed25519PublicKey::FromRaw(Hex(kPublic)).Value();

    auto privatePem = EncodeEd25519PrivateKey(privateKey, KeyFormat::Pem).Value();
    auto publicPem = EncodeEd25519PublicKey(publicKey, KeyFormat::Pem).Value();
    EXPECT_TRUE(privatePem.starts_with("-----BEGIN PRIVATE KEY-----\n"));
    EXPECT_TRUE(publicPem.starts_with("-----BEGIN PUBLIC KEY-----\n"));
    // The same DER that `openssl pkey` writes for this seed.
    EXPECT_NE(publicPem.find("MCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="), std::string::npos);

    EXPECT_EQ(ToHex(DecodeEd25519PrivateKey(AsBytes(privatePem)).Value().Raw()), kSecret);
    EXPECT_EQ(DecodeEd25519PublicKey(AsBytes(publicPem)).Value(), publicKey);
    EXPECT_EQ(DecodeEd25519PublicKey(Hex(kPublic)).Value(), publicKey);

    for (auto format : { KeyFormat::Pem, KeyFormat::Raw }) {
        auto privatePath = dir / (format == KeyFormat::Pem ? "signing.pem" : "signing.key");
        auto publicPath = dir / (format == KeyFormat::Pem ? "verify.pem" : "verify.key");
        dir.Write(privatePath.filename().string(), "old, world-readable");
        std::filesystem::permissions(privatePath, std::filesystem::perms::all);
        ASSERT_TRUE(SaveEd25519PrivateKey(privatePath, privateKey, format));
        ASSERT_TRUE(SaveEd25519PublicKey(publicPath, publicKey, format));
        auto perms = std::filesystem::status(privatePath).permissions();
        EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(ToHex(LoadEd25519PrivateKey(privatePath).Value().Raw()), kSecret);
        EXPECT_EQ(LoadEd25519PublicKey(publicPath).Value(), publicKey);
    }

    // Wrong kinds of key text are errors that name the file.
    auto rsaLike = dir.Write("not-ed.pem", "-----BEGIN PUBLIC KEY-----\nMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE\n-----END PUBLIC KEY-----\n");
    auto loaded = LoadEd25519PublicKey(rsaLike);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.GetError().message.find("not-ed.pem"), std::string::npos);
    EXPECT_FALSE(LoadEd25519PrivateKey(dir / "missing.pem"));
    EXPECT_FALSE(DecodeEd25519PrivateKey(AsBytes(publicPem)));
    EXPECT_FALSE(DecodeEd25519PublicKey(AsBytes("-----BEGIN PUBLIC KEY-----\ngarbage\n-----END PUBLIC KEY-----\n")));
    // Other spellings of the same key read alike, whichever reader takes them; a header line is
    // refused by both, and an X25519 key of the same length is no Ed25519 key.
    std::string const body = "MCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
    for (std::string text : { "-----BEGIN PUBLIC KEY-----\r\n" + body + "\r\n-----END PUBLIC KEY-----\r\n",
             "  \n-----BEGIN PUBLIC KEY-----\n" + body.substr(0, 20) + "\n" + body.substr(20) + "\n-----END PUBLIC KEY-----" }) {
        SCOPED_TRACE(text);
        auto decoded = DecodeEd25519PublicKey(AsBytes(text));
        ASSERT_TRUE(decoded) << decoded.GetError().message;
        EXPECT_EQ(decoded.Value(), publicKey);
    }
    EXPECT_FALSE(DecodeEd25519PublicKey(AsBytes("-----BEGIN PUBLIC KEY-----\nComment: a header line\n\n" + body + "\n-----END PUBLIC KEY-----\n")));
    EXPECT_FALSE(DecodeEd25519PublicKey(AsBytes("-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VuAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n-----END PUBLIC KEY-----\n")));
    EXPECT_FALSE(DecodeEd25519PrivateKey(AsBytes("thirty-one raw bytes of nothing")));
}

}
