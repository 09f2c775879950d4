#include "platform/crypto/aes_ecb.h"
#include "platform/crypto/hex.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

using namespace Crypto;

std::vector<uint8_t> Hex(std::string_view text)
{
    return FromHex(text).Value();
}

struct KnownAnswer {
    char const* source;
    char const* key;
    char const* plain;
    char const* cipher;
};

// FIPS-197 appendix C (one block) and SP 800-38A F.1.1, F.1.3, F.1.5 (four blocks each).
KnownAnswer const kKnownAnswers[] = {
    { "FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a" },
    { "FIPS-197 C.2", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191" },
    { "FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089" },
    { "SP 800-38A ECB-AES128", "2b7e151628aed2a6abf7158809cf4f3c",
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
        "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4" },
    { "SP 800-38A ECB-AES192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
        "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e" },
    { "SP 800-38A ECB-AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
        "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7" },
};

TEST(AesEcb, PublishedVectorsBothWays)
{
    for (auto const& row : kKnownAnswers) {
        SCOPED_TRACE(row.source);
        auto key = Hex(row.key), plain = Hex(row.plain), cipher = Hex(row.cipher);
        EXPECT_EQ(AesEcbEncrypt(plain, key, Padding::None).Value(), cipher);
        EXPECT_EQ(AesEcbDecrypt(cipher, key, Padding::None).Value(), plain);

        // The reusable cipher, block by block out of order, and in place.
        auto decryptor = AesEcbCipher::Create(key, AesEcbCipher::Direction::Decrypt).Value();
        std::vector<uint8_t> out(cipher.size());
        for (size_t block = cipher.size() / 16; block-- > 0;)
            ASSERT_TRUE(decryptor.Process(std::span(cipher).subspan(block * 16, 16), std::span(out).subspan(block * 16, 16)));
        EXPECT_EQ(out, plain);
        auto inPlace = cipher;
        ASSERT_TRUE(decryptor.Process(inPlace, inPlace));
        EXPECT_EQ(inPlace, plain);
    }
}

TEST(AesEcb, Pkcs7PaddingRoundTrips)
{
    auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    for (size_t size : { 0, 1, 15, 16, 17, 31, 32, 4096 }) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> plain(size);
        std::iota(plain.begin(), plain.end(), uint8_t(7));
        auto cipher = AesEcbEncrypt(plain, key, Padding::Pkcs7).Value();
        ASSERT_EQ(cipher.size(), (size / 16 + 1) * 16);
        EXPECT_EQ(cipher.size(), AesEcbEncryptedSize(size, Padding::Pkcs7));
        // The pad bytes are there to see without padding removal.
        auto raw = AesEcbDecrypt(cipher, key, Padding::None).Value();
        uint8_t pad = uint8_t(cipher.size() - size);
        EXPECT_EQ(std::vector<uint8_t>(raw.begin() + std::ptrdiff_t(size), raw.end()), std::vector<uint8_t>(pad, pad));
        EXPECT_EQ(AesEcbDecrypt(cipher, key, Padding::Pkcs7).Value(), plain);

        // In place, through the span form.
        std::vector<uint8_t> buffer(AesEcbEncryptedSize(size, Padding::Pkcs7));
        std::copy(plain.begin(), plain.end(), buffer.begin());
        EXPECT_EQ(AesEcbEncrypt(std::span(buffer).first(size), key, Padding::Pkcs7, buffer).Value(), buffer.size());
        EXPECT_EQ(buffer, cipher);
        EXPECT_EQ(AesEcbDecrypt(buffer, key, Padding::Pkcs7, buffer).Value(), size);
    }
}

TEST(AesEcb, FailuresAreValues)
{
    auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    auto good = AesEcbEncrypt(AsBytes("hello"), key, Padding::Pkcs7).Value();
    auto badPad = good;
    badPad.back() ^= 0x01; // the last byte of the last block's ciphertext: garbage padding
    auto zeroPad = AesEcbEncrypt(std::vector<uint8_t>(16, 0), key, Padding::None).Value();
    auto longPad = AesEcbEncrypt(std::vector<uint8_t>(16, 17), key, Padding::None).Value();
    auto mixedPad = AesEcbEncrypt(Hex("000102030405060708090a0b0c0d0304"), key, Padding::None).Value();
    std::vector<uint8_t> small(15);

    struct Case {
        char const* what;
        Velmor::Result<std::vector<uint8_t>> result;
        char const* says;
    };
    Case const cases[] = {
        { "15-byte key", AesEcbEncrypt(AsBytes("x"), AsBytes("fifteen bytes!!"), Padding::Pkcs7), "not 15" },
        { "20-byte key", AesEcbDecrypt(good, AsBytes("0123456789abcdefghij"), Padding::Pkcs7), "not 20" },
        { "empty key", AesEcbEncrypt(AsBytes("x"), {}, Padding::Pkcs7), "not 0" },
        { "unpadded partial block", AesEcbEncrypt(AsBytes("fifteen bytes.."), key, Padding::None), "not a multiple" },
        { "ciphertext partial block", AesEcbDecrypt(AsBytes("seventeen bytes!!"), key, Padding::Pkcs7), "not a multiple" },
        { "unpadded decrypt partial", AesEcbDecrypt(small, key, Padding::None), "not a multiple" },
        { "empty padded ciphertext", AesEcbDecrypt({}, key, Padding::Pkcs7), "at least one block" },
        { "garbage padding", AesEcbDecrypt(badPad, key, Padding::Pkcs7), "padding" },
        { "pad length 0", AesEcbDecrypt(zeroPad, key, Padding::Pkcs7), "padding" },
        { "pad length 17", AesEcbDecrypt(longPad, key, Padding::Pkcs7), "padding" },
        { "pad bytes differ", AesEcbDecrypt(mixedPad, key, Padding::Pkcs7), "padding" },
        { "wrong key", AesEcbDecrypt(good, AsBytes("fedcba9876543210"), Padding::Pkcs7), "padding" },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.result);
        EXPECT_NE(row.result.GetError().message.find(row.says), std::string::npos) << row.result.GetError().message;
    }

    // The span forms check the room they are given.
    std::vector<uint8_t> out(16);
    auto tooSmall = AesEcbEncrypt(std::vector<uint8_t>(16, 1), key, Padding::Pkcs7, out);
    ASSERT_FALSE(tooSmall);
    EXPECT_NE(tooSmall.GetError().message.find("cannot hold 32"), std::string::npos);

    auto decryptor = AesEcbCipher::Create(key, AesEcbCipher::Direction::Decrypt).Value();
    EXPECT_FALSE(decryptor.Process(small, out));
    std::vector<uint8_t> buffer(48);
    EXPECT_FALSE(decryptor.Process(std::span(buffer).first(32), std::span(buffer).subspan(16, 32)));
    EXPECT_FALSE(AesEcbCipher::Create(AsBytes("short"), AesEcbCipher::Direction::Encrypt));
}

}
